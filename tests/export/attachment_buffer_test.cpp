// Attachment data held in a record is copied only as far as the record holds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "export/WriterSupport.h"
#include "store/PstClass.h"

TEST(AttachmentBufferTest, RecordDataIsBoundByWhatTheRecordHolds) {
  PstClass store;
  writers::AttachmentBuffer buffer(store, 4096);
  ASSERT_TRUE(buffer.Allocate());
  AttachmentRecord attachment;
  attachment.data = static_cast<std::uint8_t*>(std::malloc(6));  // four bytes and the two zeros
  std::memcpy(attachment.data, "abcd\0\0", 6);
  attachment.dataLength = 4;
  attachment.dataSize = 3000;  // a size property that claims more than the data
  attachment.blockId = kAttachmentDataInRecord;
  EXPECT_EQ(buffer.Load(attachment, nullptr), 1);
  EXPECT_EQ(buffer.DataSize(attachment), 4u);
  EXPECT_EQ(std::memcmp(buffer.Data(), "abcd", 4), 0);
  EXPECT_EQ(buffer.Data()[4], 0);
  std::free(attachment.data);
  attachment.data = nullptr;
}

// A buffer lent again (the same memory, kept between lendings) reads as zeros
// wherever the last attachment wrote, so no attachment carries another's bytes.
TEST(AttachmentBufferTest, ALentBufferReadsAsZerosAgain) {
  PstClass store;
  const std::uint8_t* first = nullptr;
  for (int round = 0; round < 3; ++round) {
    writers::AttachmentBuffer buffer(store, writers::kAttachmentBufferSize);
    ASSERT_TRUE(buffer.Allocate());
    EXPECT_EQ(store.m_attachmentBuffer, buffer.Data());
    EXPECT_EQ(store.m_attachmentCapacity, writers::kAttachmentBufferSize);
    if (round == 0) first = buffer.Data();
    EXPECT_EQ(buffer.Data(), first) << "round " << round;  // one mapping, lent again
    auto* bytes = const_cast<std::uint8_t*>(buffer.Data());
    for (std::size_t at : {std::size_t{0}, std::size_t{4095}, std::size_t{5'000'000},
                           static_cast<std::size_t>(writers::kAttachmentBufferSize - 1)}) {
      EXPECT_EQ(bytes[at], 0) << "round " << round << " at " << at;
      bytes[at] = 0xA5;
    }
  }
  EXPECT_EQ(store.m_attachmentBuffer, nullptr);
  EXPECT_EQ(store.m_bCopyAttachmentData, 0);
}

// Nested lendings (an embedded item's writer inside its container's) get
// buffers of their own.
TEST(AttachmentBufferTest, NestedLendingsHoldSeparateBuffers) {
  PstClass store;
  writers::AttachmentBuffer outer(store, 4096);
  ASSERT_TRUE(outer.Allocate());
  std::memset(const_cast<std::uint8_t*>(outer.Data()), 0x11, 4096);
  {
    writers::AttachmentBuffer inner(store, 4096);
    ASSERT_TRUE(inner.Allocate());
    EXPECT_NE(inner.Data(), outer.Data());
    EXPECT_EQ(inner.Data()[0], 0);
  }
  EXPECT_EQ(outer.Data()[4095], 0x11);
}
