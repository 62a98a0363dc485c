// The simple fields of an item record, each declared once:
//
//   X(kind, member, (ids), (whileEmptyIds))
//
// From these lists come the record's members and their release
// (store/MessageRecord.h), the property mapper's simple cases
// (store/PropertyMapper.cpp) and the flat record's members and copy
// (store/FlatItemRecord.h, export/FlatItemFiller.cpp). Each id in `ids` fills
// the field by the kind's rule; each id in `whileEmptyIds` fills it only while it
// is still empty. A field with no ids is filled by code of its own in the mapper
// (subject prefix, recurrence, named-list ids, e-mail fallbacks, list tails...).
//
// Kinds (record member / mapper rule / flat member and copy):
//   Text          buffer, copy / CString, text of the store's width
//   Narrow        buffer, copy / CString, 8-bit text in every store
//   Wide          buffer, copy / CString, UTF-16 in every store
//   TextNotCopied buffer, copy / CString the flat copy leaves empty
//   Time          buffer, time (8 bytes at least) / 64-bit FILETIME
//   I32           int32, first four bytes / int32
//   Flag          int32, 1 for a nonzero first 16 bits / int32
//   SizedText64   buffer + uint64 `<member>Size` / CString + uint64 `<member>Length` (characters)
//   SizedText32   as SizedText64 with 32-bit sizes
//   SizedNarrow64 as SizedText64, the flat text 8-bit in every store
//   Hex64, Hex32  buffer + `<member>Size` / hexadecimal CString + `<member>Length`
//   Blob64        buffer + uint64 `<member>Size` / a reference to the record's buffer
//   Buffer        buffer, copy / no flat member
//
// Buffers are C run-time blocks: the value's bytes then two zero bytes (a time:
// 8 bytes and more); the record's parts release them when they are destroyed.
#pragma once

