// Opens fuzz input as a store of either class and loads its indexes; the store
// reads the input from memory, and its spill file is an in-memory file.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input_file.h"
#include "platform/AppCore.h"
#include "platform/MessageBox.h"
#include "store/Pst32Class.h"

// An empty in-memory file for the spill records.
class FuzzSpillFile {
 public:
  FuzzSpillFile() {
    m_fd = memfd_create("fuzz-spill", 0);
    if (m_fd >= 0) m_path = "/proc/self/fd/" + std::to_string(m_fd);
  }
  ~FuzzSpillFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FuzzSpillFile(const FuzzSpillFile&) = delete;
  FuzzSpillFile& operator=(const FuzzSpillFile&) = delete;
  bool ok() const { return m_fd >= 0; }
  const std::string& path() const { return m_path; }

 private:
  int m_fd = -1;
  std::string m_path;
};

// The encryption choice a user would confirm for this header: its own byte,
// or 3 for the 4 KB layout.
inline std::uint8_t ChoiceFromHeader(const std::uint8_t* data, std::size_t size, bool ansi) {
  if (size > 11 && !ansi && (data[10] | (data[11] << 8)) >= 36) return 3;
  const std::size_t at = ansi ? 461 : 513;
  return size > at ? static_cast<std::uint8_t>(data[at] % 4) : 0;
}

// A store of the chosen class with its header read and both indexes loaded
// (as far as the input allows); null when it has no header or no spill file.
inline std::unique_ptr<PstClass> OpenFuzzStore(const FuzzSpillFile& spill, const std::uint8_t* data, std::size_t size,
                                               bool ansi, bool loadBlocks = true) {
  AppCore().SetProcessRunning(1);
  std::unique_ptr<PstClass> store = ansi ? std::unique_ptr<PstClass>(new Pst32Class) : std::make_unique<PstClass>();
  const std::uint8_t choice = ChoiceFromHeader(data, size, ansi);
  store->m_nFileType = ansi ? 1 : 2;
  store->m_nEncryption = choice;
  OpenFuzzInput(*store, data, size);
  store->FindAdjustmentFactor();
  if (!store->ReadHeader(choice)) return nullptr;
  store->LoadNodeBTree();
  if (!loadBlocks) return store;
  if (!store->m_spillFile.Open(spill.path(), CFile::modeCreate | CFile::modeReadWrite)) return nullptr;
  store->LoadBlockBTree();
  return store;
}

// Store reads are cheap, but a fuzz run should not spend its time on one input.
inline constexpr std::size_t kMaxNodesPerInput = 4000;

// Message boxes are answered at once: a loader's refusal must not wait for a user.
inline void QuietMessageBoxes() {
  static const bool quiet = (SetMessageBoxHandler([](const CString&, const CString&, UINT) { return IDOK; }), true);
  (void)quiet;
}

// The input opened as a store of each class in turn (both indexes loaded, a
// spill file of its own) and handed to `use`; a class whose header the input
// lacks is passed over.
template <typename Use>
void ForEachFuzzStore(const std::uint8_t* data, std::size_t size, Use use) {
  for (const bool ansi : {false, true}) {
    FuzzSpillFile spill;
    if (!spill.ok()) return;
    std::unique_ptr<PstClass> store = OpenFuzzStore(spill, data, size, ansi);
    if (store) use(*store);
  }
}

// The first nodes of the index, copied, since reading them may change the vector.
inline std::vector<NodeEntry> FuzzNodes(const PstClass& store) {
  const std::size_t n = std::min(store.m_nodes.size(), kMaxNodesPerInput);
  return std::vector<NodeEntry>(store.m_nodes.begin(), store.m_nodes.begin() + static_cast<std::ptrdiff_t>(n));
}
