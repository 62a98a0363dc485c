// What the message search tests of one item: the criteria as read from the
// dialog, the item's date and the test itself. Texts compare as substrings
// after upper-casing both sides in the C locale (only a to z change).
#pragma once

#include "app/DateRange.h"
#include "platform/CString.h"

struct MessageRecord;
struct MessageSummary;

struct MessageSearchCriteria {
  // Upper-cased; an empty text is no criterion.
  CString from;
  CString to;
  CString subject;
  bool hasAttachments = false;
  bool receivedBefore = false;
  bool receivedAfter = false;
  // Full date and time of the ticked pickers; the zero date otherwise.
  OleDateTime beforeDate = ZeroSearchDate();
  OleDateTime afterDate = ZeroSearchDate();

  // 30 December 1899, 00:00, valid: the date of an item without one.
  static OleDateTime ZeroSearchDate();
};

// Only the ASCII letters a to z become upper case.
CString UpperCaseAscii(const CString& text);

// The item's date: its delivery time, else its creation time, in local time;
// the zero date when the record has neither, an invalid date when the time
// cannot be converted.
OleDateTime SearchItemDate(const MessageRecord* record);

// True when every active criterion holds for the item.
bool MatchesSearchCriteria(const MessageSummary& summary, const OleDateTime& itemDate,
                           const MessageSearchCriteria& criteria);

// Whether the store could not read the summary of a folder's child; such a
// child is passed over.
bool IsUnreadSummary(const MessageSummary& summary);

// The result list's images: importance (-1 for no picture), item type (1 for
// a class the table lacks, and for tasks).
int SearchImportanceImage(const CString& importance);
int SearchItemTypeImage(const CString& messageClass);
