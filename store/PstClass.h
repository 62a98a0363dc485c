// The store object: one per open OST file. PstClass reads Unicode stores (512-byte
// and 4 KB pages); Pst32Class (ANSI stores) derives from it and overrides the
// format-dependent steps, which are the virtual operations below.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "store/FlatItemRecord.h"
#include "platform/ByteSource.h"
#include "platform/CString.h"
#include "platform/File.h"
#include "platform/Window.h"
#include "store/BTreePage.h"
#include "store/BlockReadRequest.h"
#include "store/BlockRecord.h"
#include "store/CompactKeyMap.h"
#include "store/MallocBuffer.h"
#include "store/NodeEntry.h"
#include "store/NodeIdIndex.h"
#include "store/SignatureSearch.h"
// Heaps, property and table contexts, named properties, folders:
#include "store/FolderHierarchy.h"
#include "store/MultiBlockContext.h"
#include "store/NamedPropertyMap.h"
#include "store/PropertyContext.h"
#include "store/SubnodeList.h"
#include "store/TreeWalk.h"
// Message summaries and records:
#include "platform/FileTime.h"
#include "store/MessageRecord.h"
#include "store/MessageSummary.h"
// Advanced and Deep scans:
#include "store/DeepScanRecord.h"

struct NamedPropertyCell;
struct IndexTreeRule;

// Header positions (store-relative) and signature words of the first pages.
namespace storelayout {
constexpr std::uint32_t kMagic = 0x4E444221;  // "!BDN"
constexpr std::size_t kUnicodeHeaderSize = 564;
constexpr std::size_t kAnsiHeaderSize = 512;
constexpr std::size_t kVersionOffset = 10;
constexpr std::size_t kUnicodeCryptOffset = 513;
constexpr std::size_t kAnsiCryptOffset = 461;
constexpr std::size_t kUnicodeNodeRootOffset = 224;
constexpr std::size_t kUnicodeBlockRootOffset = 240;
constexpr std::size_t kAnsiNodeRootOffset = 188;
constexpr std::size_t kAnsiBlockRootOffset = 196;
constexpr std::uint16_t kAMapWord = 0x8484;
constexpr std::uint16_t kPMapWord = 0x8383;
constexpr std::uint16_t kBlockBTreeWord = 0x8080;
constexpr std::uint16_t kNodeBTreeWord = 0x8181;
constexpr std::uint16_t kDensityListWord = 0x8686;
constexpr std::uint64_t kUnicodeAMapWordPos = 0x45F0;
constexpr std::uint64_t kAnsiAMapWordPos = 0x45F4;
constexpr std::uint64_t k4KDListWordPos = 0x21FE8;
constexpr std::uint64_t kSearchWindow = 0x500000;  // base-offset searches look at most this far
}  // namespace storelayout

// Outcome of the last base-offset search, so that "found at 0" and "failed"
// can be told apart although both leave a base offset of 0.
enum class BaseOffsetSearch { NotRun, AtExpectedPlace, Found, NotFound, Stopped, Failed };

class PstClass {
 public:
  PstClass();
  PstClass(const PstClass&) = delete;
  PstClass& operator=(const PstClass&) = delete;
  virtual ~PstClass();

  // ---- virtual operations: the format-dependent steps ----
  virtual int ReadHeader(std::uint8_t encryptionChoice);
  virtual int LoadNodeBTree();
  virtual int ReadNodeBTreePage(std::uint64_t offset);
  virtual int ReadBlockBTreePage(std::uint64_t offset);
  virtual int LoadBlockBTree();
  // Reads a block or a data tree (XBLOCK / XXBLOCK) of blocks; returns the
  // running total after this block (`total` is 0 for the top call), 0 on failure.
  virtual std::uint64_t ReadDataTree(std::uint64_t bid, BlockReadRequest& request, std::uint64_t total);
  // Reads a subnode block (SLBLOCK, or SIBLOCK of SLBLOCKs) and the nested
  // ones, appending to `list` (null for a new list); returns the list's head.
  virtual SubnodeListNode* ReadSubnodeTree(const BlockInfo* block, SubnodeListNode* list);
  // Borrowed: points at m_blockInfo, which the next lookup overwrites; copy
  // what is still needed before looking up another block. Null when unknown.
  virtual const BlockInfo* LookupBlock(std::uint64_t bid);
  virtual std::int64_t FindAdjustmentFactor();

