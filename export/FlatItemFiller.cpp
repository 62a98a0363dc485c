// The flat item record of an item, for both store kinds: the record's texts
// (UTF-16 in Unicode stores, 8-bit in ANSI stores, converted through the ANSI
// code page), times as 64-bit values and binary values as hexadecimal text. A
// few values have one width in every store: those use FillNarrow or FillWide.
#include <cstring>

#include "export/FlatItemRecord.h"
#include "export/WriterSupport.h"
#include "platform/CodePage.h"
#include "store/Pst32Class.h"

namespace {

// A value taken as 8-bit text up to its first zero byte, in the ANSI code page.
void FillNarrow(CString& field, const std::uint8_t* bytes) {
  if (!bytes) return;
  const char* text = reinterpret_cast<const char*>(bytes);
  field = MultiByteToCString(GetAnsiCodePage(), text, std::strlen(text));
}

// A value held as terminated UTF-16 in every store.
void FillWide(CString& field, const std::uint8_t* text) {
  if (text) field = flatrecord::Utf16Text(text);
}

// A text of the record in the store's own width; an absent text leaves the field empty.
template <bool kEightBit>
void FillText(CString& field, const std::uint8_t* text) {
  if constexpr (kEightBit) {
    FillNarrow(field, text);
  } else {
    FillWide(field, text);
  }
}

template <class Length, class Size>
void FillHex(CString& field, Length& length, const std::uint8_t* bytes, Size count) {
  if (!bytes) return;
  field = flatrecord::HexText(bytes, count);
  length = static_cast<Length>(field.GetLength());
}

template <bool kEightBit>
void FillMail(FlatMailPart& m, const MessageEnvelope& e) {
  m.deliveryTime = flatrecord::FileTimeValue(e.deliveryTime);
  m.deferredDeliveryTime = flatrecord::FileTimeValue(e.deferredDeliveryTime);
  m.deferredSendTime = flatrecord::FileTimeValue(e.deferredSendTime);
  m.expiryTime = flatrecord::FileTimeValue(e.expiryTime);
  FillText<kEightBit>(m.internetAccountName, e.internetAccountName);
  m.alternateRecipientAllowed = e.alternateRecipientAllowed;
  FillText<kEightBit>(m.body, e.body);
  m.bodyLength = static_cast<decltype(m.bodyLength)>(m.body.GetLength());
  FillText<kEightBit>(m.displayCc, e.displayCc);
  FillText<kEightBit>(m.displayBcc, e.displayBcc);
  FillText<kEightBit>(m.mhsCommonName, e.mhsCommonName);
  m.internetCodePage = e.internetCodePage;
  m.conversionProhibited = e.conversionProhibited;
  m.deleteAfterSubmit = e.deleteAfterSubmit;
  m.deliveryReportRequested = e.deliveryReportRequested;
  FillText<kEightBit>(m.value6F04, e.value6F04);
  m.value6F04Length = static_cast<decltype(m.value6F04Length)>(m.value6F04.GetLength());
  FillText<kEightBit>(m.value6F02, e.value6F02);
  m.value6F02Length = static_cast<decltype(m.value6F02Length)>(m.value6F02.GetLength());
  m.messageFlags = e.messageFlags;
  FillText<kEightBit>(m.transportHeaders, e.transportHeaders);
  FillNarrow(m.html, e.html);
  m.htmlLength = static_cast<decltype(m.htmlLength)>(m.html.GetLength());
  m.hasImportance = e.hasImportance;
  m.importance = e.importance;
  FillText<kEightBit>(m.inReplyToId, e.inReplyToId);
  m.ccMe = e.ccMe;
  m.recipMe = e.recipMe;
  m.toMe = e.toMe;
  FillText<kEightBit>(m.internetMessageId, e.internetMessageId);
  m.originalSensitivity = e.originalSensitivity;
  FillNarrow(m.receivedBySearchKey, e.receivedBySearchKey);
  FillText<kEightBit>(m.rcvdRepresentingSearchKey, e.rcvdRepresentingSearchKey);
  FillNarrow(m.sentRepresentingSearchKey, e.sentRepresentingSearchKey);
  FillText<kEightBit>(m.sentRepresentingName, e.sentRepresentingName);
  FillNarrow(m.senderSearchKey, e.senderSearchKey);
  FillHex(m.senderEntryId, m.senderEntryIdLength, e.senderEntryId, e.senderEntryIdSize);
  FillHex(m.sentRepresentingEntryId, m.sentRepresentingEntryIdLength, e.sentRepresentingEntryId, e.sentRepresentingEntryIdSize);
  m.priority = e.priority;
  FillText<kEightBit>(m.conversationTopic, e.conversationTopic);
  m.readReceiptRequested = e.readReceiptRequested;
  FillText<kEightBit>(m.receivedByAddressType, e.receivedByAddressType);
  FillText<kEightBit>(m.rcvdRepresentingAddressType, e.rcvdRepresentingAddressType);
  FillText<kEightBit>(m.rcvdRepresentingEmailAddress, e.rcvdRepresentingEmailAddress);
  m.replyRequested = e.replyRequested;
  FillText<kEightBit>(m.replyRecipientNames, e.replyRecipientNames);
  FillText<kEightBit>(m.originalMessageId, e.originalMessageId);
  FillText<kEightBit>(m.receivedByName, e.receivedByName);
  FillHex(m.receivedByEntryId, m.receivedByEntryIdLength, e.receivedByEntryId, e.receivedByEntryIdSize);
  FillText<kEightBit>(m.rcvdRepresentingName, e.rcvdRepresentingName);
  FillHex(m.rcvdRepresentingEntryId, m.rcvdRepresentingEntryIdLength, e.rcvdRepresentingEntryId, e.rcvdRepresentingEntryIdSize);
  m.rtfSyncBodyCount = e.rtfSyncBodyCount;
  m.rtfSyncBodyCrc = e.rtfSyncBodyCrc;
  FillText<kEightBit>(m.rtfSyncBodyTag, e.rtfSyncBodyTag);
  m.rtfCompressed = e.rtfCompressed;
  FillText<kEightBit>(m.reportText, e.reportText);
  m.rtfInSync = e.rtfInSync;
  m.conversationIndexTracking = e.conversationIndexTracking;
  m.rtfSyncPrefixCount = e.rtfSyncPrefixCount;
  m.rtfSyncTrailingCount = e.rtfSyncTrailingCount;
  m.agingDontAgeMe = e.agingDontAgeMe;
  FillText<kEightBit>(m.sentRepresentingAddressType, e.sentRepresentingAddressType);
  FillText<kEightBit>(m.sentRepresentingEmailAddress, e.sentRepresentingEmailAddress);
  FillText<kEightBit>(m.senderAddressType, e.senderAddressType);
  FillText<kEightBit>(m.senderEmailAddress, e.senderEmailAddress);
  m.sensitivity = e.sensitivity;
  m.clientSubmitTime = flatrecord::FileTimeValue(e.clientSubmitTime);
  FillText<kEightBit>(m.displayTo, e.displayTo);
  FillText<kEightBit>(m.verbResponse, e.verbResponse);
  FillWide(m.votingOptions, e.votingOptions);
  m.flagStatus = e.flagStatus;
  FillText<kEightBit>(m.taskOwner, e.taskOwner);
  FillText<kEightBit>(m.taskAssigner, e.taskAssigner);
  m.taskStartDate = flatrecord::FileTimeValue(e.taskStartDate);
  m.taskDueDate = flatrecord::FileTimeValue(e.taskDueDate);
  m.taskDateCompleted = flatrecord::FileTimeValue(e.taskDateCompleted);
  FillText<kEightBit>(m.taskRole, e.taskRole);
  m.hasTaskStatus = e.hasTaskStatus;
  m.taskStatus = e.taskStatus;
  m.teamTask = e.teamTask;
  m.taskComplete = e.taskComplete;
  m.taskActualEffort = e.taskActualEffort;
  m.taskEstimatedEffort = e.taskEstimatedEffort;
  m.taskAcceptanceState = e.taskAcceptanceState;
  m.percentComplete = e.percentComplete;
  FillHex(m.taskGlobalId, m.taskGlobalIdLength, e.taskGlobalId, e.taskGlobalIdSize);
  m.taskOrdinal = e.taskOrdinal;
  m.taskOwnership = e.taskOwnership;
  m.noteColor = e.noteColor;
  m.noteWidth = e.noteWidth;
  m.noteHeight = e.noteHeight;
  m.noteX = e.noteX;
  m.noteY = e.noteY;
  FillText<kEightBit>(m.rssChannelLink, e.rssChannelLink);
  FillText<kEightBit>(m.rssItemLink, e.rssItemLink);
  m.rssItemHash = e.rssItemHash;
  FillText<kEightBit>(m.rssItemGuid, e.rssItemGuid);
  FillText<kEightBit>(m.rssChannel, e.rssChannel);
  FillText<kEightBit>(m.rssItemXml, e.rssItemXml);
  FillText<kEightBit>(m.rssSubscription, e.rssSubscription);
}

template <bool kEightBit>
void FillContact(FlatContactPart& f, const ContactPart& c) {
  FillText<kEightBit>(f.account, c.account);
  FillText<kEightBit>(f.email1Address, c.email1Address);
  FillText<kEightBit>(f.email1OriginalDisplayName, c.email1OriginalDisplayName);
  FillText<kEightBit>(f.email1AddressType, c.email1AddressType);
  FillText<kEightBit>(f.email2Address, c.email2Address);
  FillText<kEightBit>(f.email2OriginalDisplayName, c.email2OriginalDisplayName);
  FillText<kEightBit>(f.email2AddressType, c.email2AddressType);
  FillText<kEightBit>(f.email3Address, c.email3Address);
  FillText<kEightBit>(f.email3OriginalDisplayName, c.email3OriginalDisplayName);
  FillText<kEightBit>(f.email3AddressType, c.email3AddressType);
  FillText<kEightBit>(f.assistant, c.assistant);
  FillText<kEightBit>(f.assistantPhone, c.assistantPhone);
  FillText<kEightBit>(f.billing, c.billing);
  f.birthday = flatrecord::FileTimeValue(c.birthday);
  FillText<kEightBit>(f.workAddress, c.workAddress);
  FillText<kEightBit>(f.businessCity, c.businessCity);
  FillText<kEightBit>(f.businessCountry, c.businessCountry);
  FillText<kEightBit>(f.businessFax, c.businessFax);
  FillText<kEightBit>(f.businessHomePage, c.businessHomePage);
  FillText<kEightBit>(f.businessPhone, c.businessPhone);
  FillText<kEightBit>(f.businessPhone2, c.businessPhone2);
  FillText<kEightBit>(f.businessPostOfficeBox, c.businessPostOfficeBox);
  FillText<kEightBit>(f.businessPostalCode, c.businessPostalCode);
  FillText<kEightBit>(f.businessState, c.businessState);
  FillText<kEightBit>(f.businessStreet, c.businessStreet);
  FillText<kEightBit>(f.callbackPhone, c.callbackPhone);
  FillText<kEightBit>(f.carPhone, c.carPhone);
  FillText<kEightBit>(f.companyMainPhone, c.companyMainPhone);
  FillText<kEightBit>(f.companyName, c.companyName);
  FillText<kEightBit>(f.computerNetworkName, c.computerNetworkName);
  FillText<kEightBit>(f.customerId, c.customerId);
  FillText<kEightBit>(f.postalAddress, c.postalAddress);
  FillText<kEightBit>(f.department, c.department);
  FillText<kEightBit>(f.displayNamePrefix, c.displayNamePrefix);
  FillText<kEightBit>(f.givenName, c.givenName);
  FillText<kEightBit>(f.flagRequest, c.flagRequest);
  FillText<kEightBit>(f.freeBusyLocation, c.freeBusyLocation);
  FillText<kEightBit>(f.ftpSite, c.ftpSite);
  FillText<kEightBit>(f.fileAs, c.fileAs);
  f.fileAsId = c.fileAsId;
  f.hasPicture = c.hasPicture;
  f.gender = c.gender;
  FillText<kEightBit>(f.governmentIdNumber, c.governmentIdNumber);
  FillText<kEightBit>(f.hobbies, c.hobbies);
  FillText<kEightBit>(f.homeAddress, c.homeAddress);
  FillText<kEightBit>(f.homeCity, c.homeCity);
  FillText<kEightBit>(f.homeCountry, c.homeCountry);
  FillText<kEightBit>(f.homeFax, c.homeFax);
  FillText<kEightBit>(f.homePhone, c.homePhone);
  FillText<kEightBit>(f.homePhone2, c.homePhone2);
  FillText<kEightBit>(f.homePostOfficeBox, c.homePostOfficeBox);
  FillText<kEightBit>(f.homePostalCode, c.homePostalCode);
  FillText<kEightBit>(f.homeState, c.homeState);
  FillText<kEightBit>(f.homeStreet, c.homeStreet);
  FillText<kEightBit>(f.initials, c.initials);
  FillText<kEightBit>(f.isdnNumber, c.isdnNumber);
  FillText<kEightBit>(f.jobTitle, c.jobTitle);
  FillText<kEightBit>(f.keyword, c.keyword);
  FillText<kEightBit>(f.language, c.language);
  FillText<kEightBit>(f.location, c.location);
  f.mailPermission = c.mailPermission;
  FillText<kEightBit>(f.managerName, c.managerName);
  FillText<kEightBit>(f.middleName, c.middleName);
  FillText<kEightBit>(f.mileage, c.mileage);
  FillText<kEightBit>(f.mobilePhone, c.mobilePhone);
  FillText<kEightBit>(f.nickname, c.nickname);
  FillText<kEightBit>(f.officeLocation, c.officeLocation);
  FillText<kEightBit>(f.organizationalIdNumber, c.organizationalIdNumber);
  FillText<kEightBit>(f.otherAddress, c.otherAddress);
  FillText<kEightBit>(f.otherCity, c.otherCity);
  FillText<kEightBit>(f.otherCountry, c.otherCountry);
  FillText<kEightBit>(f.otherPhone, c.otherPhone);
  FillText<kEightBit>(f.otherPostOfficeBox, c.otherPostOfficeBox);
  FillText<kEightBit>(f.otherPostalCode, c.otherPostalCode);
  FillText<kEightBit>(f.otherState, c.otherState);
  FillText<kEightBit>(f.otherStreet, c.otherStreet);
  FillText<kEightBit>(f.pagerPhone, c.pagerPhone);
  FillText<kEightBit>(f.personalHomePage, c.personalHomePage);
  FillText<kEightBit>(f.preferredByName, c.preferredByName);
  FillText<kEightBit>(f.primaryFax, c.primaryFax);
  FillText<kEightBit>(f.primaryPhone, c.primaryPhone);
  FillText<kEightBit>(f.profession, c.profession);
  FillText<kEightBit>(f.radioPhone, c.radioPhone);
  f.sendRichInfo = c.sendRichInfo;
  FillText<kEightBit>(f.spouseName, c.spouseName);
  FillText<kEightBit>(f.generation, c.generation);
  FillText<kEightBit>(f.surname, c.surname);
  FillText<kEightBit>(f.telexNumber, c.telexNumber);
  FillText<kEightBit>(f.value8011, c.value8011);
  FillText<kEightBit>(f.ttyTddPhone, c.ttyTddPhone);
  FillText<kEightBit>(f.instantMessagingAddress, c.instantMessagingAddress);
  f.postalAddressId = c.postalAddressId;
  FillText<kEightBit>(f.referredBy, c.referredBy);
  FillText<kEightBit>(f.email1DisplayName, c.email1DisplayName);
  FillText<kEightBit>(f.email2DisplayName, c.email2DisplayName);
  FillText<kEightBit>(f.email3DisplayName, c.email3DisplayName);
  f.weddingAnniversary = flatrecord::FileTimeValue(c.weddingAnniversary);
  FillText<kEightBit>(f.childrensNames, c.childrensNames);
  FillText<kEightBit>(f.userField1, c.userField1);
  FillText<kEightBit>(f.userField2, c.userField2);
  FillText<kEightBit>(f.userField3, c.userField3);
  FillText<kEightBit>(f.userField4, c.userField4);
  FillText<kEightBit>(f.yomiFirstName, c.yomiFirstName);
  FillText<kEightBit>(f.yomiLastName, c.yomiLastName);
  FillText<kEightBit>(f.yomiCompanyName, c.yomiCompanyName);
  FillHex(f.email1EntryId, f.email1EntryIdLength, c.email1EntryId, c.email1EntryIdSize);
  FillHex(f.email2EntryId, f.email2EntryIdLength, c.email2EntryId, c.email2EntryIdSize);
  FillHex(f.email3EntryId, f.email3EntryIdLength, c.email3EntryId, c.email3EntryIdSize);
  FillText<kEightBit>(f.userCertificate, c.userCertificate);
  FillText<kEightBit>(f.htmlUrl, c.htmlUrl);
  f.distributionListChecksum = c.distributionListChecksum;
  FillText<kEightBit>(f.distributionListName, c.distributionListName);
}

template <bool kEightBit>
void FillJournal(FlatJournalPart& f, const JournalPart& j) {
  f.logEnd = flatrecord::FileTimeValue(j.logEnd);
  f.logStart = flatrecord::FileTimeValue(j.logStart);
  FillText<kEightBit>(f.logType, j.logType);
  f.logDuration = j.logDuration;
  f.logDocumentSaved = j.logDocumentSaved;
  f.logDocumentRouted = j.logDocumentRouted;
  f.logDocumentPrinted = j.logDocumentPrinted;
  f.logDocumentPosted = j.logDocumentPosted;
}

template <bool kEightBit>
void FillAppointment(FlatAppointmentPart& f, const AppointmentPart& a) {
  f.endTime = flatrecord::FileTimeValue(a.endTime);
  FillWide(f.startTimeZoneKey, a.startTimeZoneKey);
  FillWide(f.endTimeZoneKey, a.endTimeZoneKey);
  FillText<kEightBit>(f.location, a.location);
  f.reminderSet = a.reminderSet;
  f.reminderSignalTime = flatrecord::FileTimeValue(a.reminderSignalTime);
  f.reminderDelta = a.reminderDelta;
  FillText<kEightBit>(f.reminderFileParameter, a.reminderFileParameter);
  f.startTime = flatrecord::FileTimeValue(a.startTime);
  FillText<kEightBit>(f.timeZoneDescription, a.timeZoneDescription);
  f.hasBusyStatus = a.hasBusyStatus;
  f.busyStatus = a.busyStatus;
  f.appointmentColor = a.appointmentColor;
  f.allDay = a.allDay;
  FillText<kEightBit>(f.recurrencePattern, a.recurrencePattern);
  f.recurrenceType = a.recurrenceType;
  f.clipStart = flatrecord::FileTimeValue(a.clipStart);
  f.clipEnd = flatrecord::FileTimeValue(a.clipEnd);
  f.appointmentStateFlags = a.appointmentStateFlags;
  f.responseStatus = a.responseStatus;
  FillText<kEightBit>(f.meetingWorkspaceUrl, a.meetingWorkspaceUrl);
  FillText<kEightBit>(f.toAttendees, a.toAttendees);
  FillText<kEightBit>(f.allAttendees, a.allAttendees);
  f.conferencingCheck = a.conferencingCheck;
  f.conferencingType = a.conferencingType;
  FillText<kEightBit>(f.directory, a.directory);
  FillText<kEightBit>(f.organizerAlias, a.organizerAlias);
  f.autoStartCheck = a.autoStartCheck;
  FillText<kEightBit>(f.collaborateDoc, a.collaborateDoc);
  FillText<kEightBit>(f.netShowUrl, a.netShowUrl);
  f.allowExternalCheck = a.allowExternalCheck;
  FillText<kEightBit>(f.value8249, a.value8249);
  f.recurrenceFrequency = a.recurrenceFrequency;
  f.occurrenceCount = a.occurrenceCount;
  f.recurrenceInterval = a.recurrenceInterval;
  f.recurrenceEndType = a.recurrenceEndType;
  f.everyWeekday = a.everyWeekday;
  f.dayOfWeekMask = a.dayOfWeekMask;
  f.dayOrWeek = a.dayOrWeek;
  f.monthlyNth = a.monthlyNth;
  f.patternWord = a.patternWord;
  f.yearlyNth = a.yearlyNth;
}

template <bool kEightBit>
void FillFlatRecord(FlatItemRecord& flat, const MessageRecord* item) {
  if (item->appointment) FillAppointment<kEightBit>(flat.appointment, *item->appointment);
  if (item->contact) FillContact<kEightBit>(flat.contact, *item->contact);
  if (const MessageEnvelope* env = item->envelope) {
    FillMail<kEightBit>(flat.mail, *env);
    // Held as UTF-16 without a terminator: as many characters as half its byte length.
    if (env->conversationIndexText) {
      flat.mail.conversationIndexText = flatrecord::Utf16Text(env->conversationIndexText, env->conversationIndexTextSize / 2);
    }
    flat.mail.conversationIndexTextLength = static_cast<std::uint64_t>(flat.mail.conversationIndexText.GetLength());
    if (const SubjectRecord* subject = env->subject) {
      flat.mail.subject.firstValue = subject->firstByte;
      flat.mail.subject.secondValue = subject->secondByte;
      FillText<kEightBit>(flat.mail.subject.text, subject->text);
    }
  }
  if (item->journal) FillJournal<kEightBit>(flat.journal, *item->journal);

  flat.folderCounts = item->folderCounts;
  flat.attachments = item->attachments;
  flat.currentAttachment = item->currentAttachment;
  flat.storeFolderIds = item->storeFolderIds;
  flat.oneOffMembers = item->oneOffMembers;
  flat.multiValueStrings = item->multiValueStrings;
  flat.multiValueUnicodeStrings = item->multiValueUnicodeStrings;

  flat.kind = item->kind;
  if (item->entryIdText) flat.entryIdText = flatrecord::Utf16Text(item->entryIdText, item->entryIdTextSize / 2);
  flat.entryIdTextLength = static_cast<std::uint32_t>(flat.entryIdText.GetLength());
  FillText<kEightBit>(flat.messageClass, item->messageClass);
  FillText<kEightBit>(flat.comment, item->comment);
  flat.messageSize = item->messageSize;
  FillText<kEightBit>(flat.currentVersionName, item->currentVersionName);
  FillHex(flat.recordKey, flat.recordKeyLength, item->recordKey, item->recordKeySize);
  flat.responseRequested = item->responseRequested;
  flat.creationTime = flatrecord::FileTimeValue(item->creationTime);
  flat.lastModificationTime = flatrecord::FileTimeValue(item->lastModificationTime);
  FillText<kEightBit>(flat.companies, item->companies);
  FillText<kEightBit>(flat.contactLinkName, item->contactLinkName);
  flat.recurring = item->recurring;
  flat.recipientReassignmentProhibited = item->recipientReassignmentProhibited;
}

}  // namespace

int PstClass::FillItemRecord(MessageRecord* item) {
  try {
    ClearItemRecord();
    if (item && writers::HoldsAnsiTexts(*this)) FillFlatRecord<true>(m_flatItem, item);
    else if (item) FillFlatRecord<false>(m_flatItem, item);
    return 1;
  } catch (...) {
    return 0;
  }
}
