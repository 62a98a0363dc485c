// The item field tables: every property of the contact, appointment, journal,
// mail and item-level field tables gets a value of its own, and each must land
// in the record field the table names and, through the flat-record filler, in
// the flat field that mirrors it. Both store kinds, with and without a
// named-property list (three ids change their meaning with it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "store/FlatItemRecord.h"
#include "platform/CodePage.h"
#include "store/ItemFields.h"
#include "tests/store/MessageTestSupport.h"

namespace {

using msgtest::Bytes;
using msgtest::Record;
using msgtest::RowList;

// How a row's test value is written into the property rows and how its record and flat fields are
// read back. AddValue, Expected, ExpectedFlat, Shown and ShownFlat each switch on it, so a new
// enumerator needs a case in all five.
enum class Form {
  Text,   // copy of a text of the store's width; the flat field holds the text
  Narrow, // copy of a value that the flat record reads as 8-bit text in every store
  Hex,    // copy of a binary value; the flat field holds it as hexadecimal text
  Time,   // 8-byte FILETIME; the flat field holds the number
  I32,    // first four bytes
  Flag,   // 1 for a nonzero value
  Low16,  // the value's first 16 bits
  Blob,   // copy of a binary value; the flat field refers to the record's copy
};

// Which state of the store's named-property list a row belongs to.
enum class Named { Any, Empty, Listed };

using RecordField = const void* (*)(const MessageRecord&);
using FlatField = const void* (*)(const FlatItemRecord&);

// One field of one table together with every property id that feeds it, and the accessors that
// find that field in a mapped record and in the flat copy.
struct FieldRow {
  // Also the key that the declaration test matches against store/ItemFields.h. Two rows may share
  // a name when they differ in `named`, as taskRole does.
  const char* name;
  // Chooses the property type that AddValue writes and how both fields are turned into text for
  // comparison.
  Form form;
  std::vector<std::uint32_t> ids;         // each fills the field; the last one mapped wins
  std::vector<std::uint32_t> whileEmpty;  // fill the field only while it is empty
  // Returns the address of the field inside its part, or nullptr when that part was not created
  // for the record.
  RecordField record;
  // Returns the address of the mirrored field in the flat record.
  FlatField flat;
  // Any rows run in all four parameter sets. Empty and Listed rows run only in the store state
  // they name, so an id whose meaning changes with the list is tried once per state.
  Named named = Named::Any;
  // With this set, ExpectedFlat expects an empty flat field, while the record field is still
  // expected to hold the value.
  bool flatLeftEmpty = false;  // the flat filler leaves this field empty
};

// Expands to the two accessor arguments of a FieldRow at once, so each row names its member only
// once. The record side returns nullptr when the record has no envelope, and Shown reports that
// case as "(no part)". The flat side always returns an address because its parts are members, not
// pointers.
#define ENV(f)                                                                                  \
  [](const MessageRecord& r) -> const void* { return r.envelope ? &r.envelope->f : nullptr; }, \
      [](const FlatItemRecord& x) -> const void* { return &x.mail.f; }
// Same pair as ENV, aimed at the contact part of the record and the contact part of the flat
// record.
#define CON(f)                                                                                \
  [](const MessageRecord& r) -> const void* { return r.contact ? &r.contact->f : nullptr; }, \
      [](const FlatItemRecord& x) -> const void* { return &x.contact.f; }
// Same pair as ENV, aimed at the appointment part on both sides.
#define APT(f)                                                                                        \
  [](const MessageRecord& r) -> const void* { return r.appointment ? &r.appointment->f : nullptr; }, \
      [](const FlatItemRecord& x) -> const void* { return &x.appointment.f; }
// Same pair as ENV, aimed at the journal part on both sides.
#define JRN(f)                                                                                \
  [](const MessageRecord& r) -> const void* { return r.journal ? &r.journal->f : nullptr; }, \
      [](const FlatItemRecord& x) -> const void* { return &x.journal.f; }
// Fields stored directly on MessageRecord and FlatItemRecord. No part can be missing, so neither
// accessor returns nullptr.
#define ITEM(f) \
  [](const MessageRecord& r) -> const void* { return &r.f; }, [](const FlatItemRecord& x) -> const void* { return &x.f; }

using F = Form;

// MessageEnvelope.
const std::vector<FieldRow> kMailFields = {
    {"deliveryTime", F::Time, {0x0E06}, {}, ENV(deliveryTime)},
    {"deferredDeliveryTime", F::Time, {0x000F}, {}, ENV(deferredDeliveryTime)},
    {"deferredSendTime", F::Time, {0x3FEF}, {}, ENV(deferredSendTime)},
    {"expiryTime", F::Time, {0x0015}, {}, ENV(expiryTime)},
    {"internetAccountName", F::Text, {0x8580}, {}, ENV(internetAccountName)},
    {"body", F::Text, {0x1000}, {}, ENV(body)},
    {"displayCc", F::Text, {0x0E03}, {}, ENV(displayCc)},
    {"displayBcc", F::Text, {0x0E02}, {}, ENV(displayBcc)},
    {"mhsCommonName", F::Text, {0x3A0F}, {}, ENV(mhsCommonName)},
    {"internetCodePage", F::I32, {0x3FDE}, {}, ENV(internetCodePage)},
    {"conversionProhibited", F::Flag, {0x3A03}, {}, ENV(conversionProhibited)},
    {"deleteAfterSubmit", F::Flag, {0x0E01}, {}, ENV(deleteAfterSubmit)},
    {"deliveryReportRequested", F::Flag, {0x0023}, {}, ENV(deliveryReportRequested)},
    {"value6F04", F::Text, {0x6F04}, {}, ENV(value6F04)},
    {"value6F02", F::Text, {0x6F02}, {}, ENV(value6F02)},
    {"messageFlags", F::I32, {0x0E07}, {}, ENV(messageFlags)},
    {"transportHeaders", F::Text, {0x007D}, {}, ENV(transportHeaders)},
    {"html", F::Narrow, {0x1013}, {}, ENV(html)},
    {"importance", F::I32, {0x0017}, {}, ENV(importance)},
    {"inReplyToId", F::Text, {0x1042}, {}, ENV(inReplyToId)},
    {"ccMe", F::Flag, {0x0058}, {}, ENV(ccMe)},
    {"recipMe", F::Flag, {0x0059}, {}, ENV(recipMe)},
    {"toMe", F::Flag, {0x0057}, {}, ENV(toMe)},
    {"internetMessageId", F::Text, {0x1035}, {}, ENV(internetMessageId)},
    {"originalSensitivity", F::I32, {0x002E}, {}, ENV(originalSensitivity)},
    {"receivedBySearchKey", F::Narrow, {0x0051}, {}, ENV(receivedBySearchKey)},
    {"rcvdRepresentingSearchKey", F::Text, {0x0052}, {}, ENV(rcvdRepresentingSearchKey)},
    {"sentRepresentingSearchKey", F::Narrow, {0x003B}, {}, ENV(sentRepresentingSearchKey)},
    {"sentRepresentingName", F::Text, {0x0042}, {}, ENV(sentRepresentingName)},
    {"senderSearchKey", F::Narrow, {0x0C1D}, {}, ENV(senderSearchKey)},
    {"senderEntryId", F::Hex, {0x0C19}, {}, ENV(senderEntryId)},
    {"sentRepresentingEntryId", F::Hex, {0x0041}, {}, ENV(sentRepresentingEntryId)},
    {"priority", F::I32, {0x0026}, {}, ENV(priority)},
    {"conversationTopic", F::Text, {0x0070}, {}, ENV(conversationTopic)},
    {"readReceiptRequested", F::Flag, {0x0029}, {}, ENV(readReceiptRequested)},
    {"receivedByAddressType", F::Text, {0x0075}, {}, ENV(receivedByAddressType)},
    {"receivedByEmailAddress", F::Text, {0x0076}, {}, ENV(receivedByEmailAddress), Named::Any, true},
    {"rcvdRepresentingAddressType", F::Text, {0x0077}, {}, ENV(rcvdRepresentingAddressType)},
    {"rcvdRepresentingEmailAddress", F::Text, {0x0078}, {}, ENV(rcvdRepresentingEmailAddress)},
    {"replyRequested", F::Flag, {0x0C17}, {}, ENV(replyRequested)},
    {"replyRecipientNames", F::Text, {0x0050}, {}, ENV(replyRecipientNames)},
    {"originalMessageId", F::Text, {0x1046}, {}, ENV(originalMessageId)},
    {"receivedByName", F::Text, {0x0040}, {}, ENV(receivedByName)},
    {"receivedByEntryId", F::Hex, {0x003F}, {}, ENV(receivedByEntryId)},
    {"rcvdRepresentingName", F::Text, {0x0044}, {}, ENV(rcvdRepresentingName)},
    {"rcvdRepresentingEntryId", F::Hex, {0x0043}, {}, ENV(rcvdRepresentingEntryId)},
    {"rtfSyncBodyCount", F::I32, {0x1007}, {}, ENV(rtfSyncBodyCount)},
    {"rtfSyncBodyCrc", F::I32, {0x1006}, {}, ENV(rtfSyncBodyCrc)},
    {"rtfSyncBodyTag", F::Text, {0x1008}, {}, ENV(rtfSyncBodyTag)},
    {"rtfCompressed", F::Blob, {0x1009}, {}, ENV(rtfCompressed)},
    {"reportText", F::Text, {0x1001}, {}, ENV(reportText)},
    {"rtfInSync", F::Flag, {0x0E1F}, {}, ENV(rtfInSync)},
    {"conversationIndexTracking", F::Flag, {0x3016}, {}, ENV(conversationIndexTracking)},
    {"rtfSyncPrefixCount", F::I32, {0x1010}, {}, ENV(rtfSyncPrefixCount)},
    {"rtfSyncTrailingCount", F::I32, {0x1011}, {}, ENV(rtfSyncTrailingCount)},
    {"agingDontAgeMe", F::Flag, {0x850E}, {}, ENV(agingDontAgeMe)},
    {"sentRepresentingAddressType", F::Text, {0x0064}, {}, ENV(sentRepresentingAddressType)},
    {"sentRepresentingEmailAddress", F::Text, {0x0065}, {}, ENV(sentRepresentingEmailAddress)},
    {"senderAddressType", F::Text, {0x0C1E}, {}, ENV(senderAddressType)},
    {"senderEmailAddress", F::Text, {0x0C1F}, {}, ENV(senderEmailAddress)},
    {"sensitivity", F::I32, {0x0036}, {}, ENV(sensitivity)},
    {"clientSubmitTime", F::Time, {0x0039}, {}, ENV(clientSubmitTime)},
    {"displayTo", F::Text, {0x0E04}, {}, ENV(displayTo)},
    {"verbResponse", F::Text, {0x8524}, {}, ENV(verbResponse)},
    {"flagStatus", F::I32, {0x1090}, {}, ENV(flagStatus)},
    {"taskOwner", F::Text, {0x811F}, {0x821A}, ENV(taskOwner)},
    {"taskAssigner", F::Text, {0x8121}, {0x8219}, ENV(taskAssigner)},
    {"taskStartDate", F::Time, {0x8104}, {0x81E4}, ENV(taskStartDate)},
    {"taskDueDate", F::Time, {0x8105}, {0x81E3}, ENV(taskDueDate)},
    {"taskDateCompleted", F::Time, {0x810F}, {0x81E2}, ENV(taskDateCompleted)},
    {"taskRole", F::Text, {0x8127, 0x820E}, {}, ENV(taskRole), Named::Empty},
    {"taskRole", F::Text, {0x8127}, {}, ENV(taskRole), Named::Listed},
    {"taskStatus", F::I32, {0x8101, 0x81E8}, {}, ENV(taskStatus)},
    {"teamTask", F::I32, {0x8103, 0x821C}, {}, ENV(teamTask)},
    {"taskComplete", F::I32, {0x811C, 0x81E5}, {}, ENV(taskComplete)},
    {"taskActualEffort", F::I32, {0x8110, 0x81FF}, {}, ENV(taskActualEffort)},
    {"taskEstimatedEffort", F::I32, {0x8111, 0x8200}, {}, ENV(taskEstimatedEffort)},
    {"taskAcceptanceState", F::I32, {0x812A, 0x8209}, {}, ENV(taskAcceptanceState), Named::Empty},
    {"taskAcceptanceState", F::I32, {0x812A}, {}, ENV(taskAcceptanceState), Named::Listed},
    {"taskGlobalId", F::Hex, {0x8519}, {}, ENV(taskGlobalId)},
    {"taskOrdinal", F::I32, {0x8123, 0x81EB}, {}, ENV(taskOrdinal)},
    {"taskOwnership", F::I32, {0x8129}, {}, ENV(taskOwnership)},
    {"noteColor", F::I32, {0x8B00}, {}, ENV(noteColor)},
    {"noteWidth", F::I32, {0x8B02}, {}, ENV(noteWidth)},
    {"noteHeight", F::I32, {0x8B03}, {}, ENV(noteHeight)},
    {"noteX", F::I32, {0x8B04}, {}, ENV(noteX)},
    {"noteY", F::I32, {0x8B05}, {}, ENV(noteY)},
    {"rssChannelLink", F::Text, {0x8900}, {}, ENV(rssChannelLink)},
    {"rssItemLink", F::Text, {0x8901}, {}, ENV(rssItemLink)},
    {"rssItemHash", F::I32, {0x8902}, {}, ENV(rssItemHash)},
    {"rssItemGuid", F::Text, {0x8903}, {}, ENV(rssItemGuid)},
    {"rssChannel", F::Text, {0x8904}, {}, ENV(rssChannel)},
    {"rssItemXml", F::Text, {0x8905}, {}, ENV(rssItemXml)},
    {"rssSubscription", F::Text, {0x8906}, {}, ENV(rssSubscription)},
};

// MessageRecord's own fields.
const std::vector<FieldRow> kItemFields = {
    {"comment", F::Text, {0x3004}, {}, ITEM(comment)},
    {"messageSize", F::I32, {0x0E08}, {}, ITEM(messageSize)},
    {"currentVersionName", F::Text, {0x8554}, {}, ITEM(currentVersionName)},
    {"recordKey", F::Hex, {0x0FF9}, {}, ITEM(recordKey)},
    {"responseRequested", F::Flag, {0x0063}, {}, ITEM(responseRequested)},
    {"creationTime", F::Time, {0x3007}, {}, ITEM(creationTime)},
    {"lastModificationTime", F::Time, {0x3008}, {}, ITEM(lastModificationTime)},
    {"contactLinkName", F::Text, {0x8586}, {}, ITEM(contactLinkName)},
    {"recurring", F::I32, {0x8223, 0x8002}, {}, ITEM(recurring)},
    {"recipientReassignmentProhibited", F::Flag, {0x002B}, {}, ITEM(recipientReassignmentProhibited)},
};

// ContactPart.
const std::vector<FieldRow> kContactFields = {
    {"account", F::Text, {0x3A00}, {}, CON(account)},
    {"email1Address", F::Text, {0x3003, 0x8028, 0x8049, 0x8083}, {}, CON(email1Address)},
    {"email1OriginalDisplayName", F::Text, {0x8084}, {0x8019}, CON(email1OriginalDisplayName)},
    {"email1AddressType", F::Text, {0x3002, 0x8082}, {0x8018}, CON(email1AddressType)},
    {"email2Address", F::Text, {0x8027, 0x8093}, {}, CON(email2Address)},
    {"email2OriginalDisplayName", F::Text, {0x8094}, {}, CON(email2OriginalDisplayName)},
    {"email2AddressType", F::Text, {0x8092}, {}, CON(email2AddressType)},
    {"email3Address", F::Text, {0x8026, 0x80A3}, {}, CON(email3Address)},
    {"email3OriginalDisplayName", F::Text, {0x80A4}, {}, CON(email3OriginalDisplayName)},
    {"email3AddressType", F::Text, {0x80A2}, {}, CON(email3AddressType)},
    {"assistant", F::Text, {0x3A30}, {}, CON(assistant)},
    {"assistantPhone", F::Text, {0x3A2E}, {}, CON(assistantPhone)},
    {"billing", F::Text, {0x8535}, {}, CON(billing)},
    {"birthday", F::Time, {0x3A42}, {}, CON(birthday)},
    {"workAddress", F::Text, {0x801B}, {}, CON(workAddress)},
    {"businessCity", F::Text, {0x3A27}, {}, CON(businessCity)},
    {"businessCountry", F::Text, {0x3A26}, {}, CON(businessCountry)},
    {"businessFax", F::Text, {0x3A24}, {}, CON(businessFax)},
    {"businessHomePage", F::Text, {0x3A51}, {}, CON(businessHomePage)},
    {"businessPhone", F::Text, {0x3A08}, {}, CON(businessPhone)},
    {"businessPhone2", F::Text, {0x3A1B}, {}, CON(businessPhone2)},
    {"businessPostOfficeBox", F::Text, {0x3A2B}, {}, CON(businessPostOfficeBox)},
    {"businessPostalCode", F::Text, {0x3A2A}, {}, CON(businessPostalCode)},
    {"businessState", F::Text, {0x3A28}, {}, CON(businessState)},
    {"businessStreet", F::Text, {0x3A29}, {}, CON(businessStreet)},
    {"callbackPhone", F::Text, {0x3A02}, {}, CON(callbackPhone)},
    {"carPhone", F::Text, {0x3A1E}, {}, CON(carPhone)},
    {"companyMainPhone", F::Text, {0x3A57}, {}, CON(companyMainPhone)},
    {"companyName", F::Text, {0x3A16}, {}, CON(companyName)},
    {"computerNetworkName", F::Text, {0x3A49}, {}, CON(computerNetworkName)},
    {"customerId", F::Text, {0x3A4A}, {}, CON(customerId)},
    {"postalAddress", F::Text, {0x3A15}, {}, CON(postalAddress)},
    {"department", F::Text, {0x3A18}, {}, CON(department)},
    {"displayNamePrefix", F::Text, {0x3A45}, {}, CON(displayNamePrefix)},
    {"givenName", F::Text, {0x3A06}, {}, CON(givenName)},
    {"flagRequest", F::Text, {0x8530}, {}, CON(flagRequest)},
    {"freeBusyLocation", F::Text, {0x806A, 0x80D8}, {}, CON(freeBusyLocation)},
    {"ftpSite", F::Text, {0x3A4C}, {}, CON(ftpSite)},
    {"fileAs", F::Text, {0x8005}, {}, CON(fileAs)},
    {"fileAsId", F::I32, {0x8006}, {}, CON(fileAsId)},
    {"hasPicture", F::I32, {0x8015}, {}, CON(hasPicture)},
    {"gender", F::Low16, {0x3A4D}, {}, CON(gender)},
    {"governmentIdNumber", F::Text, {0x3A07}, {}, CON(governmentIdNumber)},
    {"hobbies", F::Text, {0x3A43}, {}, CON(hobbies)},
    {"homeAddress", F::Text, {0x801A}, {}, CON(homeAddress)},
    {"homeCity", F::Text, {0x3A59}, {}, CON(homeCity)},
    {"homeCountry", F::Text, {0x3A5A}, {}, CON(homeCountry)},
    {"homeFax", F::Text, {0x3A25}, {}, CON(homeFax)},
    {"homePhone", F::Text, {0x3A09}, {}, CON(homePhone)},
    {"homePhone2", F::Text, {0x3A2F}, {}, CON(homePhone2)},
    {"homePostOfficeBox", F::Text, {0x3A5E}, {}, CON(homePostOfficeBox)},
    {"homePostalCode", F::Text, {0x3A5B}, {}, CON(homePostalCode)},
    {"homeState", F::Text, {0x3A5C}, {}, CON(homeState)},
    {"homeStreet", F::Text, {0x3A5D}, {}, CON(homeStreet)},
    {"initials", F::Text, {0x3A0A}, {}, CON(initials)},
    {"isdnNumber", F::Text, {0x3A2D}, {}, CON(isdnNumber)},
    {"jobTitle", F::Text, {0x3A17}, {}, CON(jobTitle)},
    {"keyword", F::Text, {0x3A0B}, {}, CON(keyword)},
    {"language", F::Text, {0x3A0C}, {}, CON(language)},
    {"location", F::Text, {0x3A0D}, {}, CON(location)},
    {"mailPermission", F::Flag, {0x3A0E}, {}, CON(mailPermission)},
    {"managerName", F::Text, {0x3A4E}, {}, CON(managerName)},
    {"middleName", F::Text, {0x3A44}, {}, CON(middleName)},
    {"mileage", F::Text, {0x8534}, {}, CON(mileage)},
    {"mobilePhone", F::Text, {0x3A1C}, {}, CON(mobilePhone)},
    {"nickname", F::Text, {0x3A4F}, {}, CON(nickname)},
    {"officeLocation", F::Text, {0x3A19}, {}, CON(officeLocation)},
    {"organizationalIdNumber", F::Text, {0x3A10}, {}, CON(organizationalIdNumber)},
    {"otherAddress", F::Text, {0x801C}, {}, CON(otherAddress)},
    {"otherCity", F::Text, {0x3A5F}, {}, CON(otherCity)},
    {"otherCountry", F::Text, {0x3A60}, {}, CON(otherCountry)},
    {"otherPhone", F::Text, {0x3A1F}, {}, CON(otherPhone)},
    {"otherPostOfficeBox", F::Text, {0x3A64}, {}, CON(otherPostOfficeBox)},
    {"otherPostalCode", F::Text, {0x3A61}, {}, CON(otherPostalCode)},
    {"otherState", F::Text, {0x3A62}, {}, CON(otherState)},
    {"otherStreet", F::Text, {0x3A63}, {}, CON(otherStreet)},
    {"pagerPhone", F::Text, {0x3A21}, {}, CON(pagerPhone)},
    {"personalHomePage", F::Text, {0x3A50}, {}, CON(personalHomePage)},
    {"preferredByName", F::Text, {0x3A47}, {}, CON(preferredByName)},
    {"primaryFax", F::Text, {0x3A23}, {}, CON(primaryFax)},
    {"primaryPhone", F::Text, {0x3A1A}, {}, CON(primaryPhone)},
    {"profession", F::Text, {0x3A46}, {}, CON(profession)},
    {"radioPhone", F::Text, {0x3A1D}, {}, CON(radioPhone)},
    {"sendRichInfo", F::Flag, {0x3A40}, {}, CON(sendRichInfo)},
    {"spouseName", F::Text, {0x3A48}, {}, CON(spouseName)},
    {"generation", F::Text, {0x3A05}, {}, CON(generation)},
    {"surname", F::Text, {0x3A11}, {}, CON(surname)},
    {"telexNumber", F::Text, {0x3A2C}, {}, CON(telexNumber)},
    {"value8011", F::Text, {0x8011}, {}, CON(value8011)},
    {"ttyTddPhone", F::Text, {0x3A4B}, {}, CON(ttyTddPhone)},
    {"instantMessagingAddress", F::Text, {0x802A, 0x8062}, {0x8293}, CON(instantMessagingAddress)},
    {"postalAddressId", F::I32, {0x8022}, {}, CON(postalAddressId)},
    {"referredBy", F::Text, {0x800E}, {}, CON(referredBy)},
    {"email1DisplayName", F::Text, {0x8080}, {}, CON(email1DisplayName)},
    {"email2DisplayName", F::Text, {0x8090}, {}, CON(email2DisplayName)},
    {"email3DisplayName", F::Text, {0x80A0}, {}, CON(email3DisplayName)},
    {"weddingAnniversary", F::Time, {0x3A41}, {}, CON(weddingAnniversary)},
    {"userField1", F::Text, {0x804F}, {}, CON(userField1)},
    {"userField2", F::Text, {0x8050}, {}, CON(userField2)},
    {"userField3", F::Text, {0x8051}, {}, CON(userField3)},
    {"userField4", F::Text, {0x8052}, {}, CON(userField4)},
    {"yomiFirstName", F::Text, {0x802C}, {}, CON(yomiFirstName)},
    {"yomiLastName", F::Text, {0x802D}, {}, CON(yomiLastName)},
    {"yomiCompanyName", F::Text, {0x802E}, {}, CON(yomiCompanyName)},
    {"email1EntryId", F::Hex, {0x8081}, {}, CON(email1EntryId)},
    {"email2EntryId", F::Hex, {0x8091}, {}, CON(email2EntryId)},
    {"email3EntryId", F::Hex, {0x80A1}, {}, CON(email3EntryId)},
    {"userCertificate", F::Text, {0x3A22}, {}, CON(userCertificate)},
    {"htmlUrl", F::Text, {0x802B}, {}, CON(htmlUrl)},
    {"distributionListChecksum", F::I32, {0x804C}, {}, CON(distributionListChecksum)},
    {"distributionListName", F::Text, {0x8053}, {}, CON(distributionListName)},
};

// JournalPart.
const std::vector<FieldRow> kJournalFields = {
    {"logEnd", F::Time, {0x8708}, {0x82B6}, JRN(logEnd)},
    {"logStart", F::Time, {0x8706}, {0x82B7}, JRN(logStart)},
    {"logType", F::Text, {0x8700, 0x8712}, {0x831A}, JRN(logType)},
    {"logDuration", F::I32, {0x8707, 0x8344}, {}, JRN(logDuration)},
    {"logDocumentSaved", F::Flag, {0x870F}, {}, JRN(logDocumentSaved)},
    {"logDocumentRouted", F::Flag, {0x8710}, {}, JRN(logDocumentRouted)},
    {"logDocumentPrinted", F::Flag, {0x870E}, {}, JRN(logDocumentPrinted)},
    {"logDocumentPosted", F::Flag, {0x8711}, {}, JRN(logDocumentPosted)},
};

// AppointmentPart (the time-zone keys and the recurrence blob have rules of their own).
const std::vector<FieldRow> kAppointmentFields = {
    {"endTime", F::Time, {0x820E}, {0x810B}, APT(endTime), Named::Listed},
    {"endTime", F::Time, {}, {0x810B}, APT(endTime), Named::Empty},
    {"location", F::Text, {0x8208}, {0x8074}, APT(location)},
    {"reminderSet", F::Flag, {0x8503, 0x8001}, {}, APT(reminderSet)},
    {"reminderSignalTime", F::Time, {0x8560}, {}, APT(reminderSignalTime)},
    {"reminderDelta", F::I32, {0x8501, 0x8076}, {}, APT(reminderDelta)},
    {"reminderFileParameter", F::Text, {0x851F}, {}, APT(reminderFileParameter)},
    {"startTime", F::Time, {0x820D}, {0x810A}, APT(startTime)},
    {"timeZoneDescription", F::Text, {0x8234}, {0x82CC}, APT(timeZoneDescription)},
    {"busyStatus", F::I32, {0x8205, 0x810C}, {}, APT(busyStatus)},
    {"appointmentColor", F::I32, {0x8214, 0x81FD}, {}, APT(appointmentColor)},
    {"allDay", F::Flag, {0x8215, 0x81E1}, {}, APT(allDay)},
    {"recurrencePattern", F::Text, {0x8232}, {0x82CA}, APT(recurrencePattern)},
    {"recurrenceType", F::I32, {0x8231, 0x81F2}, {}, APT(recurrenceType)},
    {"clipStart", F::Time, {0x8235}, {0x81F3}, APT(clipStart)},
    {"clipEnd", F::Time, {0x8236}, {0x81F4}, APT(clipEnd)},
    {"appointmentStateFlags", F::I32, {0x8217}, {}, APT(appointmentStateFlags)},
    {"responseStatus", F::I32, {0x8218}, {}, APT(responseStatus)},
    {"meetingWorkspaceUrl", F::Text, {0x8209}, {}, APT(meetingWorkspaceUrl), Named::Listed},
    {"toAttendees", F::Text, {0x823B}, {}, APT(toAttendees)},
    {"allAttendees", F::Text, {0x8238}, {}, APT(allAttendees)},
    {"conferencingCheck", F::Flag, {0x8240}, {}, APT(conferencingCheck)},
    {"conferencingType", F::I32, {0x8241}, {}, APT(conferencingType)},
    {"directory", F::Text, {0x8242}, {}, APT(directory)},
    {"organizerAlias", F::Text, {0x8243}, {}, APT(organizerAlias), Named::Listed},
    {"autoStartCheck", F::Flag, {0x8244}, {}, APT(autoStartCheck)},
    {"collaborateDoc", F::Text, {0x8247}, {}, APT(collaborateDoc)},
    {"netShowUrl", F::Text, {0x8248}, {}, APT(netShowUrl)},
    {"allowExternalCheck", F::Flag, {0x8246}, {}, APT(allowExternalCheck)},
    {"value8249", F::Text, {0x8249}, {}, APT(value8249)},
};

#undef ENV
#undef CON
#undef APT
#undef JRN
#undef ITEM

// Both tests walk the tables in this order. The all-together test also adds the property rows in
// this order.
std::vector<const std::vector<FieldRow>*> AllTables() {
  return {&kMailFields, &kItemFields, &kContactFields, &kJournalFields, &kAppointmentFields};
}

// Formats as at least four uppercase hex digits, so 0x000F becomes "000F" and 0x8233 becomes
// "8233". The eight-byte buffer holds more than any 16-bit id needs.
std::string Hex4(std::uint32_t id) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", id);
  return text;
}

