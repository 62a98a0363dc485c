// Any bytes as a heap spread over several blocks: the block table, HNID
// resolution across blocks and subnodes, the row parser and the value
// resolution of the folder and summary readers.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/HeapFuzzSupport.h"
#include "store/ByteOrder.h"
#include "store/MultiBlockContext.h"

namespace {

class ResolvingVisitor : public ltp::MultiBlockVisitor {
 public:
  ResolvingVisitor(const MultiBlockHeap& heap, std::uint32_t total, const ltp::SubnodeDataReader& reader)
      : m_heap(heap), m_total(total), m_reader(reader) {}
  ltp::WalkStep Visit(const ltp::HeapRecord& record) override {
    std::vector<std::uint8_t> data;
    ltp::ResolveRecordValue(m_heap, m_total, record, m_reader, &data);
    return ltp::WalkStep::Continue;
  }

 private:
  const MultiBlockHeap& m_heap;
  std::uint32_t m_total;
  const ltp::SubnodeDataReader& m_reader;
};

}  // namespace

// Input: block count (1 byte), total size (u32), then per block a u16 length and its bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::size_t count = 1 + data[0] % 8;
  const std::uint32_t total = GetLe32(data + 1);
  std::vector<std::vector<std::uint8_t>> blocks;
  std::size_t pos = 5;
  for (std::size_t i = 0; i < count && pos + 2 <= size; ++i) {
    const std::size_t length = std::min<std::size_t>(GetLe16(data + pos), size - pos - 2);
    blocks.emplace_back(data + pos + 2, data + pos + 2 + length);
    pos += 2 + length;
  }
  std::vector<std::uint8_t> xblock(8 + 8 * blocks.size());
  PutLe16(xblock.data(), 0x0101);
  PutLe16(xblock.data() + 2, static_cast<std::uint16_t>(blocks.size()));
  PutLe32(xblock.data() + 4, total);
  for (std::size_t i = 0; i < blocks.size(); ++i) PutLe64(xblock.data() + 8 + 8 * i, 4 * (i + 1));
  const ltp::BlockDataReader readBlock = [&blocks](std::uint64_t bid, MallocBuffer& out) -> std::uint64_t {
    const std::size_t i = bid / 4;
    if (i == 0 || i > blocks.size() || blocks[i - 1].empty()) return 0;
    out = AllocateBuffer(blocks[i - 1].size());
    if (!out) return 0;
    std::memcpy(out.get(), blocks[i - 1].data(), blocks[i - 1].size());
    return blocks[i - 1].size();
  };

  MultiBlockHeap heap;
  std::uint32_t totalSize = 0;
  if (!ltp::BuildMultiBlockHeap(xblock.data(), xblock.size(), 8, readBlock, &heap, &totalSize)) return 0;
  const ltp::SubnodeDataReader subnodes = InputSubnodes(data, size);
  ltp::FreePropertyRows(ltp::ParseMultiBlockRows(nullptr, heap, totalSize, subnodes));
  ResolvingVisitor visitor(heap, totalSize, subnodes);
  ltp::WalkMultiBlockHeap(heap, subnodes, visitor);
  HeapValueRef ref;
  for (std::uint32_t v : {0x20u, 0x10040u, 0x3Fu, 0x20060u}) ltp::ResolveHnidMultiBlock(heap, v, &ref, subnodes);
  ltp::FreeMultiBlockHeap(&heap, {&ref});
  return 0;
}
