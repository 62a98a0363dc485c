// The in-memory form of one item of the store and its attachments, as the
// property mapper fills it and the item writers, the flat record and the
// preview read it.
//
// Allocation: records and parts are created with `new` (value-initialised, so
// every field starts null or 0) and released with PstClass::FreeMessageRecord,
// which also releases every buffer a field holds. Buffers are C run-time blocks
// (malloc / free).
//
// Buffer forms (see each field):
//   copy  - the value's bytes as stored, then two zero bytes (8-bit text in ANSI
//           stores, UTF-16LE in Unicode stores, terminated either way)
//   time  - a copy of an 8-byte FILETIME (UTC); only values of at least 8 bytes
//   utf16 - UTF-16LE text with a terminating zero character, in every store
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"

// One member of a distribution list (or a recipient given as a one-off entry id).
struct OneOffEntry {
  CString displayName;
  CString addressType;
  CString emailAddress;
  CString label;  // the text the mapper passes: "Incoming Member"
};

// The subject (0x0037). When the value carries the prefix marker (the character
// 0x01 followed by the prefix-length character) the two are kept here and `text`
// starts after them.
struct SubjectRecord {
  std::uint32_t firstByte = 0;
  std::uint32_t secondByte = 0;
  std::uint8_t* text = nullptr;  // the subject, then two zero bytes
};

