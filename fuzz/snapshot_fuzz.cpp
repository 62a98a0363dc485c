// Any bytes as a recovery snapshot: the reader, then for an accepted file the
// spill copy, the restore into a store object and a second write and read,
// which must give back the same nodes and Deep records.
#include "fuzz/StoreFuzzSupport.h"
#include "platform/File.h"
#include "store/RecoverySnapshot.h"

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