  // ---- store file, header and base offset ----
  bool OpenStoreFile(CString path);
  // Reads the store from another source (memory, or one that fails on purpose)
  // instead of a file; the store owns it until the next open or close.
  void OpenStoreSource(std::unique_ptr<ByteSource> source);
  int CloseStoreFile();
  // What the store reads through: the injected source, else the store file.
  ByteSource& StoreSource() { return m_source ? *m_source : static_cast<ByteSource&>(m_storeFile); }
  bool HasStoreSource() const { return m_source != nullptr || m_storeFile.IsOpen(); }
  std::uint64_t AdjustOffset(std::uint64_t offset) const {
    return offset + static_cast<std::uint64_t>(m_baseOffset);
  }
  int IsValidHeader();
  std::uint8_t GetEncryptionType(int version);
  int DetectFileVersion();
  BaseOffsetSearch GetBaseOffsetSearch() const { return m_baseOffsetSearch; }
  // The version word of the header at the base offset when that header has
  // the magic, as the Standard scan's header read sees it; empty without the
  // magic or when it cannot be read.
  std::optional<std::uint16_t> ReadHeaderVersion();

  // ---- the 4 KB-page flag (PageLayoutFlag.cpp) ----
  // A Unicode header with the magic and `version`: set from version 36 on or
  // when the user chose the 4 KB layout, cleared from version 21 on, kept below.
  void SetPageFlagFromHeader(std::uint16_t version, bool chose4KPages);
  // The Unicode page scan's rule: the choice 3 sets the flag, another keeps it.
  void SetPageFlagFromChoice(std::uint8_t choice);
  // For a snapshot load: the flag as the scan of a run in `recoveryMode` with
  // the encryption `choice` left it on a new store object of this store's
  // kind (m_nFileType), the header read at the base offset where that scan
  // read it.
  void SetPageFlagAsScanned(std::uint32_t recoveryMode, std::uint8_t choice);

  // ---- node and block indexes ----
  int ReadNodeBTreePage4K(std::uint64_t offset);
  int ReadBlockBTreePage4K(std::uint64_t offset);
  BlockRecord ReadBlockRecord(std::uint64_t recordNumber);
  // A node's block described by value (the node's id filled in); empty when the
  // node or its block is unknown. Of several elements with the id, the first in
  // vector order whose block the map knows.
  std::optional<BlockInfo> GetNodeDataBlock(std::uint64_t nid);
  std::optional<BlockInfo> GetNodeSubnodeBlock(std::uint64_t nid);
  std::optional<BlockInfo> LookupNodeSubnodeBlock(std::uint64_t nid);

  // Adds one leaf entry of the node or block index; the first entry of an id
  // (a block key) wins. Block records are written to the spill file in batches;
  // FlushSpillRecords writes what is pending (every lookup does it first).
  void AddNodeLeafEntry(std::uint64_t nid, std::uint64_t dataBid, std::uint64_t subnodeBid, std::uint32_t parentNid);
  void AddBlockLeafEntry(const BlockRecord& record);
  void FlushSpillRecords();

  // ---- block reading ----
  // Undoes the store's byte encoding in place: method 1 permutation, 2 cyclic
  // keyed by the block id; -1 (bytes unchanged) for a null buffer or another method.
  int DecodeBlock(std::uint64_t bid, std::uint8_t* buffer, std::uint64_t length, std::uint8_t method);
  // 4 KB layout: the inflated size from the trailer of a block of `storedSize`
  // bytes at an absolute file offset; the trailer is kept in m_blockTrailer.
  std::uint16_t ReadBlockTrailerSize(std::uint32_t storedSize, std::uint64_t fileOffset);
  // One block, decoded or inflated, into a new buffer handed over through
  // `data`; its size, or 0 with `data` left as it was.
  std::uint64_t ReadBlockByBid(std::uint64_t bid, MallocBuffer& data);
  // One block, or a whole data tree when bit 1 of the block id is set.
  std::int64_t ReadBlockData(BlockInfo block, BlockReadRequest& request);
  // Base64 with a line feed after every 76 characters; a new NUL-terminated
  // malloc'd text, null for no data.
  char* Base64EncodeData(const std::uint8_t* data, std::uint64_t length);