// The value each id is given: a text naming the id, the id as a number, or a
// FILETIME made of it, so that no two properties share a value.
std::string TextOf(std::uint32_t id) { return "v" + Hex4(id); }
// Every id in the tables is below 0x10000, so id << 8 only touches bits 8 to 23. Two ids therefore
// never give the same time. For example, 0x0E06 adds 0x0E0600 to the base.
std::uint64_t TimeOf(std::uint64_t id) { return 0x01D5000000000000ULL + (id << 8); }

// Parameterized by (ANSI store, named-property list present). Each test runs against a fresh store
// built in SetUp, and the flat record is read back from that store.
class ItemFieldTablesTest : public ::testing::TestWithParam<std::tuple<bool, bool>> {
 protected:
  // Runs before every test body. It fixes the store width and list state that Applies, Stored and
  // AddValue consult.
  void SetUp() override {
    m_ansi = std::get<0>(GetParam());
    m_named = std::get<1>(GetParam());
    // The store's width decides the string property type written and how text fields are decoded.
    m_store = msgtest::NewStore(m_ansi);
    if (m_named) {
      // One entry is enough: the three ids that depend on the list test only whether it has one.
      Bytes entries(8, 0);
      // The entry's first four bytes hold 0x8233 and the next two hold 6. The last two bytes stay
      // zero from the Bytes constructor.
      PutLe32(entries.data(), 0x8233);
      PutLe16(entries.data() + 4, 6);
      // The built list replaces the store's list head. Stores made without the list keep whatever
      // NewStore left there, which is the Named::Empty state.
      m_store->m_namedProperties->head = ltp::BuildNamedPropertyList(entries.data(), entries.size(), nullptr, 0, m_ansi);
      // An ASSERT failure in SetUp stops the test before its body runs, so no row is tried against
      // a store whose list state differs from the parameter.
      ASSERT_NE(m_store->m_namedProperties->head, nullptr);
    }
  }

