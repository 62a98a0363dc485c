// The ANSI store (32-bit ids, 512-byte pages): overrides every format-dependent
// step of PstClass; the item writers follow the store's kind themselves.
#pragma once

#include "store/PstClass.h"

namespace mime { class CMimeBody; }
namespace writers { class AttachmentBuffer; }

class Pst32Class : public PstClass {
 public:
  Pst32Class();

  int ReadHeader(std::uint8_t encryptionChoice) override;
  int LoadNodeBTree() override;
  int ReadNodeBTreePage(std::uint64_t offset) override;
  int ReadBlockBTreePage(std::uint64_t offset) override;
  int LoadBlockBTree() override;
  std::uint64_t ReadDataTree(std::uint64_t bid, BlockReadRequest& request, std::uint64_t total) override;
  SubnodeListNode* ReadSubnodeTree(const BlockInfo* block, SubnodeListNode* list) override;
  const BlockInfo* LookupBlock(std::uint64_t bid) override;
  std::int64_t FindAdjustmentFactor() override;

  // ==== heaps, property and table contexts, named properties, folders ====
  PropertyRow* ParsePropertyContext(const NamedPropertyCell* named, std::uint8_t* heap, std::uint64_t heapSize,
                                    SubnodeListNode* subnodes) override;
  int LoadNamedPropertyMap() override;
  PropertyRow* ReadPropertyContext(const NamedPropertyCell* named, std::uint64_t bid, SubnodeListNode* subnodes) override;
  CString ParseFolderProperties(const NamedPropertyCell* named, std::uint8_t* block, std::uint64_t size,
                                SubnodeListNode* subnodes) override;
  // ==== end of heaps, contexts, named properties, folders ====

  // ==== message summaries ====
  MessageSummary* ParseMessageSummary(const NamedPropertyCell* named, const std::uint8_t* block, std::uint64_t size,
                                      SubnodeListNode* subnodes) override;
  int CompareTextNoCase(const char* a, const void* b) override;
  int CompareTextNoCaseN(const char* a, const void* b, int n) override;
  // ==== end of message summaries ====

  // ==== Advanced scan ====
  int ScanPagesForIndexes(std::uint8_t encryptionChoice) override;
  int ScanForMissingBlocks() override;
  // ==== end of the Advanced scan ====

  // ---- item writers (export/) ----
  // The EML message of an item with its 8-bit texts as stored; `nodeId` finds
  // the item's subnodes for embedded items (0 for an embedded item itself).
  CString SaveItemAsAnsiEml(MessageRecord* item, CString outputPath, std::uint64_t nodeId);
  // The message both ANSI MIME writers compose; `bodyOnly` leaves out the
  // envelope fields and the content of RTF-body attachment records.
  CString WriteAnsiMime(MessageRecord* item, const CString& outputPath, std::uint64_t nodeId, bool bodyOnly);

 private:
  void AddAnsiAttachmentPart(mime::CMimeBody& part, MessageRecord& item, AttachmentRecord& attachment,
                             std::uint64_t nodeId, int index, const CString& outputPath, bool skipRtfBodyRecord,
                             CFile& output);
  void AddAnsiEmbeddedItem(mime::CMimeBody& part, MessageRecord& item, AttachmentRecord& attachment,
                           std::uint64_t nodeId, int index, const CString& outputPath, writers::AttachmentBuffer& buffer);

 public:
  // ---- end of item writers ----

  std::uint8_t m_ansiHeader[storelayout::kAnsiHeaderSize] = {};
  std::uint8_t m_ansiPageTail[16] = {};
};