  // ---- subnode trees ----
  BlockInfo* FindSubnode(SubnodeListNode* list, std::uint64_t subnodeId);
  // A subnode's data (a block or a whole data tree) into a new buffer handed
  // over through `data`; its size, or 0 with `data` left as it was. The
  // named-property list is not read.
  std::uint64_t ReadSubnodeData(const NamedPropertyCell* namedProperties, std::uint64_t subnodeId,
                                SubnodeListNode* list, MallocBuffer& data);
  int FreeSubnodeList(SubnodeListNode* list);

  // Reads `count` bytes at an absolute file offset; bytes beyond the end of the
  // file come back as zeros. Returns the number of bytes that were in the file.
  std::uint64_t ReadStoreAt(std::uint64_t fileOffset, void* buffer, std::uint64_t count);

  // ---- compressed RTF ----
  // Expands a compressed RTF value of `streamLength` bytes into a malloc'd buffer of
  // raw size + 20 bytes: the text, "}}", then zeros. Null when the header is
  // incomplete, the raw size exceeds 0x1E00000 or allocation fails.
  static char* DecompressRtf(const std::uint8_t* stream, std::uint64_t streamLength);

  // ---- files ----
  CFile m_storeFile;
  CFile m_spillFile;
  std::unique_ptr<ByteSource> m_source;

  // ---- header and layout ----
  std::uint8_t m_header[storelayout::kUnicodeHeaderSize] = {};
  std::uint8_t m_nCryptMethod = 0;  // the encryption in effect for block decoding
  std::int64_t m_baseOffset = 0;
  std::uint64_t m_fileLength = 0;
  std::uint8_t m_b4KPages = 0;

  // ---- settings copied in by the application ----
  int m_nFileType = 0;       // 1 ANSI, 2 Unicode
  int m_bNonEnglish = 0;
  int m_nEncryption = 0;     // 0 none, 1 compressible, 2 high, 3 4 KB pages
  int m_nMailBodyOption = 0;

  // ---- progress ----
  HWND m_hProgressWnd = nullptr;

  // ---- the application's folder tree: messages directly inside each folder, by tree item ----
  std::unordered_map<const void*, std::uint64_t> m_folderMessageCounts;

  // ---- node index ----
  // Indexes m_nodes by node id for the lookups. The node index loaders, the
  // page scan, the snapshot load and LinkFolderTree call it. A lookup indexes
  // again by itself only when m_nodes has a new buffer or length: after
  // changing ids in place (or copying a vector of the same length into it),
  // call it.
  void IndexNodes();
  const NodeIdIndex& GetNodeIdIndex() const { return m_nodeIdIndex; }
  std::vector<NodeEntry> m_nodes;
  CompactKeyMap<std::uint32_t> m_nidMap;
  std::uint64_t m_nextNodeIndex = 1;
  std::uint64_t m_deletedItemsIndex = 0;

  // ---- block index ----
  CompactKeyMap<std::uint64_t> m_blockMap;
  std::uint64_t m_nextBlockRecord = 1;
  BlockInfo m_blockInfo;
  std::map<std::uint64_t, std::uint8_t> m_missingBlocks;

  // ---- scratch of the index loaders ----
  std::uint8_t m_pageTail[24] = {};
  std::uint8_t m_pageTail4K[32] = {};
  NodeEntry m_nodeEntry;

  // ---- block reading ----
  std::uint8_t m_blockTrailer[24] = {};  // the last 4 KB-layout block trailer read

  // ---- members of the item writers ----
  // While m_bCopyAttachmentData is set, block reads also copy what they read
  // into m_attachmentBuffer: a single block to its start, a data tree from its
  // start at m_attachmentCursor onwards, at most 0x1E00000 bytes per tree.
  // The writer that provides the buffer sets m_attachmentCapacity to its size;
  // no copy passes it (a capacity of 0 copies nothing).
  std::uint8_t* m_attachmentBuffer = nullptr;
  std::uint8_t m_bCopyAttachmentData = 0;
  std::uint8_t* m_attachmentCursor = nullptr;
  std::uint64_t m_attachmentCapacity = 0;

  // ---- flat item record (export/FlatItemRecord.cpp) ----
  void ClearItemRecord();  // resets m_flatItem to its cleared state
  FlatItemRecord m_flatItem;