// MessageEnvelope.
#define ITEM_ENVELOPE_FIELDS(X)                                 \
  X(Time, deliveryTime, (0x0E06), ())                           \
  X(Time, deferredDeliveryTime, (0x000F), ())                   \
  X(Time, deferredSendTime, (0x3FEF), ())                       \
  X(Time, expiryTime, (0x0015), ())                             \
  X(Text, internetAccountName, (0x8580), ())                    \
  X(I32, alternateRecipientAllowed, (), ())                     \
  X(SizedText64, body, (0x1000), ())                            \
  X(Text, displayCc, (0x0E03), ())                              \
  X(Text, displayBcc, (0x0E02), ())                             \
  X(Text, mhsCommonName, (0x3A0F), ())                          \
  X(Buffer, conversationIndexText, (), ())                      \
  X(I32, internetCodePage, (0x3FDE), ())                        \
  X(Flag, conversionProhibited, (0x3A03), ())                   \
  X(Flag, deleteAfterSubmit, (0x0E01), ())                      \
  X(Flag, deliveryReportRequested, (0x0023), ())                \
  X(SizedText32, value6F04, (0x6F04), ())                       \
  X(SizedText32, value6F02, (0x6F02), ())                       \
  X(I32, messageFlags, (0x0E07), ())                            \
  X(Text, transportHeaders, (0x007D), ())                       \
  X(SizedNarrow64, html, (0x1013), ())                          \
  X(Text, inReplyToId, (0x1042), ())                            \
  X(Flag, ccMe, (0x0058), ())                                   \
  X(Flag, recipMe, (0x0059), ())                                \
  X(Flag, toMe, (0x0057), ())                                   \
  X(Text, internetMessageId, (0x1035), ())                      \
  X(I32, originalSensitivity, (), ())                           \
  X(Narrow, receivedBySearchKey, (0x0051), ())                  \
  X(Text, rcvdRepresentingSearchKey, (0x0052), ())              \
  X(Narrow, sentRepresentingSearchKey, (0x003B), ())            \
  X(Text, sentRepresentingName, (0x0042), ())                   \
  X(Narrow, senderSearchKey, (0x0C1D), ())                      \
  X(Hex64, senderEntryId, (0x0C19), ())                         \
  X(Hex64, sentRepresentingEntryId, (0x0041), ())               \
  X(I32, priority, (0x0026), ())                                \
  X(Text, conversationTopic, (0x0070), ())                      \
  X(Flag, readReceiptRequested, (0x0029), ())                   \
  X(Text, receivedByAddressType, (0x0075), ())                  \
  X(TextNotCopied, receivedByEmailAddress, (0x0076), ())        \
  X(Text, rcvdRepresentingAddressType, (0x0077), ())            \
  X(Text, rcvdRepresentingEmailAddress, (0x0078), ())           \
  X(Flag, replyRequested, (0x0C17), ())                         \
  X(Text, replyRecipientNames, (0x0050), ())                    \
  X(Text, originalMessageId, (0x1046), ())                      \
  X(Text, receivedByName, (0x0040), ())                         \
  X(Hex32, receivedByEntryId, (0x003F), ())                     \
  X(Text, rcvdRepresentingName, (0x0044), ())                   \
  X(Hex32, rcvdRepresentingEntryId, (0x0043), ())               \
  X(I32, rtfSyncBodyCount, (0x1007), ())                        \
  X(I32, rtfSyncBodyCrc, (0x1006), ())                          \
  X(Text, rtfSyncBodyTag, (0x1008), ())                         \
  X(Blob64, rtfCompressed, (0x1009), ())                        \
  X(Text, reportText, (0x1001), ())                             \
  X(Flag, rtfInSync, (0x0E1F), ())                              \
  X(Flag, conversationIndexTracking, (0x3016), ())              \
  X(I32, rtfSyncPrefixCount, (0x1010), ())                      \
  X(I32, rtfSyncTrailingCount, (0x1011), ())                    \
  X(Flag, agingDontAgeMe, (0x850E), ())                         \
  X(Text, sentRepresentingAddressType, (0x0064), ())            \
  X(Text, sentRepresentingEmailAddress, (0x0065), ())           \
  X(Text, senderAddressType, (0x0C1E), ())                      \
  X(Text, senderEmailAddress, (0x0C1F), ())                     \
  X(I32, sensitivity, (0x0036), ())                             \
  X(Time, clientSubmitTime, (0x0039), ())                       \
  X(Buffer, reservedText, (), ())                               \
  X(Text, displayTo, (0x0E04), ())                              \
  X(Text, verbResponse, (0x8524), ())                           \
  X(Wide, votingOptions, (), ())                                \
  X(I32, flagStatus, (0x1090), ())                              \
  X(Text, taskOwner, (0x811F), (0x821A))                        \
  X(Text, taskAssigner, (0x8121), (0x8219))                     \
  X(Time, taskStartDate, (0x8104), (0x81E4))                    \
  X(Time, taskDueDate, (0x8105), (0x81E3))                      \
  X(Time, taskDateCompleted, (0x810F), (0x81E2))                \
  X(Text, taskRole, (0x8127), ())                               \
  X(I32, taskStatus, (), ())                                    \
  X(I32, teamTask, (0x8103, 0x821C), ())                        \
  X(I32, taskComplete, (0x811C, 0x81E5), ())                    \
  X(I32, taskActualEffort, (0x8110, 0x81FF), ())                \
  X(I32, taskEstimatedEffort, (0x8111, 0x8200), ())             \
  X(I32, taskAcceptanceState, (0x812A), ())                     \
  X(Hex64, taskGlobalId, (0x8519), ())                          \
  X(I32, taskOrdinal, (0x8123, 0x81EB), ())                     \
  X(I32, taskOwnership, (0x8129), ())                           \
  X(I32, noteColor, (0x8B00), ())                               \
  X(I32, noteWidth, (0x8B02), ())                               \
  X(I32, noteHeight, (0x8B03), ())                              \
  X(I32, noteX, (0x8B04), ())                                   \
  X(I32, noteY, (0x8B05), ())                                   \
  X(Text, rssChannelLink, (0x8900), ())                         \
  X(Text, rssItemLink, (0x8901), ())                            \
  X(I32, rssItemHash, (0x8902), ())                             \
  X(Text, rssItemGuid, (0x8903), ())                            \
  X(Text, rssChannel, (0x8904), ())                             \
  X(Text, rssItemXml, (0x8905), ())                             \
  X(Text, rssSubscription, (0x8906), ())

