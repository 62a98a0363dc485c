// A recovery snapshot: the outcome of a finished scan (the OST path, the run's
// settings and the store object's index state, or the Deep scan's records) in
// a little-endian file with no signature, so that a later run shows the same
// tree or item list without scanning again. Every field is written and read on
// its own with its fixed width. A snapshot is outside input: the reader checks
// every length and count against what remains of the file before it reads or
// allocates anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/DeepScanRecord.h"
#include "store/NodeEntry.h"

class CFile;
class PstClass;

constexpr const char* kSnapshotExtension = "OSTRECQORDAX";

// The run's settings as the application object holds them, in file order.
struct SnapshotSettings {
  static constexpr std::size_t kRecordSize = 24;

  std::uint32_t fileType = 0;  // 1 ANSI, 2 Unicode
  std::uint32_t encryption = 0;
  std::uint32_t handleAlignment = 0;
  std::uint32_t recoveryMode = 0;  // 3 Deep: the file carries the Deep part
  std::uint32_t nonEnglish = 0;
  std::uint32_t mailBodyOption = 0;

  void Store(std::uint8_t (&out)[kRecordSize]) const;
  static SnapshotSettings Load(const std::uint8_t (&in)[kRecordSize]);
};

// One pair of the block map: the block key and the 1-based spill record number.
struct SnapshotMapPair {
  static constexpr std::size_t kRecordSize = 16;
  std::uint64_t key = 0;
  std::uint64_t recordNumber = 0;
};

// ---- the block map, touched only here ----
// The map's pairs in ascending key order.
std::vector<SnapshotMapPair> BlockMapPairs(const PstClass& store);
// Inserts a pair unless the key is present: the first value of a key wins.
void InsertBlockMapPair(PstClass& store, const SnapshotMapPair& pair);

// ---- writing (throws CFileException when the file cannot be written) ----
// The OST path (bytes of the ANSI code page) and the settings: the whole file
// when there is no store object.
void WriteSnapshotHead(CFile& file, const std::string& ostPathAnsi, const SnapshotSettings& settings);
// The OST file length and the Deep part (recovery mode 3) or the index part.
// The spill image is read through the store's open spill file from its start.
// False when the spill image cannot be read.
bool WriteSnapshotStorePart(CFile& file, PstClass& store, std::uint32_t recoveryMode);

// ---- reading ----
enum class SnapshotReadResult {
  Ok,
  Truncated,        // a length, count or field reaches past the end of the file
  UnknownFileType,  // neither ANSI (1) nor Unicode (2): no store class to make
  NoStorePart,      // saved without a store object: nothing to restore
  ReadError,
};

struct RecoverySnapshot {
  std::string ostPath;  // bytes of the writer's ANSI code page
  SnapshotSettings settings;
  std::uint64_t fileLength = 0;
  std::uint64_t baseOffset = 0;
  std::uint8_t cryptMethod = 0;
  // Index part (any recorded mode but 3).
  std::string spillPath;            // as recorded; never used to choose a file
  std::uint64_t spillImageOffset = 0;  // where the image lies in the snapshot file
  std::uint64_t spillImageLength = 0;
  std::vector<NodeEntry> nodes;
  std::vector<SnapshotMapPair> mapPairs;
  // Deep part (recorded mode 3).
  std::vector<DeepScanRecord> deepRecords;

  bool IsDeep() const { return settings.recoveryMode == 3; }
};

// Reads and checks the whole snapshot; the spill image is located, not read.
// Bytes after the last part are ignored.
SnapshotReadResult ReadRecoverySnapshot(CFile& file, RecoverySnapshot& out);
// Copies the located spill image from the snapshot to `spill` at its position,
// in bounded pieces; false when the snapshot no longer holds it.
bool CopySpillImage(CFile& snapshot, const RecoverySnapshot& snapshotContents, CFile& spill);
// Restores the store's state: the recorded file length, base offset and block
// encryption, the 4 KB-page flag as the run's scan set it (reading the header
// of the store's open file where a Standard scan did), then the Deep records,
// or the nodes (appended) and the map pairs (inserted, the first value of a
// key winning). Index parts: after the spill image has been copied.
void RestoreStoreState(PstClass& store, const RecoverySnapshot& snapshot);