  // ---- item writers (export/) ----
  // Base64 (RFC 4648, padded, no line breaks) of `count` bytes into m_base64Text; its length.
  int Base64EncodeToMember(const char* data, int count);
  // The same into a new malloc'd block (the text, then two zero bytes) handed over through `out`.
  int Base64EncodeToBuffer(char** out, const char* data, int count);
  // NUL-terminated 8-bit text of a code page as UTF-16; an unknown code page reads as the ANSI one.
  static CString CodePageToWide(int codePage, const char* text);
  // The same as a new malloc'd UTF-8 text with two zero bytes behind; null on failure.
  static char* CodePageToUtf8(int codePage, const char* text);

  // The item writers, defined in export/ and serving both store classes: each
  // follows the store's kind (8-bit texts as stored, or UTF-16), so none is a
  // virtual operation and the store builds without them. Each returns the path
  // it wrote, whatever happened (the text writer 1, or 0 when its file cannot
  // be created or written; FillItemRecord 1). SaveItemAsEml: a path that cannot
  // be opened is replaced by the first free name of baseName, a number from
  // `counter`, ".eml".
  CString SaveItemAsEml(MessageRecord* item, CString path, std::uint64_t nodeId, std::uint64_t counter,
                        CString baseName);
  CString SaveItemAsVcf(MessageRecord* item, CString path);
  CString SaveItemAsIcs(MessageRecord* item, CString path);
  int SaveItemAsText(MessageRecord* item, CString path);
  // Clears m_flatItem and fills it from the item; 1, or 0 when filling fails.
  int FillItemRecord(MessageRecord* item);
  CString SaveItemBodyAsMime(MessageRecord* item, CString path, std::uint64_t nodeId);
  // Writes the attachment at 1-based `position` of the item's list to `path`;
  // an embedded item is converted and written to `path` + ".eml", ".ics" or
  // ".vcf", which is then returned. Failures return `path` unchanged.
  CString SaveAttachmentToFile(MessageRecord* item, CString path, int position, std::uint64_t nodeId);

  std::string m_base64Text;
  // The iCalendar category line of each appointment label index.
  std::vector<CString> m_categoryLines{
      "CATEGORIES:NONE",       "CATEGORIES:IMPORTANT",      "CATEGORIES:BUSINESS",
      "CATEGORIES:PERSONAL",   "CATEGORIES:VACATION",       "CATEGORIES:MUST-ATTEND",
      "CATEGORIES:TRAVEL-REQUIRED", "CATEGORIES:NEEDS-PREPARATION", "CATEGORIES:BIRTHDAY",
      "CATEGORIES:ANNIVERSARY", "CATEGORIES:PHONE-CALL"};
  // ---- end of item writers ----

  // ==== heaps, property and table contexts, named properties, folders ====
  // (HeapOnNode.cpp, PropertyContext.cpp, TableContext.cpp, MultiBlockContext.cpp,
  // NamedPropertyMap.cpp, FolderHierarchy.cpp, FolderNames.cpp)
  // Parsers receive the named-property cell (m_namedProperties.get()) and the
  // node's subnode list (or null). Row lists are released with FreePropertyRows.

  // A heap (property or table context) given in memory; takes the malloc'd heap over.
  virtual PropertyRow* ParsePropertyContext(const NamedPropertyCell* named, std::uint8_t* heap, std::uint64_t heapSize,
                                            SubnodeListNode* subnodes);
  // Reads the name-to-id map (node 0x61) into m_namedProperties: 1 built, 0 missing or
  // unreadable (a read error), -1 on another exception.
  virtual int LoadNamedPropertyMap();
  // Reads, decodes or inflates the node's data block `bid` and parses its context.
  virtual PropertyRow* ReadPropertyContext(const NamedPropertyCell* named, std::uint64_t bid, SubnodeListNode* subnodes);
  // A folder's display name from its property context in one block (taken over); empty when none.
  virtual CString ParseFolderProperties(const NamedPropertyCell* named, std::uint8_t* block, std::uint64_t size,
                                        SubnodeListNode* subnodes);