// ContactPart.
#define ITEM_CONTACT_FIELDS(X)                                  \
  X(TextNotCopied, reservedText, (), ())                        \
  X(Text, account, (0x3A00), ())                                \
  X(Text, email1Address, (), ())                                \
  X(Text, email1OriginalDisplayName, (), ())                    \
  X(Text, email1AddressType, (), ())                            \
  X(Text, email2Address, (), ())                                \
  X(Text, email2OriginalDisplayName, (0x8094), ())              \
  X(Text, email2AddressType, (0x8092), ())                      \
  X(Text, email3Address, (), ())                                \
  X(Text, email3OriginalDisplayName, (0x80A4), ())              \
  X(Text, email3AddressType, (0x80A2), ())                      \
  X(Text, assistant, (0x3A30), ())                              \
  X(Text, assistantPhone, (0x3A2E), ())                         \
  X(Text, billing, (0x8535), ())                                \
  X(Time, birthday, (0x3A42), ())                               \
  X(Text, workAddress, (0x801B), ())                            \
  X(Text, businessCity, (0x3A27), ())                           \
  X(Text, businessCountry, (0x3A26), ())                        \
  X(Text, businessFax, (0x3A24), ())                            \
  X(Text, businessHomePage, (0x3A51), ())                       \
  X(Text, businessPhone, (0x3A08), ())                          \
  X(Text, businessPhone2, (0x3A1B), ())                         \
  X(Text, businessPostOfficeBox, (0x3A2B), ())                  \
  X(Text, businessPostalCode, (0x3A2A), ())                     \
  X(Text, businessState, (0x3A28), ())                          \
  X(Text, businessStreet, (0x3A29), ())                         \
  X(Text, callbackPhone, (0x3A02), ())                          \
  X(Text, carPhone, (0x3A1E), ())                               \
  X(Text, companyMainPhone, (0x3A57), ())                       \
  X(Text, companyName, (0x3A16), ())                            \
  X(Text, computerNetworkName, (0x3A49), ())                    \
  X(Text, customerId, (0x3A4A), ())                             \
  X(Text, postalAddress, (0x3A15), ())                          \
  X(Text, department, (0x3A18), ())                             \
  X(Text, displayNamePrefix, (0x3A45), ())                      \
  X(Text, givenName, (0x3A06), ())                              \
  X(Text, flagRequest, (0x8530), ())                            \
  X(Text, freeBusyLocation, (0x806A, 0x80D8), ())               \
  X(TextNotCopied, reservedText2, (), ())                       \
  X(Text, ftpSite, (0x3A4C), ())                                \
  X(Text, fileAs, (0x8005), ())                                 \
  X(I32, fileAsId, (0x8006), ())                                \
  X(I32, hasPicture, (0x8015), ())                              \
  X(Text, governmentIdNumber, (0x3A07), ())                     \
  X(Text, hobbies, (0x3A43), ())                                \
  X(Text, homeAddress, (0x801A), ())                            \
  X(Text, homeCity, (0x3A59), ())                               \
  X(Text, homeCountry, (0x3A5A), ())                            \
  X(Text, homeFax, (0x3A25), ())                                \
  X(Text, homePhone, (0x3A09), ())                              \
  X(Text, homePhone2, (0x3A2F), ())                             \
  X(Text, homePostOfficeBox, (0x3A5E), ())                      \
  X(Text, homePostalCode, (0x3A5B), ())                         \
  X(Text, homeState, (0x3A5C), ())                              \
  X(Text, homeStreet, (0x3A5D), ())                             \
  X(Text, initials, (0x3A0A), ())                               \
  X(Text, isdnNumber, (0x3A2D), ())                             \
  X(Text, jobTitle, (0x3A17), ())                               \
  X(Text, keyword, (0x3A0B), ())                                \
  X(Text, language, (0x3A0C), ())                               \
  X(Text, location, (0x3A0D), ())                               \
  X(Flag, mailPermission, (0x3A0E), ())                         \
  X(Text, managerName, (0x3A4E), ())                            \
  X(Text, middleName, (0x3A44), ())                             \
  X(Text, mileage, (0x8534), ())                                \
  X(Text, mobilePhone, (0x3A1C), ())                            \
  X(Text, nickname, (0x3A4F), ())                               \
  X(Text, officeLocation, (0x3A19), ())                         \
  X(Text, organizationalIdNumber, (0x3A10), ())                 \
  X(Text, otherAddress, (0x801C), ())                           \
  X(Text, otherCity, (0x3A5F), ())                              \
  X(Text, otherCountry, (0x3A60), ())                           \
  X(Text, otherPhone, (0x3A1F), ())                             \
  X(Text, otherPostOfficeBox, (0x3A64), ())                     \
  X(Text, otherPostalCode, (0x3A61), ())                        \
  X(Text, otherState, (0x3A62), ())                             \
  X(Text, otherStreet, (0x3A63), ())                            \
  X(Text, pagerPhone, (0x3A21), ())                             \
  X(Text, personalHomePage, (0x3A50), ())                       \
  X(Text, preferredByName, (0x3A47), ())                        \
  X(Text, primaryFax, (0x3A23), ())                             \
  X(Text, primaryPhone, (0x3A1A), ())                           \
  X(Text, profession, (0x3A46), ())                             \
  X(Text, radioPhone, (0x3A1D), ())                             \
  X(Flag, sendRichInfo, (0x3A40), ())                           \
  X(Text, spouseName, (0x3A48), ())                             \
  X(Text, generation, (0x3A05), ())                             \
  X(Text, surname, (0x3A11), ())                                \
  X(Text, telexNumber, (0x3A2C), ())                            \
  X(Text, value8011, (0x8011), ())                              \
  X(Text, ttyTddPhone, (0x3A4B), ())                            \
  X(Text, instantMessagingAddress, (0x802A, 0x8062), (0x8293))  \
  X(I32, postalAddressId, (0x8022), ())                         \
  X(Text, referredBy, (0x800E), ())                             \
  X(Text, email1DisplayName, (0x8080), ())                      \
  X(Text, email2DisplayName, (0x8090), ())                      \
  X(Text, email3DisplayName, (0x80A0), ())                      \
  X(Time, weddingAnniversary, (0x3A41), ())                     \
  X(Text, childrensNames, (), ())                               \
  X(Text, userField1, (0x804F), ())                             \
  X(Text, userField2, (0x8050), ())                             \
  X(Text, userField3, (0x8051), ())                             \
  X(Text, userField4, (0x8052), ())                             \
  X(Text, yomiFirstName, (0x802C), ())                          \
  X(Text, yomiLastName, (0x802D), ())                           \
  X(Text, yomiCompanyName, (0x802E), ())                        \
  X(Hex64, email1EntryId, (0x8081), ())                         \
  X(Hex64, email2EntryId, (0x8091), ())                         \
  X(Hex64, email3EntryId, (0x80A1), ())                         \
  X(Text, userCertificate, (0x3A22), ())                        \
  X(Text, htmlUrl, (0x802B), ())                                \
  X(I32, distributionListChecksum, (0x804C), ())                \
  X(Text, distributionListName, (0x8053), ())

