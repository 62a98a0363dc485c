/*
 * Saves a finished scan's state to a snapshot file and loads it back. SnapshotWriter gathers
 * little-endian fields into pieces of about 64 KB. WriteSnapshotHead has to come first;
 * WriteSnapshotStorePart then adds the OST length and either the Deep records (mode 3) or the
 * spill image, base offset, crypt method, nodes and block-map pairs. SnapshotReader keeps a
 * position and checks each length and count against the bytes left before it reads or reserves.
 * ReadRecoverySnapshot parses the file and only locates the spill image; CopySpillImage copies it,
 * and RestoreStoreState fills the store and derives the next record number from the spill file's
 * length.
 */
#include "store/RecoverySnapshot.h"

#include <algorithm>
#include <new>

#include "platform/CodePage.h"
#include "platform/File.h"
#include "store/ByteOrder.h"
#include "store/PstClass.h"

namespace {

// Pieces in which records and the spill image pass between files.
constexpr std::size_t kChunkBytes = 64 * 1024;

// Collects small fields and writes them in pieces, so that a node vector of a
// million records does not cost a million writes.
class SnapshotWriter {
 public:
  explicit SnapshotWriter(CFile& file) : m_file(file) { m_buffer.reserve(kChunkBytes); }
  SnapshotWriter(const SnapshotWriter&) = delete;
  SnapshotWriter& operator=(const SnapshotWriter&) = delete;

  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_buffer.insert(m_buffer.end(), p, p + size);
    // The buffer is written once it reaches a piece. One large Bytes call is buffered whole first,
    // so a single write can exceed kChunkBytes.
    if (m_buffer.size() >= kChunkBytes) Flush();
  }
  void U8(std::uint8_t v) { Bytes(&v, 1); }
  void U32(std::uint32_t v) {
    std::uint8_t b[4];
    // The byte order is fixed as little-endian whatever the host is.
    PutLe32(b, v);
    Bytes(b, sizeof b);
  }
  void U64(std::uint64_t v) {
    std::uint8_t b[8];
    PutLe64(b, v);
    Bytes(b, sizeof b);
  }
  // A u64 count, then each record in its fixed-width form.
  template <typename Record>
  void Records(const std::vector<Record>& records) {
    // The count goes first as a u64, so the reader can check count against the remaining bytes
    // before it reserves anything.
    U64(records.size());
    for (const Record& record : records) {
      std::uint8_t raw[Record::kRecordSize];
      record.Store(raw);
      Bytes(raw, sizeof raw);
    }
  }
  // u32 byte length, then the bytes without a terminator.
  void Text(const std::string& bytes) {
    U32(static_cast<std::uint32_t>(bytes.size()));
    Bytes(bytes.data(), bytes.size());
  }
  // The writer has no destructor, so bytes still buffered when it goes out of scope are never
  // written. Every writing path must end with Flush.
  void Flush() {
    if (m_buffer.empty()) return;
    m_file.Write(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
  }

 private:
  CFile& m_file;
  std::vector<std::uint8_t> m_buffer;
};

// Reads fields in file order, each checked against what remains of the file.
class SnapshotReader {
 public:
  // The length is read once here, so every later check is against the file as it was when the
  // reader was made.
  explicit SnapshotReader(CFile& file) : m_file(file), m_length(file.GetLength()) {}

  // This never underflows, because each advance of m_position is checked against Remaining first.
  std::uint64_t Remaining() const { return m_length - m_position; }
  std::uint64_t Position() const { return m_position; }
  // Whether `count` records of `size` bytes fit in what remains.
  bool Holds(std::uint64_t count, std::uint64_t size) const { return count <= Remaining() / size; }