  // 0 and the bounds of `hid` when its page-map entries lie inside the heap and both bounds are not negative; else -1.
  static int GetHeapAlloc(const std::uint8_t* heap, std::uint64_t heapSize, std::uint16_t pageMapOffset,
                          std::int32_t hid, HeapAllocRange* out);
  // As ParsePropertyContext, for the item writers: the heap stays the caller's; reports body subnode ids.
  PropertyRow* ParsePropertyRows(const NamedPropertyCell* named, const std::uint8_t* heap, std::uint64_t heapSize,
                                 SubnodeListNode* subnodes, BodySubnodeIds* bodyIds);
  static int FreePropertyRows(PropertyRow* rows);

  // A heap spread over a data tree (Unicode stores); takes the malloc'd XBLOCK over.
  PropertyRow* ParseMultiBlockContext(const NamedPropertyCell* named, std::uint8_t* xblock, std::uint64_t size,
                                      SubnodeListNode* subnodes);
  static int GetHeapAllocInBlock(const std::uint8_t* block, std::uint64_t blockSize, std::uint64_t pageMapOffset,
                                 std::uint16_t lowHid, HeapAllocRange* out);  // 1 valid, 0 not
  int ResolveHnidMultiBlock(const NamedPropertyCell* named, SubnodeListNode* subnodes, const MultiBlockHeap& heap,
                            std::uint32_t hnid, HeapValueRef* ref);  // 0 resolved, 1 empty
  static void FreeMultiBlockHeap(MultiBlockHeap* heap, std::initializer_list<HeapValueRef*> refs = {});
  // Reads the children of an XBLOCK (child ids as wide as the store's) into a block table.
  bool ReadMultiBlockHeap(const std::uint8_t* xblock, std::uint64_t size, MultiBlockHeap* heap, std::uint32_t* totalSize);

  static char* WideToNarrow(const std::uint8_t* utf16, std::uint64_t byteCount);  // malloc'd
  static void FreeNamedPropertyList(NamedPropertyEntry* head);

  // Links m_nodes into the folder tree (orphans and cut parent cycles under element 0),
  // loads the store's record key, empties m_nidMap; returns a copy of the linked vector,
  // which the caller stores back as m_nodes and indexes (LinkFolderTree does both).
  std::vector<NodeEntry> BuildFolderTree();
  // What the scan workers do with it: the linked vector becomes m_nodes and is
  // indexed there, so that no lookup pays for the index.
  void LinkFolderTree();
  int LinkNodeToParent(std::uint64_t index);
  int LoadStoreRecordKey(std::uint64_t nid);
  // Keeps the first binary 0x0FF9 of a decoded block (taken over) in m_storeRecordKey.
  StoreRecordKey* ParseStoreRecordKey(const NamedPropertyCell* named, std::uint8_t* block, std::uint64_t size);
  static int GetNidType(std::uint64_t nid);
  static CString GetNidTypeName(std::uint64_t nid);

  // The display name of a folder, else its node-type name (empty when its block lies beyond the file).
  CString GetFolderName(std::uint64_t nid);
  CString ParseMultiBlockFolderName(const NamedPropertyCell* named, std::uint8_t* root, std::uint64_t size,
                                    SubnodeListNode* subnodes);

  // A reader of subnode data for the parsers.
  ltp::SubnodeDataReader SubnodeReader(const NamedPropertyCell* named, SubnodeListNode* subnodes);
  // The loader both classes share; `ansiStore` polls the busy flag and keeps 16-bit numeric names.
  int LoadNameToIdMap(bool ansiStore);

  std::unique_ptr<NamedPropertyCell> m_namedProperties = std::make_unique<NamedPropertyCell>();
  StoreRecordKey m_storeRecordKey;
  // ==== end of heaps, contexts, named properties, folders ====

  // ==== message summaries, message records, property mapping, attachments ====
  // (MessageSummary.cpp, MessageRecord.cpp, PropertyMapper.cpp, MessageReader.cpp, AttachmentData.cpp)