// JournalPart.
#define ITEM_JOURNAL_FIELDS(X)                                  \
  X(Time, logEnd, (0x8708), (0x82B6))                           \
  X(Time, logStart, (0x8706), (0x82B7))                         \
  X(Text, logType, (0x8700, 0x8712), (0x831A))                  \
  X(I32, logDuration, (0x8707, 0x8344), ())                     \
  X(Flag, logDocumentSaved, (0x870F), ())                       \
  X(Flag, logDocumentRouted, (0x8710), ())                      \
  X(Flag, logDocumentPrinted, (0x870E), ())                     \
  X(Flag, logDocumentPosted, (0x8711), ())

// AppointmentPart; 0x820E, 0x8209 and 0x8243 depend on the named-property list.
#define ITEM_APPOINTMENT_FIELDS(X)                              \
  X(Time, endTime, (), (0x810B))                                \
  X(Wide, startTimeZoneKey, (), ())                             \
  X(Wide, endTimeZoneKey, (), ())                               \
  X(Text, location, (0x8208), (0x8074))                         \
  X(Flag, reminderSet, (0x8503, 0x8001), ())                    \
  X(Time, reminderSignalTime, (0x8560), ())                     \
  X(I32, reminderDelta, (0x8501, 0x8076), ())                   \
  X(Text, reminderFileParameter, (0x851F), ())                  \
  X(Time, startTime, (0x820D), (0x810A))                        \
  X(Text, timeZoneDescription, (0x8234), (0x82CC))              \
  X(I32, busyStatus, (), ())                                    \
  X(I32, appointmentColor, (0x8214, 0x81FD), ())                \
  X(Flag, allDay, (0x8215, 0x81E1), ())                         \
  X(Text, recurrencePattern, (0x8232), (0x82CA))                \
  X(I32, recurrenceType, (0x8231, 0x81F2), ())                  \
  X(Time, clipStart, (0x8235), (0x81F3))                        \
  X(Time, clipEnd, (0x8236), (0x81F4))                          \
  X(I32, appointmentStateFlags, (0x8217), ())                   \
  X(I32, responseStatus, (0x8218), ())                          \
  X(Text, meetingWorkspaceUrl, (), ())                          \
  X(Text, toAttendees, (0x823B), ())                            \
  X(Text, allAttendees, (0x8238), ())                           \
  X(Flag, conferencingCheck, (0x8240), ())                      \
  X(I32, conferencingType, (0x8241), ())                        \
  X(Text, directory, (0x8242), ())                              \
  X(Text, organizerAlias, (), ())                               \
  X(Flag, autoStartCheck, (0x8244), ())                         \
  X(Text, collaborateDoc, (0x8247), ())                         \
  X(Text, netShowUrl, (0x8248), ())                             \
  X(Flag, allowExternalCheck, (0x8246), ())                     \
  X(Text, value8249, (0x8249), ())