// The mail part; created by the first envelope property.
struct MessageEnvelope {
  std::uint8_t* deliveryTime = nullptr;           // time 0x0E06
  std::uint8_t* deferredDeliveryTime = nullptr;   // time 0x000F
  std::uint8_t* deferredSendTime = nullptr;       // time 0x3FEF
  std::uint8_t* expiryTime = nullptr;             // time 0x0015
  std::uint8_t* internetAccountName = nullptr;    // copy 0x8580
  std::int32_t alternateRecipientAllowed = 0;     // 0x0002: 1, or -1 when its first 16 bits are 0
  std::uint8_t* body = nullptr;                   // copy 0x1000
  std::uint64_t bodySize = 0;
  std::uint8_t* displayCc = nullptr;              // copy 0x0E03
  std::uint8_t* displayBcc = nullptr;             // copy 0x0E02
  std::uint8_t* mhsCommonName = nullptr;          // copy 0x3A0F
  std::uint8_t* conversationIndexText = nullptr;  // 0x0071 as "%02X" per byte, UTF-16, no terminator
  std::uint64_t conversationIndexTextSize = 0;
  std::int32_t internetCodePage = 0;              // 0x3FDE
  std::int32_t conversionProhibited = 0;          // flag 0x3A03
  std::int32_t deleteAfterSubmit = 0;             // flag 0x0E01
  std::int32_t deliveryReportRequested = 0;       // flag 0x0023
  std::uint8_t* value6F04 = nullptr;              // copy 0x6F04
  std::uint32_t value6F04Size = 0;
  std::uint8_t* value6F02 = nullptr;              // copy 0x6F02
  std::uint32_t value6F02Size = 0;
  std::int32_t messageFlags = 0;                  // 0x0E07
  std::uint8_t* transportHeaders = nullptr;       // copy 0x007D
  std::uint8_t* html = nullptr;                   // copy 0x1013
  std::uint64_t htmlSize = 0;
  std::uint8_t hasImportance = 0;
  std::int32_t importance = 0;                    // 0x0017
  std::uint8_t* inReplyToId = nullptr;            // copy 0x1042
  std::int32_t ccMe = 0;                          // flag 0x0058
  std::int32_t recipMe = 0;                       // flag 0x0059
  std::int32_t toMe = 0;                          // flag 0x0057
  std::uint8_t* internetMessageId = nullptr;      // copy 0x1035
  std::int32_t originalSensitivity = 0;           // 0x002E
  std::uint8_t* receivedBySearchKey = nullptr;    // copy 0x0051
  std::uint8_t* rcvdRepresentingSearchKey = nullptr;  // copy 0x0052
  std::uint8_t* sentRepresentingSearchKey = nullptr;  // copy 0x003B
  std::uint8_t* sentRepresentingName = nullptr;   // copy 0x0042
  std::uint8_t* senderSearchKey = nullptr;        // copy 0x0C1D
  std::uint8_t* senderEntryId = nullptr;          // copy 0x0C19
  std::uint64_t senderEntryIdSize = 0;
  std::uint8_t* sentRepresentingEntryId = nullptr;  // copy 0x0041
  std::uint64_t sentRepresentingEntryIdSize = 0;
  std::int32_t priority = 0;                      // 0x0026
  std::uint8_t* conversationTopic = nullptr;      // copy 0x0070
  std::int32_t readReceiptRequested = 0;          // flag 0x0029
  std::uint8_t* receivedByAddressType = nullptr;  // copy 0x0075
  std::uint8_t* receivedByEmailAddress = nullptr; // copy 0x0076
  std::uint8_t* rcvdRepresentingAddressType = nullptr;   // copy 0x0077
  std::uint8_t* rcvdRepresentingEmailAddress = nullptr;  // copy 0x0078
  std::int32_t replyRequested = 0;                // flag 0x0C17
  std::uint8_t* replyRecipientNames = nullptr;    // copy 0x0050
  std::uint8_t* originalMessageId = nullptr;      // copy 0x1046
  std::uint8_t* receivedByName = nullptr;         // copy 0x0040
  std::uint8_t* receivedByEntryId = nullptr;      // copy 0x003F
  std::uint32_t receivedByEntryIdSize = 0;
  std::uint8_t* rcvdRepresentingName = nullptr;   // copy 0x0044
  std::uint8_t* rcvdRepresentingEntryId = nullptr;  // copy 0x0043
  std::uint32_t rcvdRepresentingEntryIdSize = 0;
  std::int32_t rtfSyncBodyCount = 0;              // 0x1007
  std::int32_t rtfSyncBodyCrc = 0;                // 0x1006
  std::uint8_t* rtfSyncBodyTag = nullptr;         // copy 0x1008
  std::uint8_t* rtfCompressed = nullptr;          // copy 0x1009
  std::uint64_t rtfCompressedSize = 0;            // byte size of rtfCompressed (for DecompressRtf)
  std::uint8_t* reportText = nullptr;             // copy 0x1001
  std::int32_t rtfInSync = 0;                     // flag 0x0E1F
  std::int32_t conversationIndexTracking = 0;     // flag 0x3016
  std::int32_t rtfSyncPrefixCount = 0;            // 0x1010
  std::int32_t rtfSyncTrailingCount = 0;          // 0x1011
  std::int32_t agingDontAgeMe = 0;                // flag 0x850E
  std::uint8_t* sentRepresentingAddressType = nullptr;   // copy 0x0064
  std::uint8_t* sentRepresentingEmailAddress = nullptr;  // copy 0x0065
  std::uint8_t* senderAddressType = nullptr;      // copy 0x0C1E
  std::uint8_t* senderEmailAddress = nullptr;     // copy 0x0C1F
  std::int32_t sensitivity = 0;                   // 0x0036
  std::uint8_t* clientSubmitTime = nullptr;       // time 0x0039
  std::uint8_t* reservedText = nullptr;           // nothing fills it
  std::uint8_t* displayTo = nullptr;              // copy 0x0E04
  SubjectRecord* subject = nullptr;               // 0x0037; null for an empty subject
  std::uint8_t* verbResponse = nullptr;           // copy 0x8524
  std::uint8_t* votingOptions = nullptr;          // utf16 from the verb stream 0x8520
  std::int32_t flagStatus = 0;                    // 0x1090
  std::uint8_t* taskOwner = nullptr;              // copy 0x811F; while empty 0x821A
  std::uint8_t* taskAssigner = nullptr;           // copy 0x8121; while empty 0x8219
  std::uint8_t* taskStartDate = nullptr;          // time 0x8104; while empty 0x81E4
  std::uint8_t* taskDueDate = nullptr;            // time 0x8105; while empty 0x81E3
  std::uint8_t* taskDateCompleted = nullptr;      // time 0x810F; while empty 0x81E2
  std::uint8_t* taskRole = nullptr;               // copy 0x8127, 0x820E (named list empty)
  std::uint8_t hasTaskStatus = 0;
  std::int32_t taskStatus = 0;                    // 0x8101, 0x81E8
  std::int32_t teamTask = 0;                      // 0x8103, 0x821C
  std::int32_t taskComplete = 0;                  // 0x811C, 0x81E5
  std::int32_t taskActualEffort = 0;              // 0x8110, 0x81FF
  std::int32_t taskEstimatedEffort = 0;           // 0x8111, 0x8200
  std::int32_t taskAcceptanceState = 0;           // 0x812A, 0x8209 (named list empty)
  double percentComplete = 0.0;                   // 0x8102, 0x81F6
  std::uint8_t* taskGlobalId = nullptr;           // copy 0x8519
  std::uint64_t taskGlobalIdSize = 0;
  std::int32_t taskOrdinal = 0;                   // 0x8123, 0x81EB
  std::int32_t taskOwnership = 0;                 // 0x8129
  std::int32_t noteColor = 0;                     // 0x8B00
  std::int32_t noteWidth = 0;                     // 0x8B02
  std::int32_t noteHeight = 0;                    // 0x8B03
  std::int32_t noteX = 0;                         // 0x8B04
  std::int32_t noteY = 0;                         // 0x8B05
  std::uint8_t* rssChannelLink = nullptr;         // copy 0x8900
  std::uint8_t* rssItemLink = nullptr;            // copy 0x8901
  std::int32_t rssItemHash = 0;                   // 0x8902
  std::uint8_t* rssItemGuid = nullptr;            // copy 0x8903
  std::uint8_t* rssChannel = nullptr;             // copy 0x8904
  std::uint8_t* rssItemXml = nullptr;             // copy 0x8905
  std::uint8_t* rssSubscription = nullptr;        // copy 0x8906
};