  // The summary of a message node for the item grid; always &m_summary (failure
  // texts "Unknown" / "unknown" and readFailed set when it cannot be read).
  MessageSummary* ReadItemSummary(std::uint64_t nid);
  // Fills m_summary from a heap in one block (left to the caller); null when it has no summary.
  virtual MessageSummary* ParseMessageSummary(const NamedPropertyCell* named, const std::uint8_t* block,
                                              std::uint64_t size, SubnodeListNode* subnodes);
  // The same for a heap spread over a data tree (Unicode stores); takes the root block over.
  MessageSummary* ParseMultiBlockSummary(const NamedPropertyCell* named, std::uint8_t* root, std::uint64_t size,
                                         SubnodeListNode* subnodes);
  // Case-insensitive comparisons of a narrow literal with a stored, NUL-terminated
  // text (UTF-16LE here, 8-bit in ANSI stores): -1, 0 or 1. The N form matches
  // every stored text that begins with a literal shorter than n characters.
  virtual int CompareTextNoCase(const char* a, const void* b);
  virtual int CompareTextNoCaseN(const char* a, const void* b, int n);

  // A new message record of a node with its attachments and entry-id text, or null.
  MessageRecord* GetMessageRecord(std::uint64_t nid);
  MessageRecord* ReadMessageRecord(const NamedPropertyCell* named, std::uint64_t nid);
  // The item embedded in an attachment (attach method 5) with its own attachments,
  // found among the subnodes of the item that holds the attachment; null when it
  // cannot be read. Its subnodeBlockId serves for the items embedded in it.
  MessageRecord* ReadEmbeddedMessage(const NamedPropertyCell* named, const MessageRecord& container,
                                     const AttachmentRecord& attachment);
  // A record of a heap found by the Deep scan (absolute offset); no attachments.
  MessageRecord* ReadMessageAtOffset(std::uint64_t offset, std::uint32_t length);
  // Releases a record with everything it owns; 1.
  static int FreeMessageRecord(MessageRecord* record);
  // Fills a record from property rows; -1 for a null record, else 0.
  int MapPropertiesToMessage(PropertyRow* rows, MessageRecord* record);
  // Value parsers; each returns its store vector holding the entries of the value just parsed.
  std::vector<OneOffEntry>* ParseOneOffEntries(const std::uint8_t* bytes, std::uint32_t size, CString label);
  CString ParseReplyFolderList(const std::uint8_t* bytes, std::uint32_t size);
  std::vector<CString>* ParseMultiValueString(const std::uint8_t* bytes, std::uint32_t size);
  std::vector<CString>* ParseMultiValueUnicode(const std::uint8_t* bytes, std::uint32_t size);
  // Reads an attachment's block or data tree (collected into m_attachmentBuffer
  // while m_bCopyAttachmentData is set) and sets its data size; 1, or -1 when
  // the block map does not know the block.
  int LoadAttachmentData(const NamedPropertyCell* named, AttachmentRecord* attachment, void* target);
  // A FILETIME as local time with the offset in force at that date; CTime(0) when out of range.
  static CTime FileTimeToLocalTime(std::uint64_t fileTime);

  // A node's property or table context in one block or spread over a data
  // tree (its root recognised as stored, else the block decoded or inflated);
  // null when none.
  PropertyRow* ReadNodeContext(const NamedPropertyCell* named, const BlockInfo& block, SubnodeListNode* subnodes);

  MessageSummary m_summary;
  std::vector<OneOffEntry> m_oneOffEntries;
  std::vector<CString> m_multiValueStrings;
  std::vector<CString> m_multiValueUnicodeStrings;
  BlockInfo m_attachmentBlockInfo;

 protected:
  void FillSummaryFailure();
  void ReadAttachments(const NamedPropertyCell* named, const BlockInfo& tableBlock, SubnodeListNode* subnodes,
                       MessageRecord* record);
  // An item's record from its data block and subnode list, with its attachments.
  MessageRecord* ReadItem(const NamedPropertyCell* named, const BlockInfo& dataBlock, SubnodeListNode* subnodes);
  // The entry of subnode `nid` in a subnode block or the blocks nested in it.
  bool FindNestedSubnode(std::uint64_t subnodeBid, std::uint32_t nid, SubnodeEntry* out, TreeWalk& walk);

 public:
  // ==== end of message summaries and records ====

  // ==== Advanced page scan, missing-block search, Deep byte scan ====
  // (PageScan.cpp, MissingBlockSearch.cpp, DeepScan.cpp)