  // Trace: when m_named is false, a Listed row gives (true == false), so it is skipped. An Empty
  // row gives (false == false), so it runs.
  bool Applies(const FieldRow& row) const {
    return row.named == Named::Any || (row.named == Named::Listed) == m_named;
  }

  // Produces the bytes of a text property of the store's width, with no terminator added. Unicode
  // stores get one zero byte after each char. That is correct UTF-16LE only because TextOf yields
  // plain ASCII. For example, "v8233" becomes 10 bytes.
  Bytes Stored(const std::string& text) const {
    if (m_ansi) return Bytes(text.begin(), text.end());
    Bytes out;
    for (char c : text) {
      out.push_back(static_cast<std::uint8_t>(c));
      out.push_back(0);
    }
    return out;
  }

  // Writes the one property whose value identifies id, in the type the row's form expects.
  void AddValue(RowList& rows, Form form, std::uint32_t id) const {
    switch (form) {
      case Form::Text:
      // Hex rows are written as text of the store's width, so their flat hex in a Unicode store
      // includes the zero high bytes.
      case Form::Hex: rows.Add(id, m_ansi ? 0x001E : 0x001F, Stored(TextOf(id))); break;
      case Form::Narrow:
      // Narrow and Blob values go in as 8-bit data even in Unicode stores.
      case Form::Blob: rows.Add8(id, TextOf(id)); break;
      // An 8-byte little-endian time under type 0x0040, read back through GetLe64 in Shown.
      case Form::Time: rows.Add(id, 0x0040, fixtures::Le64Bytes(TimeOf(id))); break;
      // The number stored is the id itself, so a field showing another id's number reveals a wrong
      // mapping.
      case Form::I32: rows.Add32(id, id); break;
      // Any nonzero value must come out as 1. 0x00010001 has bits in both halves, so a field that
      // kept only one half would still show 1 but one that copied the whole value would not.
      case Form::Flag: rows.Add32(id, 0x00010001); break;
      // The high half 0xABCD is noise that must be dropped. For gender 0x3A4D, the stored value is
      // 0xABCD3A4D and the expected value is "14925", which is 0x3A4D alone.
      case Form::Low16: rows.Add32(id, 0xABCD0000u | id); break;
    }
  }