struct FolderCounts {
  std::int32_t contentCount = 0;            // 0x3602
  std::int32_t unreadCount = 0;             // 0x3603
  std::int32_t associatedContentCount = 0;  // 0x3617
  std::uint8_t hasSubfolders = 0;           // 0x360A
};

// Properties of the message-store object.
struct StoreFolderIds {
  std::uint8_t* wastebasketEntryId = nullptr;  // copy 0x35E3
  std::uint8_t* finderEntryId = nullptr;       // copy 0x35E7
  std::uint8_t* ipmSubtreeEntryId = nullptr;   // copy 0x35E0
  std::uint8_t* value7C07 = nullptr;           // the first 24 bytes of 0x7C07, no terminator
  std::int32_t validFolderMask = 0;            // 0x35DF
  std::int32_t value67FF = 0;                  // 0x67FF
};

struct JournalPart {
  std::uint8_t* logEnd = nullptr;    // time 0x8708; while empty 0x82B6
  std::uint8_t* logStart = nullptr;  // time 0x8706; while empty 0x82B7
  std::uint8_t* logType = nullptr;   // copy 0x8700, 0x8712; while empty 0x831A
  std::int32_t logDuration = 0;      // 0x8707, 0x8344
  std::int32_t logDocumentSaved = 0;    // flag 0x870F
  std::int32_t logDocumentRouted = 0;   // flag 0x8710
  std::int32_t logDocumentPrinted = 0;  // flag 0x870E
  std::int32_t logDocumentPosted = 0;   // flag 0x8711
};

// Recurrence end types.
constexpr std::uint32_t kRecurrenceEndsAfterCount = 0x2022;
constexpr std::uint32_t kRecurrenceNeverEnds = 0x2023;

