// What the summary, mapper and message-reader tests share: hand-made property
// rows, records released on scope exit, and readers of the record's buffers.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "store/ByteOrder.h"
#include "store/Pst32Class.h"
#include "tests/fixtures/HeapBuilder.h"
#include "tests/fixtures/MessageBuilder.h"
#include "tests/store/IndexTestSupport.h"
#include "tests/support/RecordBuffers.h"
#include "tests/support/StoreOpening.h"
#include "tests/ScopedTimeZone.h"

namespace msgtest {

using fixtures::Bytes;

// A row list built value by value; rows run in the order they are started.
class RowList {
 public:
  RowList() { NewRow(); }
  RowList(const RowList&) = delete;
  RowList& operator=(const RowList&) = delete;
  ~RowList() { PstClass::FreePropertyRows(m_head); }

  RowList& NewRow() {
    auto* row = new PropertyRow();
    row->rowCount = 1;
    if (!m_head) m_head = row;
    else m_tail->next = row;
    m_tail = row;
    return *this;
  }
  RowList& Add(std::uint32_t id, std::uint32_t type, const Bytes& bytes) {
    auto* v = new PropertyValue();
    v->id = id;
    v->type = type;
    v->data = static_cast<std::uint8_t*>(std::calloc(bytes.size() + 1, 1));
    if (!bytes.empty()) std::memcpy(v->data, bytes.data(), bytes.size());
    v->size = bytes.size();
    Push(v);
    return *this;
  }
  RowList& Add32(std::uint32_t id, std::uint32_t value) { return Add(id, 0x0003, fixtures::Le32Bytes(value)); }
  RowList& AddText(std::uint32_t id, std::u16string_view text) { return Add(id, 0x001F, fixtures::Utf16Le(text)); }
  RowList& Add8(std::uint32_t id, std::string_view text) {
    return Add(id, 0x001E, Bytes(text.begin(), text.end()));
  }
  // A value the reader could not read from its subnode: no data, the subnode id as its type.
  RowList& AddNoData(std::uint32_t id, std::uint32_t type) {
    auto* v = new PropertyValue();
    v->id = id;
    v->type = type;
    Push(v);
    return *this;
  }
  PropertyRow* get() const { return m_head; }
  PropertyValue* Last() const { return m_tail->values.back(); }

 private:
  void Push(PropertyValue* v) {
    m_tail->values.push_back(v);
    m_tail->valueCount = static_cast<std::int32_t>(m_tail->values.size());
  }
  PropertyRow* m_head = nullptr;
  PropertyRow* m_tail = nullptr;
};

using testsupport::NewRecord;
using testsupport::Record;
using testsupport::RecordDeleter;

// A UTF-16 buffer up to its zero character (or `bytes` bytes).
inline std::u16string Utf16(const std::uint8_t* p, std::size_t bytes = SIZE_MAX) {
  std::u16string s;
  if (!p) return s;
  for (std::size_t i = 0; i + 1 < bytes && (p[i] || p[i + 1]); i += 2) s += static_cast<char16_t>(GetLe16(p + i));
  return s;
}
inline std::string Narrow(const std::uint8_t* p) { return p ? std::string(reinterpret_cast<const char*>(p)) : std::string(); }
inline std::string Utf8(const CString& s) { return s.ToUtf8(); }

// A store object of either class, as the application sets it up.
using testsupport::NewStore;

using ::ScopedTimeZone;

// Builder stores written to disk and opened as a Standard run does: indexes,
// named-property map and folder tree.
class MessageStoreTest : public indextest::IndexTest {
 protected:
  std::unique_ptr<PstClass> OpenBuilt(const fixtures::BuiltStore& built) {
    indextest::OpenedStore opened = LoadBuilt(built);
    EXPECT_EQ(opened.nodeResult, 1);
    EXPECT_EQ(opened.blockResult, 1);
    opened.store->LoadNamedPropertyMap();
    opened.store->m_nodes = opened.store->BuildFolderTree();
    return std::move(opened.store);
  }
  // A sample store read in place (every sample is permutation-encoded).
  std::unique_ptr<PstClass> OpenSample(const std::string& relative, bool ansi) {
    indextest::OpenedStore opened = Load(indextest::TestDataPath(relative), ansi, 1);
    EXPECT_EQ(opened.nodeResult, 1) << relative;
    EXPECT_EQ(opened.blockResult, 1) << relative;
    EXPECT_EQ(opened.store->LoadNamedPropertyMap(), 1) << relative;
    opened.store->m_nodes = opened.store->BuildFolderTree();
    return std::move(opened.store);
  }
};

// A sample store opened outside a test fixture (every sample is permutation-
// encoded); the spill file goes to `spillPath`. Null when it does not load.
inline std::unique_ptr<PstClass> OpenSampleStore(const std::string& path, bool ansi, const std::string& spillPath) {
  AppCore().SetProcessRunning(1);
  std::unique_ptr<PstClass> store = NewStore(ansi);
  store->m_nEncryption = 1;
  if (!store->OpenStoreFile(CString(path)) || store->ReadHeader(1) != 1 || store->LoadNodeBTree() != 1) return nullptr;
  if (!store->m_spillFile.Open(spillPath, CFile::modeCreate | CFile::modeReadWrite)) return nullptr;
  if (store->LoadBlockBTree() != 1) return nullptr;
  store->LoadNamedPropertyMap();
  store->m_nodes = store->BuildFolderTree();
  return store;
}

// The message nodes of a store in node-vector order.
inline std::vector<std::uint64_t> MessageNodes(const PstClass& store) {
  std::vector<std::uint64_t> out;
  for (const NodeEntry& n : store.m_nodes) {
    if (PstClass::GetNidType(n.nid) == 0x04) out.push_back(n.nid);
  }
  return out;
}

inline std::string LayoutLabel(const ::testing::TestParamInfo<fixtures::Layout>& info) {
  return fixtures::LayoutName(info.param);
}

}  // namespace msgtest
