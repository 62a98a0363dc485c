// Any bytes as a recovery snapshot: the reader, then for an accepted file the
// spill copy, the restore into a store object, the check of the named store
// (the input itself stands for it) and a second write and read, which must
// give back the same nodes and Deep records.
#include <algorithm>

#include "fuzz/StoreFuzzSupport.h"
#include "platform/File.h"
#include "store/RecoverySnapshot.h"
#include "store/SnapshotStoreCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInputFile input(data, size);
  FuzzSpillFile spill;
  FuzzSpillFile again;
  if (!input.ok() || !spill.ok() || !again.ok()) return 0;
  CFile file;
  if (!file.Open(input.path(), CFile::modeRead)) return 0;
  RecoverySnapshot contents;
  if (ReadRecoverySnapshot(file, contents) != SnapshotReadResult::Ok) return 0;

  PstClass store;
  if (!contents.IsDeep()) {
    if (!store.m_spillFile.Open(spill.path(), CFile::modeReadWrite)) return 0;
    if (!CopySpillImage(file, contents, store.m_spillFile)) __builtin_trap();
  }
  RestoreStoreState(store, contents);
  store.LookupBlock(contents.mapPairs.empty() ? 0 : contents.mapPairs.front().key);
  store.m_nFileType = static_cast<int>(contents.settings.fileType);
  OpenFuzzInput(store, data, size);
  IndexStateMatchesStore(store, contents.settings.recoveryMode);
  const std::size_t deepChecks = std::min(contents.deepRecords.size(), kMaxNodesPerInput);
  for (std::size_t i = 0; i < deepChecks; ++i) DeepRecordHoldsHeap(store, contents.deepRecords[i]);

  CFile out;
  if (!out.Open(again.path(), CFile::modeReadWrite)) return 0;
  WriteSnapshotHead(out, contents.ostPath, contents.settings);
  if (!WriteSnapshotStorePart(out, store, contents.settings.recoveryMode)) __builtin_trap();
  RecoverySnapshot reread;
  if (ReadRecoverySnapshot(out, reread) != SnapshotReadResult::Ok) __builtin_trap();
  if (reread.nodes.size() != contents.nodes.size() || reread.deepRecords != contents.deepRecords ||
      reread.spillImageLength != contents.spillImageLength) {
    __builtin_trap();
  }
  return 0;
}
