// The in-memory byte source: reads inside, across and past its end, and reads
// of nothing (an empty source, a zero count with no buffer) that must not touch
// the buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ByteSource.h"

namespace {

struct ReadCase {
  const char* name;
  std::uint64_t offset;
  std::uint64_t count;
  std::uint64_t held;
  std::vector<std::uint8_t> bytes;
};

TEST(MemoryByteSourceTest, ReadsHeldBytesAndZeroFillsTheRest) {
  const ReadCase cases[] = {
      {"inside", 1, 2, 2, {2, 3}},
      {"across the end", 2, 4, 2, {3, 4, 0, 0}},
      {"past the end", 9, 3, 0, {0, 0, 0}},
      {"nothing", 2, 0, 0, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryByteSource source(std::vector<std::uint8_t>{1, 2, 3, 4});
    std::vector<std::uint8_t> out(c.count, 0xEE);
    EXPECT_EQ(source.ReadAt(c.offset, out.data(), c.count), c.held);
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(MemoryByteSourceTest, AnEmptySourceReadsNothingIntoNoBuffer) {
  MemoryByteSource source(std::vector<std::uint8_t>{});
  EXPECT_EQ(source.GetLength(), 0u);
  EXPECT_EQ(source.ReadAt(0, nullptr, 0), 0u);
  std::uint8_t byte = 0xEE;
  EXPECT_EQ(source.ReadAt(0, &byte, 1), 0u);
  EXPECT_EQ(byte, 0);
}

}  // namespace