  // Advanced mode: rebuilds both indexes from every node and block B-tree leaf
  // page in the file; 1, or 0 when the file or the spill file failed.
  virtual int ScanPagesForIndexes(std::uint8_t encryptionChoice);
  // Advanced mode: searches the file for the blocks in m_missingBlocks; 1, or 0 as above.
  virtual int ScanForMissingBlocks();
  // Collects the blocks of the Deleted Items folder's children that the block map lacks; 1.
  int CollectMissingBlocks();
  // Deep mode: every heap of a property context in the file, in file order.
  std::vector<DeepScanRecord> DeepScanForItems(std::uint8_t encryptionChoice);
  // The summary of the heap of a Deep-scan record (absolute offset): &m_summary, or null.
  MessageSummary* ReadSummaryAtOffset(std::uint64_t offset, std::uint32_t length);

  std::vector<DeepScanRecord> m_deepScanRecords;

 protected:
  int ScanPages(const BTreePageLayout& layout, std::uint64_t firstPage, std::uint8_t* tailCopy);
  int SearchMissingBlocks(bool ansi);

 public:
  // ==== end of the scans ====

 protected:
  // Shared by both classes; the layout tells ANSI from Unicode pages.
  // Reads one page of the node or block index and what lies below it: 0 when
  // taken or passed over, -1 when refused.
  int ReadIndexPage(std::uint64_t offset, const BTreePageLayout& layout, const IndexTreeRule& rule);
  void AddNodeLeafEntries(const std::uint8_t* page, std::uint32_t count, const BTreePageLayout& layout);
  void AddBlockLeafEntries(const std::uint8_t* page, std::uint32_t count, const BTreePageLayout& layout);
  // Loads the node or block index from the root page that `rootField` of the
  // header names; 1 when loaded, 0 when refused.
  int LoadRootIndex(const IndexTreeRule& rule, const BTreePageLayout& layout, std::uint8_t* rootField);
  // True when `extent` bytes at the absolute offset reach past `length`.
  static bool Beyond(std::uint64_t offset, std::uint64_t extent, std::uint64_t length) {
    return offset > length || extent > length - offset;
  }
  // The spill-record number of a block: its id as it is, else its key.
  const std::uint64_t* FindBlockRecordNumber(std::uint64_t bid) const;
  // Calls `visit` with each element of m_nodes whose id is `nid`, in vector
  // order, until it returns true.
  void VisitNodesWithId(std::uint64_t nid, const std::function<bool(const NodeEntry&)>& visit);
  std::optional<BlockInfo> NewNodeBlockInfo(const NodeEntry& node, std::uint64_t bid);
  // The data-tree and subnode-tree walks of both classes.
  std::uint64_t ReadDataTreeBlock(std::uint64_t bid, BlockReadRequest& request, std::uint64_t total, bool ansi,
                                  TreeWalk& walk);
  void ReadSubnodeBlock(const BlockInfo& block, SubnodeListNode*& head, SubnodeListNode*& tail, bool ansi,
                        TreeWalk& walk);
  // Reads one block as stored and, unless told otherwise, decodes (512-byte
  // layouts) or inflates it (4 KB layout). False when it lies beyond the file,
  // does not inflate or the memory cannot be had.
  bool ReadBlockCore(const BlockInfo& block, bool decode, bool allow4K, MallocBuffer& data, std::uint64_t& size,
                     std::uint64_t extra = 0);

  TreeWalk m_pageWalk{kMaxPageDepth};
  NodeIdIndex m_nodeIdIndex;  // the positions of each id in m_nodes
  std::vector<std::uint8_t> m_spillPending;  // block records not yet written

  // Reads the header at the base offset (0 when the base is negative).
  std::uint64_t HeaderFileOffset() const { return m_baseOffset > 0 ? static_cast<std::uint64_t>(m_baseOffset) : 0; }
  std::uint16_t ReadWordAt(std::uint64_t fileOffset, std::uint64_t fileLength);
  // The base-offset search both classes share; `keepGoing` (optional) is asked as it goes.
  std::int64_t SearchBaseOffset(std::uint64_t length, bool ansi, std::uint64_t firstPos, SignaturePattern pattern,
                                std::uint64_t largeFileLimit, const std::function<bool()>& keepGoing);
  void SetBaseOffsetSearch(BaseOffsetSearch s) { m_baseOffsetSearch = s; }

 private:
  BaseOffsetSearch m_baseOffsetSearch = BaseOffsetSearch::NotRun;
};
