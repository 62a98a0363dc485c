// Hand-made message records for tests: malloc'd buffers in the forms records
// hold (UTF-16 and 8-bit texts with zeros behind, FILETIMEs), so that the
// store's release frees them, and records released on scope exit.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "store/MessageRecord.h"
#include "store/PstClass.h"
#include "tests/fixtures/MessageBuilder.h"

namespace testsupport {

// A malloc'd UTF-16LE copy with a zero character behind.
inline std::uint8_t* MallocUtf16(std::u16string_view text) {
  auto* p = static_cast<std::uint8_t*>(std::calloc(text.size() * 2 + 2, 1));
  for (std::size_t i = 0; i < text.size(); ++i) {
    p[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    p[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
  return p;
}

// A malloc'd copy of bytes with two zero bytes behind.
inline std::uint8_t* MallocBytes(const void* data, std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(std::calloc(size + 2, 1));
  if (size) std::memcpy(p, data, size);
  return p;
}
inline std::uint8_t* MallocBytes(std::string_view bytes) { return MallocBytes(bytes.data(), bytes.size()); }

// A malloc'd little-endian FILETIME.
inline std::uint8_t* MallocFileTime(std::uint64_t value) {
  auto* p = static_cast<std::uint8_t*>(std::calloc(8, 1));
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return p;
}

// A FILETIME of a UTC calendar time.
using fixtures::FileTimeUtc;

struct RecordDeleter {
  void operator()(MessageRecord* r) const { PstClass::FreeMessageRecord(r); }
};
using Record = std::unique_ptr<MessageRecord, RecordDeleter>;

inline Record NewRecord() { return Record(new MessageRecord()); }

// A record of the kind with an empty envelope.
inline Record NewMail(std::int32_t kind = itemkind::kMail) {
  Record r(new MessageRecord());
  r->kind = kind;
  r->envelope = new MessageEnvelope();
  return r;
}

// Appends to the end of the item's list (the list order is the part order).
inline AttachmentRecord& AppendAttachment(MessageRecord& item, AttachmentRecord* a) {
  AttachmentRecord** slot = &item.attachments;
  while (*slot) slot = &(*slot)->next;
  *slot = a;
  return *a;
}

}  // namespace testsupport
