// Bringing an ANSI store's attachment into the buffer a writer lends the store.
#pragma once

#include <cstdint>

#include "export/WriterSupport.h"

class PstClass;

namespace writers {

// Loads the attachment into `buffer` (allocated): the bytes the record holds
// as they were stored, or else its data blocks. Returns the store's result (1,
// or -1 when the data block is unknown) and in `count` the number of bytes in
// the buffer, never more than it holds.
// Exceptions of the reads pass through.
int LoadAnsiAttachment(PstClass& store, AttachmentBuffer& buffer, AttachmentRecord& attachment, void* target,
                       std::uint64_t& count);

}  // namespace writers
