// The spill file: one 24-byte BlockRecord per block, numbered from 1, so that
// only the block map's keys and record numbers stay in memory.
#include "store/PstClass.h"

namespace {
// Records are written in batches of this many bytes; the file's contents are
// the same as when each record is written on its own.
constexpr std::size_t kSpillBatchBytes = 64 * 1024;
}  // namespace

void PstClass::AddBlockLeafEntry(const BlockRecord& record) {
  if (!m_blockMap.emplace(BlockKey(record.bid), m_nextBlockRecord)) return;  // the first entry of a key wins
  std::uint8_t raw[BlockRecord::kRecordSize];
  record.Store(raw);
  m_spillPending.insert(m_spillPending.end(), raw, raw + sizeof raw);
  ++m_nextBlockRecord;
  if (m_spillPending.size() >= kSpillBatchBytes) FlushSpillRecords();
}

void PstClass::FlushSpillRecords() {
  if (m_spillPending.empty()) return;
  // Appended at the file's position, which is its end while an index is built.
  m_spillFile.Write(m_spillPending.data(), m_spillPending.size());
  m_spillPending.clear();
}

BlockRecord PstClass::ReadBlockRecord(std::uint64_t recordNumber) {
  FlushSpillRecords();
  std::uint8_t raw[BlockRecord::kRecordSize];
  // Beyond the end of the file (record 0 included) the record reads as zeros.
  m_spillFile.ReadAt((recordNumber - 1) * BlockRecord::kRecordSize, raw, sizeof raw);
  return BlockRecord::Load(raw);
}
