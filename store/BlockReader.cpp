// Reading one block: its stored bytes, decoded in the 512-byte layouts or
// inflated in the 4 KB layout, handed over or collected.
#include <cstdlib>
#include <cstring>

#include "store/AttachmentCollect.h"
#include "store/BlockDecoding.h"
#include "store/ByteOrder.h"
#include "store/PstClass.h"

std::uint16_t PstClass::ReadBlockTrailerSize(std::uint32_t storedSize, std::uint64_t fileOffset) {
  // The trailer ends at the first 512-byte boundary, counted from the block's
  // start, that leaves 24 bytes after the stored bytes.
  std::uint64_t room = 512 - storedSize % 512;
  if (room < 24) room += 512;
  ReadStoreAt(fileOffset + storedSize + room - 24, m_blockTrailer, sizeof m_blockTrailer);
  return GetLe16(m_blockTrailer + 18);
}

bool PstClass::ReadBlockCore(const BlockInfo& block, bool decode, bool allow4K, MallocBuffer& data,
                             std::uint64_t& size, std::uint64_t extra) {
  const std::uint64_t at = AdjustOffset(block.offset);
  if (at > m_fileLength) return false;  // an offset equal to the length passes
  const std::uint32_t stored = block.size;

  if (!(allow4K && m_b4KPages)) {
    MallocBuffer bytes = AllocateBuffer(stored + extra);
    if (!bytes) return false;
    ReadStoreAt(at, bytes.get(), stored);
    if (extra) std::memset(bytes.get() + stored, 0, static_cast<std::size_t>(extra));
    if (decode && (m_nCryptMethod == 1 || m_nCryptMethod == 2)) {
      DecodeBlock(block.bid, bytes.get(), stored, m_nCryptMethod);
    }
    data = std::move(bytes);
    size = stored;
    return true;
  }

  // 4 KB layout: never encoded; compressed when the trailer's size differs.
  const std::uint16_t inflated = ReadBlockTrailerSize(stored, at);
  MallocBuffer bytes = AllocateBuffer(stored + extra);
  if (!bytes) return false;
  ReadStoreAt(at, bytes.get(), stored);
  if (inflated == stored) {
    if (extra) std::memset(bytes.get() + stored, 0, static_cast<std::size_t>(extra));
    data = std::move(bytes);
    size = stored;
    return true;
  }
  MallocBuffer out = AllocateBuffer(inflated + extra);
  if (!out) return false;
  std::uint64_t produced = inflated;
  if (!InflateBlock(bytes.get(), stored, out.get(), produced)) return false;
  if (extra) std::memset(out.get() + produced, 0, static_cast<std::size_t>(extra));
  data = std::move(out);
  size = produced;
  return true;
}

std::uint64_t PstClass::ReadBlockByBid(std::uint64_t bid, MallocBuffer& data) {
  const BlockInfo* found = LookupBlock(bid);
  if (!found) return 0;
  const BlockInfo block = *found;
  MallocBuffer bytes;
  std::uint64_t size = 0;
  // A block of no bytes hands nothing over, so that a result of 0 never leaves a buffer to release.
  if (!ReadBlockCore(block, true, true, bytes, size) || size == 0) return 0;
  data = std::move(bytes);
  return size;
}

std::int64_t PstClass::ReadBlockData(BlockInfo block, BlockReadRequest& request) {
  if (block.bid & 2) {
    // An internal block: the root of a data tree.
    m_attachmentCursor = m_attachmentBuffer;
    return static_cast<std::int64_t>(ReadDataTree(block.bid, request, 0));
  }
  MallocBuffer bytes;
  std::uint64_t size = 0;
  if (!ReadBlockCore(block, true, true, bytes, size, 1) || size == 0) return 0;
  CollectAtStart(*this, bytes.get(), size);
  if (request.bufferSlot) {
    std::free(*request.bufferSlot);
    *request.bufferSlot = bytes.release();
  }
  return static_cast<std::int64_t>(size);
}