// MessageRecord's own fields.
#define ITEM_RECORD_FIELDS(X)                                   \
  X(Buffer, entryIdText, (), ())                                \
  X(Text, messageClass, (), ())                                 \
  X(TextNotCopied, reservedText, (), ())                        \
  X(Text, comment, (0x3004), ())                                \
  X(I32, messageSize, (0x0E08), ())                             \
  X(Text, currentVersionName, (0x8554), ())                     \
  X(Hex64, recordKey, (0x0FF9), ())                             \
  X(Flag, responseRequested, (0x0063), ())                      \
  X(Time, creationTime, (0x3007), ())                           \
  X(Time, lastModificationTime, (0x3008), ())                   \
  X(Text, companies, (), ())                                    \
  X(Text, contactLinkName, (0x8586), ())                        \
  X(I32, recurring, (0x8223, 0x8002), ())                       \
  X(Flag, recipientReassignmentProhibited, (0x002B), ())

// FolderCounts (no flat mirror).
#define ITEM_FOLDER_COUNT_FIELDS(X)                             \
  X(I32, contentCount, (0x3602), ())                            \
  X(I32, unreadCount, (0x3603), ())                             \
  X(I32, associatedContentCount, (0x3617), ())

// StoreFolderIds (no flat mirror).
#define ITEM_STORE_ID_FIELDS(X)                                 \
  X(Text, wastebasketEntryId, (0x35E3), ())                     \
  X(Text, finderEntryId, (0x35E7), ())                          \
  X(Text, ipmSubtreeEntryId, (0x35E0), ())                      \
  X(Buffer, value7C07, (), ())                                  \
  X(I32, validFolderMask, (0x35DF), ())                         \
  X(I32, value67FF, (0x67FF), ())