  // What a record field that took id's value shows.
  std::string Expected(Form form, std::uint32_t id) const {
    // Narrow, Hex and Blob record fields all hold the text itself, so their expected value is the
    // same as Text.
    switch (form) {
      case Form::Text:
      case Form::Narrow:
      case Form::Hex:
      case Form::Blob: return TextOf(id);
      case Form::Time: return std::to_string(TimeOf(id));
      case Form::I32:
      case Form::Low16: return std::to_string(id);
      case Form::Flag: return "1";
    }
    // Reached only for a Form value outside the enumerators.
    return {};
  }
  // Hex rows expect each stored byte as two uppercase hex digits. In an ANSI store, 0x0C19 stores
  // "v0C19" and expects "7630433139". A Unicode store puts "00" after each pair.
  std::string ExpectedFlat(const FieldRow& row, std::uint32_t id) const {
    if (row.flatLeftEmpty) return {};
    if (row.form != Form::Hex) return Expected(row.form, id);
    std::string hex;
    for (std::uint8_t b : Stored(TextOf(id))) {
      char two[3];
      std::snprintf(two, sizeof two, "%02X", b);
      hex += two;
    }
    return hex;
  }

  // The record field as text: "" when its part or its buffer is missing.
  std::string Shown(const FieldRow& row, const MessageRecord& record) const {
    // The record side is checked against nullptr before any cast, because a missing part yields
    // nullptr.
    const void* p = row.record(record);
    // This marker never equals an Expected value, so a row whose part was never created fails with
    // a readable message.
    if (!p) return "(no part)";
    switch (row.form) {
      case Form::Text:
      case Form::Hex: {
        // Text and Hex record fields hold a pointer to the stored bytes. A null pointer shows as
        // "", which fails for every row because each row gave its field a value.
        const std::uint8_t* text = *static_cast<std::uint8_t* const*>(p);
        if (!text) return {};
        if (m_ansi) return msgtest::Narrow(text);
        // Unicode text goes through CString to become UTF-8, so it compares directly with the
        // ASCII TextOf string.
        return CString(msgtest::Utf16(text)).ToUtf8();
      }
      case Form::Narrow:
      case Form::Blob: {
        const std::uint8_t* text = *static_cast<std::uint8_t* const*>(p);
        return text ? msgtest::Narrow(text) : std::string();
      }
      case Form::Time: {
        const std::uint8_t* time = *static_cast<std::uint8_t* const*>(p);
        // The record keeps a pointer to the 8 raw bytes rather than a number, so they are decoded
        // here.
        return time ? std::to_string(GetLe64(time)) : std::string();
      }
      case Form::I32:
      case Form::Flag: return std::to_string(*static_cast<const std::int32_t*>(p));
      // Read as the full 32 bits, so a mapper that kept the 0xABCD half would show a number larger
      // than the id.
      case Form::Low16: return std::to_string(*static_cast<const std::uint32_t*>(p));
    }
    return {};
  }
  // Static because every flat text field is a CString, so the store's width is not needed to read
  // it.
  static std::string ShownFlat(const FieldRow& row, const FlatItemRecord& flat) {
    const void* p = row.flat(flat);
    switch (row.form) {
      case Form::Text:
      case Form::Narrow:
      // Text, Narrow and Hex flat fields are CStrings. For Hex, the string holds the hex digits
      // ExpectedFlat builds.
      case Form::Hex: return static_cast<const CString*>(p)->ToUtf8();
      case Form::Blob: {
        // The flat Blob field is a pointer to the record's bytes, not a copy of them. It is only
        // valid while the record it was filled from is alive.
        const std::uint8_t* bytes = *static_cast<const std::uint8_t* const*>(p);
        return bytes ? msgtest::Narrow(bytes) : std::string();
      }
      // Unlike the record field, the flat time field holds the number itself.
      case Form::Time: return std::to_string(*static_cast<const std::uint64_t*>(p));
      case Form::I32:
      case Form::Flag:
      // Low16 is read as a signed 32-bit value here. It matches the id only if the flat field also
      // dropped the 0xABCD half.
      case Form::Low16: return std::to_string(*static_cast<const std::int32_t*>(p));
    }
    return {};
  }