struct AppointmentPart {
  std::uint8_t* endTime = nullptr;            // time 0x820E (named list not empty); while empty 0x810B
  std::uint8_t* startTimeZoneKey = nullptr;   // utf16 from 0x825E, 0x8243 (named list empty)
  std::uint8_t* endTimeZoneKey = nullptr;     // utf16 from 0x825F, 0x82BB
  std::uint8_t* location = nullptr;           // copy 0x8208; while empty 0x8074
  std::int32_t reminderSet = 0;               // flag 0x8503, 0x8001
  std::uint8_t* reminderSignalTime = nullptr; // time 0x8560
  std::int32_t reminderDelta = 0;             // 0x8501, 0x8076
  std::uint8_t* reminderFileParameter = nullptr;  // copy 0x851F
  std::uint8_t* startTime = nullptr;          // time 0x820D; while empty 0x810A
  std::uint8_t* timeZoneDescription = nullptr;  // copy 0x8234; while empty 0x82CC
  std::uint8_t hasBusyStatus = 0;
  std::int32_t busyStatus = 0;                // 0x8205, 0x810C
  std::int32_t appointmentColor = 0;          // 0x8214, 0x81FD
  std::int32_t allDay = 0;                    // flag 0x8215, 0x81E1
  std::uint8_t* recurrencePattern = nullptr;  // copy 0x8232; while empty 0x82CA
  std::int32_t recurrenceType = 0;            // 0x8231, 0x81F2
  std::uint8_t* clipStart = nullptr;          // time 0x8235; while empty 0x81F3
  std::uint8_t* clipEnd = nullptr;            // time 0x8236; while empty 0x81F4
  std::int32_t appointmentStateFlags = 0;     // 0x8217
  std::int32_t responseStatus = 0;            // 0x8218
  std::uint8_t* meetingWorkspaceUrl = nullptr;  // copy 0x8209 (named list not empty)
  std::uint8_t* toAttendees = nullptr;        // copy 0x823B
  std::uint8_t* allAttendees = nullptr;       // copy 0x8238
  std::int32_t conferencingCheck = 0;         // flag 0x8240
  std::int32_t conferencingType = 0;          // 0x8241
  std::uint8_t* directory = nullptr;          // copy 0x8242
  std::uint8_t* organizerAlias = nullptr;     // copy 0x8243 (named list not empty)
  std::int32_t autoStartCheck = 0;            // flag 0x8244
  std::uint8_t* collaborateDoc = nullptr;     // copy 0x8247
  std::uint8_t* netShowUrl = nullptr;         // copy 0x8248
  std::int32_t allowExternalCheck = 0;        // flag 0x8246
  std::uint8_t* value8249 = nullptr;          // copy 0x8249
  // From the recurrence blob (0x8216, 0x8078):
  std::int16_t recurrenceFrequency = 0;       // 10 daily, 11 weekly, 12 monthly, 13 yearly
  std::uint16_t reservedWord = 0;
  std::uint32_t occurrenceCount = 0;
  std::uint32_t recurrenceInterval = 0;
  std::uint32_t recurrenceEndType = 0;        // ...EndsAfterCount (also for an end by date), ...NeverEnds, or 0
  std::uint8_t everyWeekday = 0;
  std::uint8_t dayOfWeekMask = 0;
  std::uint8_t dayOrWeek = 0;
  std::uint8_t monthlyNth = 0;
  std::uint16_t patternWord = 0;
  std::uint8_t yearlyNth = 0;
};