  bool Bytes(void* out, std::uint64_t size) {
    if (size > Remaining()) return false;
    // A short read fails and leaves the position where it was.
    if (m_file.ReadAt(m_position, out, size) != size) return false;  // the file shrank meanwhile
    m_position += size;
    return true;
  }
  // Moves past bytes without reading them, as for the spill image, which is copied later.
  bool Skip(std::uint64_t size) {
    if (size > Remaining()) return false;
    m_position += size;
    return true;
  }
  bool U8(std::uint8_t& v) { return Bytes(&v, 1); }
  bool U32(std::uint32_t& v) {
    std::uint8_t b[4];
    if (!Bytes(b, sizeof b)) return false;
    v = GetLe32(b);
    return true;
  }
  bool U64(std::uint64_t& v) {
    std::uint8_t b[8];
    if (!Bytes(b, sizeof b)) return false;
    v = GetLe64(b);
    return true;
  }
  bool Text(std::string& out) {
    std::uint32_t length = 0;
    // The length is checked against the remaining bytes before assign, so a corrupt prefix cannot
    // make a string of up to 4 GB.
    if (!U32(length) || length > Remaining()) return false;
    out.assign(length, '\0');
    return Bytes(out.data(), length);
  }
  // `count` records of Record::kRecordSize bytes, read in pieces.
  template <class Record, class Add>
  bool Records(std::uint64_t count, Add add) {
    constexpr std::size_t kSize = Record::kRecordSize;
    // Holds divides instead of multiplying, so a huge count such as 2^62 with 16-byte records
    // cannot overflow count * size.
    if (!Holds(count, kSize)) return false;
    std::vector<std::uint8_t> chunk;
    while (count > 0) {
      // Each read covers at most 64 KB of whole records. For 16-byte map pairs that is 4096
      // records per read, and the last read takes whatever is left.
      const std::uint64_t n = std::min<std::uint64_t>(count, kChunkBytes / kSize);
      chunk.resize(static_cast<std::size_t>(n * kSize));
      if (!Bytes(chunk.data(), chunk.size())) return false;
      for (std::uint64_t i = 0; i < n; ++i) {
        std::uint8_t raw[kSize];
        // Each record is copied into a fixed-size array, so `add` receives the array-reference
        // type that the Load functions take.
        std::copy_n(chunk.data() + i * kSize, kSize, raw);
        add(raw);
      }
      count -= n;
    }
    return true;
  }

 private:
  CFile& m_file;
  std::uint64_t m_length;
  std::uint64_t m_position = 0;
};

}  // namespace

void SnapshotSettings::Store(std::uint8_t (&out)[kRecordSize]) const {
  // The order of this array fixes the file layout at offsets 0, 4, 8, 12, 16 and 20, and Load
  // reads the same offsets.
  const std::uint32_t fields[] = {fileType, encryption, handleAlignment, recoveryMode, nonEnglish, mailBodyOption};
  for (std::size_t i = 0; i < 6; ++i) PutLe32(out + 4 * i, fields[i]);
}

SnapshotSettings SnapshotSettings::Load(const std::uint8_t (&in)[kRecordSize]) {
  SnapshotSettings s;
  s.fileType = GetLe32(in + 0);
  s.encryption = GetLe32(in + 4);
  s.handleAlignment = GetLe32(in + 8);
  s.recoveryMode = GetLe32(in + 12);
  s.nonEnglish = GetLe32(in + 16);
  s.mailBodyOption = GetLe32(in + 20);
  return s;
}

std::vector<SnapshotMapPair> BlockMapPairs(const PstClass& store) {
  std::vector<SnapshotMapPair> pairs;
  pairs.reserve(store.m_blockMap.size());
  // The pairs follow the map's own iteration order, and they are written in that order.
  for (const auto& [key, number] : store.m_blockMap) pairs.push_back({key, number});
  return pairs;
}

void InsertBlockMapPair(PstClass& store, const SnapshotMapPair& pair) {
  // The first value of a key wins; saved pairs come in ascending order, which
  // the map appends cheaply.
  store.m_blockMap.emplace(pair.key, pair.recordNumber);
}

// ------------------------------------------------------------------ writing

void WriteSnapshotHead(CFile& file, const std::string& ostPathAnsi, const SnapshotSettings& settings) {
  // The head is written at the file's current position. A file holding only the head is what the
  // reader reports as NoStorePart.
  SnapshotWriter out(file);
  out.Text(ostPathAnsi);
  std::uint8_t raw[SnapshotSettings::kRecordSize];
  settings.Store(raw);
  out.Bytes(raw, sizeof raw);
  out.Flush();
}