  // Maps into a fresh record each call. EXPECT rather than ASSERT lets the caller still compare
  // fields after a nonzero result, so the failing rows are listed too.
  Record Map(RowList& rows) {
    Record record = msgtest::NewRecord();
    EXPECT_EQ(m_store->MapPropertiesToMessage(rows.get(), record.get()), 0);
    return record;
  }

  // Set once per test in SetUp from the first parameter, before the store is created.
  bool m_ansi = false;
  // Set once per test in SetUp from the second parameter. Applies and SetUp both consult it.
  bool m_named = false;
  // Owns the store that maps the property rows and holds m_flatItem, which FillItemRecord
  // overwrites on each call.
  std::unique_ptr<PstClass> m_store;
};

// For example, (true, false) names the run "AnsiNoNamedList". The four names are distinct, as
// gtest requires.
std::string ParamName(const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
  return std::string(std::get<0>(info.param) ? "Ansi" : "Unicode") +
         (std::get<1>(info.param) ? "NamedList" : "NoNamedList");
}

}  // namespace

// Combine of two Bools gives four runs: both widths, each with and without the named-property
// list.
INSTANTIATE_TEST_SUITE_P(BothStores, ItemFieldTablesTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         ParamName);

// Each property alone lands in its field, and the flat record mirrors it there.
TEST_P(ItemFieldTablesTest, EveryPropertyFillsItsOwnField) {
  for (const auto* table : AllTables()) {
    for (const FieldRow& row : *table) {
      if (!Applies(row)) continue;
      // Always-ids and while-empty ids are tried the same way here. With nothing else present, the
      // field is empty, so a while-empty id must fill it too.
      std::vector<std::uint32_t> ids = row.ids;
      ids.insert(ids.end(), row.whileEmpty.begin(), row.whileEmpty.end());
      for (const std::uint32_t id : ids) {
        SCOPED_TRACE(std::string(row.name) + " from 0x" + Hex4(id));
        // A fresh row list per id guarantees that only this one property is present, so any other
        // id that fills the field cannot mask a missing route.
        RowList rows;
        AddValue(rows, row.form, id);
        Record record = Map(rows);
        EXPECT_EQ(Shown(row, *record), Expected(row.form, id));
        // The flat fill runs right after mapping, and its result is read from m_flatItem before
        // the next id replaces it.
        EXPECT_EQ(m_store->FillItemRecord(record.get()), 1);
        EXPECT_EQ(ShownFlat(row, m_store->m_flatItem), ExpectedFlat(row, id));
      }
    }
  }
}

