// Releasing a message record with everything it owns: each part frees the
// buffers of the fields store/ItemFields.h declares for it; and new buffers
// of the copy form.
#include "store/MessageRecord.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "store/PstClass.h"

SubjectRecord::~SubjectRecord() { std::free(text); }

MessageEnvelope::~MessageEnvelope() {
  ITEM_ENVELOPE_FIELDS(ITEM_RELEASE)
  delete subject;
}

StoreFolderIds::~StoreFolderIds() { ITEM_STORE_ID_FIELDS(ITEM_RELEASE) }

JournalPart::~JournalPart() { ITEM_JOURNAL_FIELDS(ITEM_RELEASE) }

AppointmentPart::~AppointmentPart() { ITEM_APPOINTMENT_FIELDS(ITEM_RELEASE) }

ContactPart::~ContactPart() { ITEM_CONTACT_FIELDS(ITEM_RELEASE) }

AttachmentRecord::~AttachmentRecord() { ITEM_ATTACHMENT_FIELDS(ITEM_RELEASE) }

MessageRecord::~MessageRecord() {
  delete envelope;
  delete folderCounts;
  delete storeFolderIds;
  delete contact;
  FreeAttachmentList(attachments);
  delete journal;
  delete appointment;
  ITEM_RECORD_FIELDS(ITEM_RELEASE)
  delete oneOffMembers;
  delete multiValueStrings;
  delete multiValueUnicodeStrings;
}

// A loop, not a chain of destructors: a long list must not run the stack out.
void FreeAttachmentList(AttachmentRecord* head) {
  while (head) {
    AttachmentRecord* next = head->next;
    delete head;
    head = next;
  }
}

int PstClass::FreeMessageRecord(MessageRecord* record) {
  delete record;
  return 1;
}

std::uint8_t* NewCopyBuffer(const std::uint8_t* bytes, std::uint64_t count) {
  if (!bytes) count = 0;
  const std::uint64_t zeros = 2 + (count & 1);
  if (count >= static_cast<std::uint64_t>(SIZE_MAX) - zeros) throw std::bad_alloc();
  auto* buffer = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(count + zeros), 1));
  if (!buffer) throw std::bad_alloc();
  if (count) std::memcpy(buffer, bytes, static_cast<std::size_t>(count));
  return buffer;
}