// AttachmentRecord's buffers (UTF-16 texts and the data); the mapper fills
// them by code of its own, row by row.
#define ITEM_ATTACHMENT_FIELDS(X)                               \
  X(Buffer, fileName, (), ())                                   \
  X(Buffer, longFileName, (), ())                               \
  X(Buffer, mimeTag, (), ())                                    \
  X(Buffer, contentId, (), ())                                  \
  X(Buffer, data, (), ())                                       \
  X(Buffer, pathName, (), ())

// ---- the record's members and their release ----

#define ITEM_RECORD_MEMBER_Text(m) std::uint8_t* m = nullptr;
#define ITEM_RECORD_MEMBER_Narrow(m) std::uint8_t* m = nullptr;
#define ITEM_RECORD_MEMBER_Wide(m) std::uint8_t* m = nullptr;
#define ITEM_RECORD_MEMBER_TextNotCopied(m) std::uint8_t* m = nullptr;
#define ITEM_RECORD_MEMBER_Time(m) std::uint8_t* m = nullptr;
#define ITEM_RECORD_MEMBER_Buffer(m) std::uint8_t* m = nullptr;
#define ITEM_RECORD_MEMBER_I32(m) std::int32_t m = 0;
#define ITEM_RECORD_MEMBER_Flag(m) std::int32_t m = 0;
#define ITEM_RECORD_MEMBER_SizedText64(m) std::uint8_t* m = nullptr; std::uint64_t m##Size = 0;
#define ITEM_RECORD_MEMBER_SizedText32(m) std::uint8_t* m = nullptr; std::uint32_t m##Size = 0;
#define ITEM_RECORD_MEMBER_SizedNarrow64(m) std::uint8_t* m = nullptr; std::uint64_t m##Size = 0;
#define ITEM_RECORD_MEMBER_Hex64(m) std::uint8_t* m = nullptr; std::uint64_t m##Size = 0;
#define ITEM_RECORD_MEMBER_Hex32(m) std::uint8_t* m = nullptr; std::uint32_t m##Size = 0;
#define ITEM_RECORD_MEMBER_Blob64(m) std::uint8_t* m = nullptr; std::uint64_t m##Size = 0;
#define ITEM_RECORD_MEMBER(kind, m, ids, whileEmpty) ITEM_RECORD_MEMBER_##kind(m)

#define ITEM_RELEASE_Text(m) std::free(m);
#define ITEM_RELEASE_Narrow(m) std::free(m);
#define ITEM_RELEASE_Wide(m) std::free(m);
#define ITEM_RELEASE_TextNotCopied(m) std::free(m);
#define ITEM_RELEASE_Time(m) std::free(m);
#define ITEM_RELEASE_Buffer(m) std::free(m);
#define ITEM_RELEASE_I32(m)
#define ITEM_RELEASE_Flag(m)
#define ITEM_RELEASE_SizedText64(m) std::free(m);
#define ITEM_RELEASE_SizedText32(m) std::free(m);
#define ITEM_RELEASE_SizedNarrow64(m) std::free(m);
#define ITEM_RELEASE_Hex64(m) std::free(m);
#define ITEM_RELEASE_Hex32(m) std::free(m);
#define ITEM_RELEASE_Blob64(m) std::free(m);
#define ITEM_RELEASE(kind, m, ids, whileEmpty) ITEM_RELEASE_##kind(m)

// A parenthesised id list as a brace list's contents.
#define ITEM_IDS(...) __VA_ARGS__