struct ContactPart {
  std::uint8_t* reservedText = nullptr;
  std::uint8_t* account = nullptr;                    // 0x3A00
  std::uint8_t* email1Address = nullptr;              // 0x3003, 0x8028, 0x8049, 0x8083
  std::uint8_t* email1OriginalDisplayName = nullptr;  // 0x8084; while empty 0x8019
  std::uint8_t* email1AddressType = nullptr;          // 0x3002, 0x8082; while empty 0x8018
  std::uint8_t* email2Address = nullptr;              // 0x8027, 0x8093
  std::uint8_t* email2OriginalDisplayName = nullptr;  // 0x8094
  std::uint8_t* email2AddressType = nullptr;          // 0x8092
  std::uint8_t* email3Address = nullptr;              // 0x8026, 0x80A3
  std::uint8_t* email3OriginalDisplayName = nullptr;  // 0x80A4
  std::uint8_t* email3AddressType = nullptr;          // 0x80A2
  std::uint8_t* assistant = nullptr;                  // 0x3A30
  std::uint8_t* assistantPhone = nullptr;             // 0x3A2E
  std::uint8_t* billing = nullptr;                    // 0x8535
  std::uint8_t* birthday = nullptr;                   // time 0x3A42
  std::uint8_t* workAddress = nullptr;                // 0x801B
  std::uint8_t* businessCity = nullptr;               // 0x3A27
  std::uint8_t* businessCountry = nullptr;            // 0x3A26
  std::uint8_t* businessFax = nullptr;                // 0x3A24
  std::uint8_t* businessHomePage = nullptr;           // 0x3A51
  std::uint8_t* businessPhone = nullptr;              // 0x3A08
  std::uint8_t* businessPhone2 = nullptr;             // 0x3A1B
  std::uint8_t* businessPostOfficeBox = nullptr;      // 0x3A2B
  std::uint8_t* businessPostalCode = nullptr;         // 0x3A2A
  std::uint8_t* businessState = nullptr;              // 0x3A28
  std::uint8_t* businessStreet = nullptr;             // 0x3A29
  std::uint8_t* callbackPhone = nullptr;              // 0x3A02
  std::uint8_t* carPhone = nullptr;                   // 0x3A1E
  std::uint8_t* companyMainPhone = nullptr;           // 0x3A57
  std::uint8_t* companyName = nullptr;                // 0x3A16
  std::uint8_t* computerNetworkName = nullptr;        // 0x3A49
  std::uint8_t* customerId = nullptr;                 // 0x3A4A
  std::uint8_t* postalAddress = nullptr;              // 0x3A15
  std::uint8_t* department = nullptr;                 // 0x3A18
  std::uint8_t* displayNamePrefix = nullptr;          // 0x3A45
  std::uint8_t* givenName = nullptr;                  // 0x3A06
  std::uint8_t* flagRequest = nullptr;                // 0x8530
  std::uint8_t* freeBusyLocation = nullptr;           // 0x806A, 0x80D8
  std::uint8_t* reservedText2 = nullptr;
  std::uint8_t* ftpSite = nullptr;                    // 0x3A4C
  std::uint8_t* fileAs = nullptr;                     // 0x8005
  std::int32_t fileAsId = 0;                          // 0x8006
  std::int32_t hasPicture = 0;                        // 0x8015
  std::uint32_t gender = 0;                           // 0x3A4D, first 16 bits
  std::uint8_t* governmentIdNumber = nullptr;         // 0x3A07
  std::uint8_t* hobbies = nullptr;                    // 0x3A43
  std::uint8_t* homeAddress = nullptr;                // 0x801A
  std::uint8_t* homeCity = nullptr;                   // 0x3A59
  std::uint8_t* homeCountry = nullptr;                // 0x3A5A
  std::uint8_t* homeFax = nullptr;                    // 0x3A25
  std::uint8_t* homePhone = nullptr;                  // 0x3A09
  std::uint8_t* homePhone2 = nullptr;                 // 0x3A2F
  std::uint8_t* homePostOfficeBox = nullptr;          // 0x3A5E
  std::uint8_t* homePostalCode = nullptr;             // 0x3A5B
  std::uint8_t* homeState = nullptr;                  // 0x3A5C
  std::uint8_t* homeStreet = nullptr;                 // 0x3A5D
  std::uint8_t* initials = nullptr;                   // 0x3A0A
  std::uint8_t* isdnNumber = nullptr;                 // 0x3A2D
  std::uint8_t* jobTitle = nullptr;                   // 0x3A17
  std::uint8_t* keyword = nullptr;                    // 0x3A0B
  std::uint8_t* language = nullptr;                   // 0x3A0C
  std::uint8_t* location = nullptr;                   // 0x3A0D
  std::int32_t mailPermission = 0;                    // flag 0x3A0E
  std::uint8_t* managerName = nullptr;                // 0x3A4E
  std::uint8_t* middleName = nullptr;                 // 0x3A44
  std::uint8_t* mileage = nullptr;                    // 0x8534
  std::uint8_t* mobilePhone = nullptr;                // 0x3A1C
  std::uint8_t* nickname = nullptr;                   // 0x3A4F
  std::uint8_t* officeLocation = nullptr;             // 0x3A19
  std::uint8_t* organizationalIdNumber = nullptr;     // 0x3A10
  std::uint8_t* otherAddress = nullptr;               // 0x801C
  std::uint8_t* otherCity = nullptr;                  // 0x3A5F
  std::uint8_t* otherCountry = nullptr;               // 0x3A60
  std::uint8_t* otherPhone = nullptr;                 // 0x3A1F
  std::uint8_t* otherPostOfficeBox = nullptr;         // 0x3A64
  std::uint8_t* otherPostalCode = nullptr;            // 0x3A61
  std::uint8_t* otherState = nullptr;                 // 0x3A62
  std::uint8_t* otherStreet = nullptr;                // 0x3A63
  std::uint8_t* pagerPhone = nullptr;                 // 0x3A21
  std::uint8_t* personalHomePage = nullptr;           // 0x3A50
  std::uint8_t* preferredByName = nullptr;            // 0x3A47
  std::uint8_t* primaryFax = nullptr;                 // 0x3A23
  std::uint8_t* primaryPhone = nullptr;               // 0x3A1A
  std::uint8_t* profession = nullptr;                 // 0x3A46
  std::uint8_t* radioPhone = nullptr;                 // 0x3A1D
  std::int32_t sendRichInfo = 0;                      // flag 0x3A40
  std::uint8_t* spouseName = nullptr;                 // 0x3A48
  std::uint8_t* generation = nullptr;                 // 0x3A05
  std::uint8_t* surname = nullptr;                    // 0x3A11
  std::uint8_t* telexNumber = nullptr;                // 0x3A2C
  std::uint8_t* value8011 = nullptr;                  // 0x8011
  std::uint8_t* ttyTddPhone = nullptr;                // 0x3A4B
  std::uint8_t* instantMessagingAddress = nullptr;    // 0x802A, 0x8062; while empty 0x8293
  std::int32_t postalAddressId = 0;                   // 0x8022
  std::uint8_t* referredBy = nullptr;                 // 0x800E
  std::uint8_t* email1DisplayName = nullptr;          // 0x8080
  std::uint8_t* email2DisplayName = nullptr;          // 0x8090
  std::uint8_t* email3DisplayName = nullptr;          // 0x80A0
  std::uint8_t* weddingAnniversary = nullptr;         // time 0x3A41
  std::uint8_t* childrensNames = nullptr;             // 0x3A58 from byte 8 on, two zero bytes
  std::uint8_t* userField1 = nullptr;                 // 0x804F
  std::uint8_t* userField2 = nullptr;                 // 0x8050
  std::uint8_t* userField3 = nullptr;                 // 0x8051
  std::uint8_t* userField4 = nullptr;                 // 0x8052
  std::uint8_t* yomiFirstName = nullptr;              // 0x802C
  std::uint8_t* yomiLastName = nullptr;               // 0x802D
  std::uint8_t* yomiCompanyName = nullptr;            // 0x802E
  std::uint8_t* email1EntryId = nullptr;              // 0x8081
  std::uint64_t email1EntryIdSize = 0;
  std::uint8_t* email2EntryId = nullptr;              // 0x8091
  std::uint64_t email2EntryIdSize = 0;
  std::uint8_t* email3EntryId = nullptr;              // 0x80A1
  std::uint64_t email3EntryIdSize = 0;
  std::uint8_t* userCertificate = nullptr;            // 0x3A22
  std::uint8_t* htmlUrl = nullptr;                    // 0x802B
  std::int32_t distributionListChecksum = 0;          // 0x804C
  std::uint8_t* distributionListName = nullptr;       // 0x8053
};