// All properties of the tables in one item, each with its own value: every
// field holds the value of the last id that always fills it, or of the first
// while-empty id when none does; nothing else overwrote it.
TEST_P(ItemFieldTablesTest, AllPropertiesTogetherKeepTheirOwnValues) {
  // One row list holds every applicable property of every table, each with a value unique to its
  // id.
  RowList rows;
  for (const auto* table : AllTables()) {
    for (const FieldRow& row : *table) {
      if (!Applies(row)) continue;
      // Always-ids go in before the row's while-empty ids and in table order. So ids.back() is
      // also the last always-id added, which is the one the row comment says wins.
      for (const std::uint32_t id : row.ids) AddValue(rows, row.form, id);
      for (const std::uint32_t id : row.whileEmpty) AddValue(rows, row.form, id);
    }
  }
  Record record = Map(rows);
  EXPECT_EQ(m_store->FillItemRecord(record.get()), 1);
  for (const auto* table : AllTables()) {
    for (const FieldRow& row : *table) {
      if (!Applies(row)) continue;
      // For taskStartDate, ids {0x8104} and while-empty {0x81E4} give 0x8104. For email1Address,
      // the winner is 0x8083. For the NoNamedList endTime row, which has no always-ids, the winner
      // is 0x810B.
      const std::uint32_t winner = row.ids.empty() ? row.whileEmpty.front() : row.ids.back();
      SCOPED_TRACE(std::string(row.name) + " from 0x" + Hex4(winner));
      EXPECT_EQ(Shown(row, *record), Expected(row.form, winner));
      // The flat record was filled once from the combined record, so every flat field is checked
      // against the same winner as its record field.
      EXPECT_EQ(ShownFlat(row, m_store->m_flatItem), ExpectedFlat(row, winner));
    }
  }
}