// The layout is chosen by the `recoveryMode` argument, but the reader chooses by the mode saved in
// the head. The two must agree, or the reader will parse the wrong part.
bool WriteSnapshotStorePart(CFile& file, PstClass& store, std::uint32_t recoveryMode) {
  SnapshotWriter out(file);
  out.U64(store.m_fileLength);
  // Deep layout: file length, base offset, crypt method, then a u64 count and the fixed-width Deep
  // records.
  if (recoveryMode == 3) {
    out.U64(static_cast<std::uint64_t>(store.m_baseOffset));
    out.U8(store.m_nCryptMethod);
    out.Records(store.m_deepScanRecords);
    out.Flush();
    return true;
  }

  // Records still pending belong to the image.
  if (store.m_spillFile.IsOpen()) store.FlushSpillRecords();
  // The spill path is converted from UTF-8 to the ANSI code page and recorded. The reader only
  // reports it.
  out.Text(CStringToAnsi(CString::FromUtf8(store.m_spillFile.GetFilePath())));
  // When the spill file is closed, the length written is 0 and the copy loop below does nothing.
  const std::uint64_t spillLength = store.m_spillFile.IsOpen() ? store.m_spillFile.GetLength() : 0;
  out.U64(spillLength);
  // The buffered fields must reach the file before the image is written straight to it, or the
  // image would come before its own length.
  out.Flush();
  std::vector<std::uint8_t> chunk;
  for (std::uint64_t done = 0; done < spillLength;) {
    const std::uint64_t n = std::min<std::uint64_t>(spillLength - done, kChunkBytes);
    chunk.resize(static_cast<std::size_t>(n));
    // On failure the snapshot is left with its fields and part of the image already written.
    if (store.m_spillFile.ReadAt(done, chunk.data(), n) != n) return false;  // the spill file shrank
    file.Write(chunk.data(), n);
    done += n;
  }
  if (store.m_spillFile.IsOpen()) store.m_spillFile.SeekToEnd();

  out.U64(static_cast<std::uint64_t>(store.m_baseOffset));
  out.U8(store.m_nCryptMethod);
  out.Records(store.m_nodes);
  // Each pair is written as key then record number, 16 bytes, which matches
  // SnapshotMapPair::kRecordSize on the reading side.
  const std::vector<SnapshotMapPair> pairs = BlockMapPairs(store);
  out.U64(pairs.size());
  for (const SnapshotMapPair& pair : pairs) {
    out.U64(pair.key);
    out.U64(pair.recordNumber);
  }
  out.Flush();
  return true;
}

// ------------------------------------------------------------------ reading

SnapshotReadResult ReadRecoverySnapshot(CFile& file, RecoverySnapshot& out) {
  // The output is reset so that nothing from an earlier read survives. On failure it still holds
  // the fields read up to that point.
  out = RecoverySnapshot{};
  try {
    SnapshotReader in(file);
    if (!in.Text(out.ostPath)) return SnapshotReadResult::Truncated;
    std::uint8_t raw[SnapshotSettings::kRecordSize];
    if (!in.Bytes(raw, sizeof raw)) return SnapshotReadResult::Truncated;
    out.settings = SnapshotSettings::Load(raw);
    // The file type is checked before the store part, so the caller can tell that no store class
    // can be made.
    if (out.settings.fileType != 1 && out.settings.fileType != 2) return SnapshotReadResult::UnknownFileType;
    // A file written by WriteSnapshotHead alone ends exactly here.
    if (in.Remaining() == 0) return SnapshotReadResult::NoStorePart;
    if (!in.U64(out.fileLength)) return SnapshotReadResult::Truncated;

    std::uint64_t count = 0;
    if (out.IsDeep()) {
      if (!in.U64(out.baseOffset) || !in.U8(out.cryptMethod) || !in.U64(count)) return SnapshotReadResult::Truncated;
      // Checked before reserve, so a corrupt count cannot force a huge allocation.
      if (!in.Holds(count, DeepScanRecord::kRecordSize)) return SnapshotReadResult::Truncated;
      out.deepRecords.reserve(static_cast<std::size_t>(count));
      const bool whole = in.Records<DeepScanRecord>(count, [&](const std::uint8_t(&r)[DeepScanRecord::kRecordSize]) {
        out.deepRecords.push_back(DeepScanRecord::Load(r));
      });
      return whole ? SnapshotReadResult::Ok : SnapshotReadResult::Truncated;
    }

    if (!in.Text(out.spillPath) || !in.U64(out.spillImageLength)) return SnapshotReadResult::Truncated;
    // Records where the image starts, for CopySpillImage, and then steps over it without reading.
    out.spillImageOffset = in.Position();
    if (!in.Skip(out.spillImageLength)) return SnapshotReadResult::Truncated;
    if (!in.U64(out.baseOffset) || !in.U8(out.cryptMethod) || !in.U64(count)) return SnapshotReadResult::Truncated;
    if (!in.Holds(count, NodeEntry::kRecordSize)) return SnapshotReadResult::Truncated;
    out.nodes.reserve(static_cast<std::size_t>(count));
    if (!in.Records<NodeEntry>(count, [&](const std::uint8_t(&r)[NodeEntry::kRecordSize]) {
          out.nodes.push_back(NodeEntry::Load(r));
        })) {
      return SnapshotReadResult::Truncated;
    }
    if (!in.U64(count) || !in.Holds(count, SnapshotMapPair::kRecordSize)) return SnapshotReadResult::Truncated;
    out.mapPairs.reserve(static_cast<std::size_t>(count));
    const bool whole = in.Records<SnapshotMapPair>(count, [&](const std::uint8_t(&r)[SnapshotMapPair::kRecordSize]) {
      // The key is in bytes 0 to 7 and the record number in bytes 8 to 15.
      out.mapPairs.push_back({GetLe64(r), GetLe64(r + 8)});
    });
    return whole ? SnapshotReadResult::Ok : SnapshotReadResult::Truncated;
  } catch (const CFileException&) {
    return SnapshotReadResult::ReadError;
  } catch (const std::bad_alloc&) {
    return SnapshotReadResult::ReadError;
  }
}