// Attach method of an item embedded in an attachment.
constexpr std::int32_t kAttachEmbeddedMessage = 5;

// Block id that marks attachment data already held in `data`.
constexpr std::uint64_t kAttachmentDataInRecord = ~std::uint64_t{0};

// One attachment; the records form a list through `next`.
struct AttachmentRecord {
  std::uint8_t* fileName = nullptr;      // utf16 0x3704
  std::uint8_t* longFileName = nullptr;  // utf16 0x3707; while empty 0x3001
  std::uint8_t* mimeTag = nullptr;       // utf16 0x370E
  std::uint8_t hidden = 0;               // 0x7FFE
  std::uint8_t* contentId = nullptr;     // utf16 0x3712
  std::uint8_t* data = nullptr;          // 0x3701: the bytes, then two zero bytes
  std::uint64_t dataSize = 0;            // 0x3701, 0x0E20
  // Bytes actually held in `data`: 0x0E20 may claim more than a damaged 0x3701 holds.
  std::uint64_t dataLength = 0;
  std::uint32_t subnodeId = 0;           // 0x67F2, or the subnode of a 0x3701 held in one
  std::uint64_t blockId = 0;             // the data's block (set by the message reader)
  std::int32_t attachMethod = 0;         // 0x3705; 5 an embedded message
  std::int32_t renderingPosition = 0;    // 0x370B
  std::int32_t mimeSequence = 0;         // 0x3710
  std::uint8_t* pathName = nullptr;      // utf16 0x3708
  AttachmentRecord* next = nullptr;
};