namespace {

// One simple field as store/ItemFields.h declares it.
struct DeclaredField {
  // Matched against FieldRow::name in the same table, so it must be spelled the same way.
  const char* name;
  // Ids the declaration routes into the field every time they are present.
  std::vector<std::uint32_t> ids;
  // Ids the declaration routes into the field only while the field is still empty.
  std::vector<std::uint32_t> whileEmpty;
};

// The trailing comma lets the declaration list expand directly inside a brace initializer. The
// name is the member's spelling, and `kind` is not used.
#define DECLARED(kind, m, ids, empty) {#m, {ITEM_IDS ids}, {ITEM_IDS empty}},

// Pairs each hand-written table with the declarations of the same part, so a name is only looked
// up among rows of that part.
std::vector<std::pair<const std::vector<FieldRow>*, std::vector<DeclaredField>>> DeclaredTables() {
  return {
      {&kMailFields, {ITEM_ENVELOPE_FIELDS(DECLARED)}},
      {&kItemFields, {ITEM_RECORD_FIELDS(DECLARED)}},
      {&kContactFields, {ITEM_CONTACT_FIELDS(DECLARED)}},
      {&kJournalFields, {ITEM_JOURNAL_FIELDS(DECLARED)}},
      {&kAppointmentFields, {ITEM_APPOINTMENT_FIELDS(DECLARED)}},
  };
}

#undef DECLARED

}  // namespace

