#include "export/AnsiAttachmentData.h"

#include "store/PstClass.h"

namespace writers {

int LoadAnsiAttachment(PstClass& store, AttachmentBuffer& buffer, AttachmentRecord& attachment, void* target,
                       std::uint64_t& count) {
  count = 0;
  if (!store.m_attachmentBuffer || buffer.Capacity() == 0) return -1;
  // Data the record holds are the stored bytes, as in a Unicode store.
  const int result = buffer.Load(attachment, target);
  count = buffer.DataSize(attachment);
  return result;
}

}  // namespace writers