// Releases a list of attachment records with their buffers.
void FreeAttachmentList(AttachmentRecord* head);

// Item-kind codes of MessageRecord::kind.
namespace itemkind {
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kMail = 1;
constexpr std::int32_t kAppointment = 8;
constexpr std::int32_t kContact = 9;
constexpr std::int32_t kJournal = 10;
constexpr std::int32_t kStickyNote = 11;
constexpr std::int32_t kTask = 12;
constexpr std::int32_t kOther = 13;
constexpr std::int32_t kReport = 14;
}  // namespace itemkind

struct MessageRecord {
  MessageEnvelope* envelope = nullptr;
  FolderCounts* folderCounts = nullptr;
  ContactPart* contact = nullptr;
  AttachmentRecord* attachments = nullptr;        // head of the list
  AttachmentRecord* currentAttachment = nullptr;  // the record the next attachment property fills
  StoreFolderIds* storeFolderIds = nullptr;
  JournalPart* journal = nullptr;
  AppointmentPart* appointment = nullptr;
  std::int32_t kind = itemkind::kNone;
  std::uint8_t* entryIdText = nullptr;  // "%02X" per entry-id byte, UTF-16, no terminator
  std::uint32_t entryIdTextSize = 0;    // bytes
  std::uint8_t* messageClass = nullptr;   // copy 0x001A (first), 0x3613
  std::uint8_t* reservedText = nullptr;
  std::uint8_t* comment = nullptr;        // copy 0x3004
  std::int32_t messageSize = 0;           // 0x0E08
  std::uint8_t* currentVersionName = nullptr;  // copy 0x8554
  std::uint8_t* recordKey = nullptr;      // copy 0x0FF9; 16 bytes of 0x65E3
  std::uint64_t recordKeySize = 0;
  std::int32_t responseRequested = 0;     // flag 0x0063
  std::uint8_t* creationTime = nullptr;   // time 0x3007
  std::uint8_t* lastModificationTime = nullptr;  // time 0x3008
  std::uint8_t* companies = nullptr;      // 0x8539 from byte 8 on, two zero bytes
  std::uint8_t* contactLinkName = nullptr;  // copy 0x8586
  std::int32_t recurring = 0;             // 0x8223, 0x8002
  // The record's own lists (released with the record).
  std::vector<OneOffEntry>* oneOffMembers = nullptr;        // 0x8054, 0x806E, 0x815A
  std::vector<CString>* multiValueStrings = nullptr;        // 0x800F, 0x807F, 0x81C8
  std::vector<CString>* multiValueUnicodeStrings = nullptr; // 0x853A
  std::int32_t recipientReassignmentProhibited = 0;  // flag 0x002B
  std::uint64_t subnodeBlockId = 0;  // the item's subnode block, for the items embedded in it
};