// The tables above are written out by hand; the mapper and the flat copy are
// generated from the field declarations. Every id a declaration routes must
// stand in a row of this file for the same field (so the tests above try it),
// in the same role (always or while empty), and no id may be declared twice.
TEST(ItemFieldDeclarationsTest, EveryDeclaredIdHasATranscribedRowAndNoIdIsDeclaredTwice) {
  // Every declared id from all five tables is pooled here, so a clash between tables is caught as
  // well as one within a table.
  std::vector<std::uint32_t> all;
  for (const auto& [rows, declared] : DeclaredTables()) {
    for (const DeclaredField& field : declared) {
      std::vector<std::uint32_t> ids, whileEmpty;
      // Rows are merged by name, so taskRole's two rows, which differ only in `named`, count as
      // one field. Its ids become {0x8127, 0x820E, 0x8127}.
      for (const FieldRow& row : *rows) {
        if (std::string(row.name) != field.name) continue;
        ids.insert(ids.end(), row.ids.begin(), row.ids.end());
        whileEmpty.insert(whileEmpty.end(), row.whileEmpty.begin(), row.whileEmpty.end());
      }
      // Only one direction is checked: each declared id must have a row, but a row id with no
      // declaration is not reported here.
      for (const std::uint32_t id : field.ids) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << field.name << " 0x" << Hex4(id);
      }
      for (const std::uint32_t id : field.whileEmpty) {
        // A while-empty declaration must match a while-empty entry. An id found only in `ids`
        // fails, because the two roles give different winners in the all-together test.
        EXPECT_NE(std::find(whileEmpty.begin(), whileEmpty.end(), id), whileEmpty.end())
            << field.name << " while empty 0x" << Hex4(id);
      }
      all.insert(all.end(), field.ids.begin(), field.ids.end());
      all.insert(all.end(), field.whileEmpty.begin(), field.whileEmpty.end());
    }
  }
  // After sorting, any id declared twice, whether in one field or in two, ends up next to its
  // copy. adjacent_find then returns that position instead of end.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}