bool CopySpillImage(CFile& snapshot, const RecoverySnapshot& contents, CFile& spill) {
  try {
    const std::uint64_t length = snapshot.GetLength();
    // The check uses two comparisons so that offset + length cannot overflow. A snapshot that has
    // shrunk since it was read fails here.
    if (contents.spillImageOffset > length || contents.spillImageLength > length - contents.spillImageOffset) {
      return false;
    }
    std::vector<std::uint8_t> chunk;
    for (std::uint64_t done = 0; done < contents.spillImageLength;) {
      const std::uint64_t n = std::min<std::uint64_t>(contents.spillImageLength - done, kChunkBytes);
      chunk.resize(static_cast<std::size_t>(n));
      if (snapshot.ReadAt(contents.spillImageOffset + done, chunk.data(), n) != n) return false;
      // Each piece is written at `spill`'s current position, so the caller decides where the image
      // lands.
      spill.Write(chunk.data(), n);
      done += n;
    }
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

void RestoreStoreState(PstClass& store, const RecoverySnapshot& snapshot) {
  // These three fields are restored for both the Deep and the index layouts.
  store.m_fileLength = snapshot.fileLength;
  store.m_baseOffset = static_cast<std::int64_t>(snapshot.baseOffset);
  store.m_nCryptMethod = snapshot.cryptMethod;
  // The scans take the setting's low byte as the encryption choice.
  store.SetPageFlagAsScanned(snapshot.settings.recoveryMode, static_cast<std::uint8_t>(snapshot.settings.encryption));
  // A Deep snapshot only appends the records; nodes and the block map are left as they are.
  if (snapshot.IsDeep()) {
    store.m_deepScanRecords.insert(store.m_deepScanRecords.end(), snapshot.deepRecords.begin(),
                                   snapshot.deepRecords.end());
    return;
  }
  store.m_nodes.insert(store.m_nodes.end(), snapshot.nodes.begin(), snapshot.nodes.end());
  // Called once, after every saved node has been appended.
  store.IndexNodes();
  // Pairs are inserted without replacing keys already present. The next record number then comes
  // from the spill file's length: a spill holding 10 BlockRecords gives 11. This assumes the image
  // has already been copied, and with no open spill file it is the pair count plus one.
  for (const SnapshotMapPair& pair : snapshot.mapPairs) InsertBlockMapPair(store, pair);
  // Records numbered past the image read as zeros; new records would follow it.
  store.m_nextBlockRecord = store.m_spillFile.IsOpen() ? store.m_spillFile.GetLength() / BlockRecord::kRecordSize + 1
                                                       : snapshot.mapPairs.size() + 1;
}
