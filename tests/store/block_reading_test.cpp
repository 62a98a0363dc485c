// Reading single blocks: decoding in the 512-byte layouts, inflating in the
// 4 KB layout, the trailer position, the bounds test, collect mode and the
// base64 text of block data.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>

#include "store/ByteOrder.h"
#include "tests/fixtures/BlockEncoding.h"
#include "tests/store/IndexTestSupport.h"

using namespace indextest;
using fixtures::Encryption;
using fixtures::Layout;

namespace {

struct EncodingCase {
  Layout layout;
  Encryption encryption;
  bool compress;
};

class BlockEncodingTest : public IndexTest, public ::testing::WithParamInterface<EncodingCase> {};

// Builds names such as the layout's label followed by "_Permute" or "_None_compressed". kNames is
// indexed by the enum's integer value, so it must follow the Encryption enumerators in the order
// None, Permute, Cyclic.
std::string EncodingName(const ::testing::TestParamInfo<EncodingCase>& info) {
  static const char* const kNames[] = {"None", "Permute", "Cyclic"};
  return std::string(LayoutLabel(info.param.layout)) + "_" + kNames[static_cast<int>(info.param.encryption)] +
         (info.param.compress ? "_compressed" : "");
}

// Reads a whole file as bytes. A file that cannot be opened gives an empty vector, which the
// caller's size check then catches.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Every layout and encoding gives back the plain bytes, by id and by description.
TEST_P(BlockEncodingTest, BlocksReadBackAsWritten) {
  // The compress flag appears only in the 4 KB cases; the 512-byte layouts get the three encodings
  // instead.
  const EncodingCase c = GetParam();
  fixtures::StoreBuilder builder({.layout = c.layout, .encryption = c.encryption, .compress = c.compress});
  std::vector<std::uint8_t> text(3000);
  // Repeats the 18-character phrase to fill 3000 bytes, so zlib can shrink it; the 1500 noise
  // bytes give a block that hardly compresses.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>("compressible text "[i % 18]);
  const std::vector<std::uint8_t> noise = Bytes(1500, 7);
  const std::uint64_t textBid = builder.AddDataBlock(text);
  const std::uint64_t noiseBid = builder.AddDataBlock(noise);
  builder.AddNode({.nid = 0x21, .bidData = textBid});
  const fixtures::BuiltStore built = builder.Build();
  // A stored size below 3000 shows the block really went through the compressed path and was not
  // stored plain.
  if (c.compress) {
    EXPECT_LT(built.FindBlock(textBid)->cb, text.size());
  }
  OpenedStore opened = LoadBuilt(built);
  ASSERT_EQ(opened.blockResult, 1);
  PstClass& store = *opened.store;

  // Each block is read two ways: by id into a MallocBuffer, and by its looked-up description into
  // a buffer that ReadBlockData allocates into the request's slot and the test frees.
  for (const auto& [bid, expected] : {std::pair{textBid, text}, std::pair{noiseBid, noise}}) {
    MallocBuffer data;
    ASSERT_EQ(store.ReadBlockByBid(bid, data), expected.size());
    EXPECT_EQ(std::vector<std::uint8_t>(data.get(), data.get() + expected.size()), expected);

    const BlockInfo* info = store.LookupBlock(bid);
    ASSERT_NE(info, nullptr);
    std::uint8_t* slot = nullptr;
    BlockReadRequest request;
    request.bufferSlot = &slot;
    ASSERT_EQ(store.ReadBlockData(*info, request), static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(std::vector<std::uint8_t>(slot, slot + expected.size()), expected);
    // The allocation holds one byte beyond the data, and that byte is zero.
    EXPECT_EQ(slot[expected.size()], 0);  // one byte more, cleared
    std::free(slot);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BlockEncodingTest,
                         ::testing::Values(EncodingCase{Layout::Ansi, Encryption::None, false},
                                           EncodingCase{Layout::Ansi, Encryption::Permute, false},
                                           EncodingCase{Layout::Ansi, Encryption::Cyclic, false},
                                           EncodingCase{Layout::Unicode, Encryption::None, false},
                                           EncodingCase{Layout::Unicode, Encryption::Permute, false},
                                           EncodingCase{Layout::Unicode, Encryption::Cyclic, false},
                                           EncodingCase{Layout::Unicode4K, Encryption::None, true},
                                           EncodingCase{Layout::Unicode4K, Encryption::None, false}),
                         EncodingName);

// The cyclic key folds the low 32 bits of the recorded block id to 16 bits:
// block 0x100012345 decodes its first byte with 0x2345 ^ 0x0001 = 0x2344, as
// block 0x2344 does. Method 0 and unknown methods leave the bytes alone.
TEST_F(IndexTest, DecodeBlockKeysAndMethods) {
  PstClass store;
  const std::vector<std::uint8_t> plain = Bytes(64, 3);
  std::vector<std::uint8_t> a = plain, b = plain;
  // The upper 32 bits are dropped, leaving 0x00012345; folding gives 0x2345 ^ 0x0001 = 0x2344, so
  // this buffer decodes exactly like one with key 0x2344.
  EXPECT_EQ(store.DecodeBlock(0x0000000100012345ULL, a.data(), a.size(), 2), 0);
  EXPECT_EQ(store.DecodeBlock(0x2344, b.data(), b.size(), 2), 0);
  EXPECT_EQ(a, b);
  // Decoding bytes 1 onward with key 0x2345 reproduces a[1], which shows that byte i of a block is
  // decoded with the folded key plus i.
  std::vector<std::uint8_t> second(plain.begin() + 1, plain.end());
  store.DecodeBlock(0x2345, second.data(), second.size(), 2);
  EXPECT_EQ(second[0], a[1]);  // the key steps by one per byte
  std::vector<std::uint8_t> other = plain;
  store.DecodeBlock(0x2345, other.data(), other.size(), 2);
  EXPECT_NE(other[0], a[0]);
  std::vector<std::uint8_t> again = a;
  // Running the fixture's cyclic coder over the decoded bytes with the same block id gives the
  // plain bytes back, so encoding and decoding are one operation.
  fixtures::CyclicCode(again, 0x00012345);  // its own inverse
  EXPECT_EQ(again, plain);

  std::vector<std::uint8_t> permuted = plain;
  fixtures::PermuteEncode(permuted);
  // Permutation decoding (method 1) ignores the block id.
  EXPECT_EQ(store.DecodeBlock(1, permuted.data(), permuted.size(), 1), 0);
  EXPECT_EQ(permuted, plain);

  // Methods 0, 3 and 200 all return -1 and leave the buffer untouched; a null buffer also returns
  // -1.
  for (const std::uint8_t method : {0, 3, 200}) {
    std::vector<std::uint8_t> same = plain;
    EXPECT_EQ(store.DecodeBlock(1, same.data(), same.size(), method), -1);
    EXPECT_EQ(same, plain);
  }
  EXPECT_EQ(store.DecodeBlock(1, nullptr, 10, 1), -1);
}

// The 4 KB trailer ends at the first 512-byte boundary that leaves it room.
TEST_F(IndexTest, TrailerPosition) {
  // Markers sit at offset 18 of three candidate trailers: 488 (512 - 24), 1000 (1024 - 24) and
  // 0x400 + 488. That places the trailer in the 24 bytes before the boundary. The method returns
  // the 16-bit field it finds there.
  std::vector<std::uint8_t> image(4096, 0);
  PutLe(image, 488 + 18, 0x1111, 2);
  PutLe(image, 1000 + 18, 0x2222, 2);
  PutLe(image, 0x400 + 488 + 18, 0x3333, 2);
  PstClass store;
  ASSERT_TRUE(store.OpenStoreFile(CString(WriteImage(image))));
  struct Case {
    std::uint32_t size;
    std::uint64_t offset;
    std::uint16_t expected;
  };
  // Size 488 plus 24 fits exactly in 512 bytes, so its trailer is at 488. Size 489 needs 1024
  // bytes, moving it to 1000. Size 0 falls back to the first boundary.
  for (const Case c : {Case{100, 0, 0x1111}, Case{0, 0, 0x1111}, Case{488, 0, 0x1111}, Case{489, 0, 0x2222},
                       Case{500, 0, 0x2222}, Case{511, 0, 0x2222}, Case{512, 0, 0x2222}, Case{100, 0x400, 0x3333}}) {
    EXPECT_EQ(store.ReadBlockTrailerSize(c.size, c.offset), c.expected) << c.size << " at " << c.offset;
  }
  // m_blockTrailer keeps the last trailer read, here the one from the block at 0x400.
  EXPECT_EQ(GetLe16(store.m_blockTrailer + 18), 0x3333);
}

// A real compressed block of the 4 KB layout inflates to the size its trailer
// gives; a damaged stream, or one larger than the trailer says, reads as nothing.
TEST_F(IndexTest, RealCompressedBlockAndDamagedStreams) {
  // The expected 11866 bytes come from zlib's own uncompress, not from the store code, so the
  // store's inflation is checked against an independent result.
  const std::vector<std::uint8_t> fragment = ReadFile(TestDataPath("libpff-fragments/data_block.3"));
  ASSERT_EQ(fragment.size(), 8192u);
  const std::vector<std::uint8_t> stream(fragment.begin(), fragment.begin() + 7992);
  std::vector<std::uint8_t> expected(11866);
  uLongf expectedSize = expected.size();
  ASSERT_EQ(uncompress(expected.data(), &expectedSize, stream.data(), stream.size()), Z_OK);
  ASSERT_EQ(expectedSize, 11866u);

  std::vector<std::uint8_t> damaged = stream;
  // XOR-ing 40 bytes in the middle of the stream damages it while leaving its header intact.
  for (std::size_t i = 2000; i < 2040; ++i) damaged[i] ^= 0x5A;

  fixtures::StoreBuilder builder({.layout = Layout::Unicode4K});
  const std::uint64_t good = builder.AddRawBlock(stream, {.inflatedSize = 11866});
  const std::uint64_t broken = builder.AddRawBlock(damaged, {.inflatedSize = 11866});
  // Here the trailer claims 1000 bytes, fewer than the stream actually inflates to, so the read
  // must fail.
  const std::uint64_t tooSmall = builder.AddRawBlock(stream, {.inflatedSize = 1000});
  builder.AddNode({.nid = 0x21, .bidData = good});
  OpenedStore opened = LoadBuilt(builder.Build());
  ASSERT_EQ(opened.blockResult, 1);
  PstClass& store = *opened.store;

  MallocBuffer data;
  ASSERT_EQ(store.ReadBlockByBid(good, data), 11866u);
  EXPECT_EQ(std::memcmp(data.get(), expected.data(), expected.size()), 0);

  // A failed inflation returns 0 on both paths and hands over no buffer.
  for (const std::uint64_t bid : {broken, tooSmall}) {
    MallocBuffer nothing;
    EXPECT_EQ(store.ReadBlockByBid(bid, nothing), 0u);
    EXPECT_EQ(nothing, nullptr);
    std::uint8_t* none = nullptr;
    BlockReadRequest request;
    request.bufferSlot = &none;
    EXPECT_EQ(store.ReadBlockData(*store.LookupBlock(bid), request), 0);
    EXPECT_EQ(none, nullptr);
  }
}

// A block whose offset equals the file's length passes the bounds test (and
// reads as zeros); one byte further it is not read; nor is a block of no bytes.
TEST_F(IndexTest, BlockAtTheEndOfTheFile) {
  // This first build only measures the file length; the second build adds index entries but must
  // leave the image the same length (checked below), so the end offset stays valid.
  fixtures::StoreBuilder builder({.layout = Layout::Unicode});
  builder.AddNode({.nid = 0x21, .bidData = builder.AddDataBlock(fixtures::AsBytes("x"))});
  fixtures::BuiltStore built = builder.Build();
  const std::uint64_t end = built.image.size() - built.storeOffset;
  fixtures::StoreBuilder again({.layout = Layout::Unicode});
  again.AddNode({.nid = 0x21, .bidData = again.AddDataBlock(fixtures::AsBytes("x"))});
  // One entry points exactly at the end, one a byte beyond it, and one has a size of zero.
  again.AddBlockEntry({.bid = 0x1000, .ib = end, .cb = 16, .cRef = 1});
  again.AddBlockEntry({.bid = 0x1004, .ib = end + 1, .cb = 16, .cRef = 1});
  again.AddBlockEntry({.bid = 0x1008, .ib = 0x4000, .cb = 0, .cRef = 1});
  built = again.Build();
  ASSERT_EQ(built.image.size() - built.storeOffset, end);
  OpenedStore opened = LoadBuilt(built);
  ASSERT_EQ(opened.blockResult, 1);
  MallocBuffer data;
  // The block at the end passes the bounds test, and its 16 bytes come back as zeros.
  ASSERT_EQ(opened.store->ReadBlockByBid(0x1000, data), 16u);
  EXPECT_EQ(data.get()[0], 0);
  data.reset();
  EXPECT_EQ(opened.store->ReadBlockByBid(0x1004, data), 0u);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(opened.store->ReadBlockByBid(0x4242, data), 0u);
  // A block of no bytes reads as nothing and hands no buffer over.
  EXPECT_EQ(opened.store->ReadBlockByBid(0x1008, data), 0u);
  EXPECT_EQ(data, nullptr);
  std::uint8_t* slot = nullptr;
  BlockReadRequest request;
  request.bufferSlot = &slot;
  EXPECT_EQ(opened.store->ReadBlockData(*opened.store->LookupBlock(0x1008), request), 0);
  EXPECT_EQ(slot, nullptr);
}

// Collect mode copies a single block to the start of the writer's buffer, never
// past the capacity the writer gave; without a capacity nothing is copied.
TEST_F(IndexTest, CollectModeForSingleBlocks) {
  // Single-block collect mode with cyclic encoding: m_bCopyAttachmentData turns it on, and
  // m_attachmentBuffer together with m_attachmentCapacity give the writer's buffer and its limit.
  fixtures::StoreBuilder builder({.layout = Layout::Ansi, .encryption = Encryption::Cyclic});
  const std::vector<std::uint8_t> data = Bytes(300, 11);
  const std::uint64_t bid = builder.AddDataBlock(data);
  builder.AddNode({.nid = 0x21, .bidData = bid});
  OpenedStore opened = LoadBuilt(builder.Build());
  PstClass& store = *opened.store;
  std::vector<std::uint8_t> buffer(400, 0xEE);
  store.m_attachmentBuffer = buffer.data();
  store.m_bCopyAttachmentData = 1;
  BlockReadRequest measure;
  measure.destination = buffer.data();

  // The return value is always the full 300 bytes. With a capacity of 0, nothing is copied and the
  // 0xEE filler stays in place.
  store.m_attachmentCapacity = 0;
  EXPECT_EQ(store.ReadBlockData(*store.LookupBlock(bid), measure), 300);
  EXPECT_EQ(buffer[0], 0xEE);

  // A capacity of 100 copies the first 100 decoded bytes and leaves byte 100 untouched.
  store.m_attachmentCapacity = 100;
  EXPECT_EQ(store.ReadBlockData(*store.LookupBlock(bid), measure), 300);
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 100, buffer.begin()));
  EXPECT_EQ(buffer[100], 0xEE);

  // With 400 bytes of capacity all 300 bytes are copied, starting at the buffer's start, and
  // nothing beyond them is written.
  store.m_attachmentCapacity = buffer.size();
  EXPECT_EQ(store.ReadBlockData(*store.LookupBlock(bid), measure), 300);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
  EXPECT_EQ(buffer[300], 0xEE);
}

TEST(Base64EncodeData, GroupsLinesAndPadding) {
  PstClass store;
  // The lambda frees each result and turns a null result into "<null>", so that empty input can be
  // seen to give null.
  auto encode = [&store](const std::string& text) {
    char* out = store.Base64EncodeData(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::string result = out ? out : "<null>";
    std::free(out);
    return result;
  };
  EXPECT_EQ(encode("abc"), "YWJj");
  EXPECT_EQ(encode("ab"), "YWI=");
  EXPECT_EQ(encode("a"), "YQ==");
  EXPECT_EQ(encode(""), "<null>");
  EXPECT_EQ(store.Base64EncodeData(nullptr, 5), nullptr);
  // 57 input bytes become 76 characters plus a newline, 77 in all, so each group of 57 bytes ends
  // its line.
  const std::string line57(57, 'x');
  const std::string encoded57 = encode(line57);
  ASSERT_EQ(encoded57.size(), 77u);
  EXPECT_EQ(encoded57.back(), '\n');
  // 58 bytes give the 76-character line and its newline, then "eQ==" for the last byte, 81 in all,
  // with the padding at positions 79 and 80.
  const std::string encoded58 = encode(line57 + "y");
  ASSERT_EQ(encoded58.size(), 81u);
  EXPECT_EQ(encoded58[76], '\n');
  EXPECT_EQ(encoded58.substr(79), "==");
  // 1000 / 57 = 17 full lines each end in a newline; the 31 bytes left over get no newline.
  const std::string long1000 = encode(std::string(1000, 'z'));
  EXPECT_EQ(std::count(long1000.begin(), long1000.end(), '\n'), 1000 / 57);
}
