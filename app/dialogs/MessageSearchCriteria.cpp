#include "app/dialogs/MessageSearchCriteria.h"

#include <QDate>
#include <QTime>

#include "app/MessageClassTable.h"
#include "platform/FileTime.h"
#include "store/ByteOrder.h"
#include "store/MessageRecord.h"
#include "store/MessageSummary.h"

namespace {

constexpr int kNoImage = -1;
constexpr int kDefaultItemTypeImage = 1;
// The table's task entry keeps the default image in the result list.
constexpr const char* kTaskClass = "IPM.Task";
// The times a calendar date can hold, and the years of the pickers' date type.
constexpr std::uint64_t kLastFileTime = 0x7FFFFFFFFFFFFFFFULL;
constexpr int kFirstDateYear = 100;
constexpr int kLastDateYear = 9999;

bool ContainsCriterion(const CString& text, const CString& upperCriterion) {
  return upperCriterion.IsEmpty() || UpperCaseAscii(text).Find(upperCriterion) >= 0;
}

// Invalid dates never pass a date test.
bool IsValid(const OleDateTime& date) { return date.m_status == OleDateTime::valid; }

}  // namespace

OleDateTime MessageSearchCriteria::ZeroSearchDate() {
  OleDateTime zero;
  zero.m_dt = 0.0;
  zero.m_status = OleDateTime::valid;
  return zero;
}

CString UpperCaseAscii(const CString& text) {
  CString upper = text;
  for (int i = 0; i < upper.GetLength(); ++i) {
    const char16_t c = upper[i];
    if (c >= u'a' && c <= u'z') upper.SetAt(i, static_cast<char16_t>(c - u'a' + u'A'));
  }
  return upper;
}

OleDateTime SearchItemDate(const MessageRecord* record) {
  if (record == nullptr) return MessageSearchCriteria::ZeroSearchDate();
  const std::uint8_t* time = nullptr;
  if (record->envelope != nullptr && record->envelope->deliveryTime != nullptr) {
    time = record->envelope->deliveryTime;
  } else if (record->creationTime != nullptr) {
    time = record->creationTime;
  }
  if (time == nullptr) return MessageSearchCriteria::ZeroSearchDate();
  SYSTEMTIME local;
  OleDateTime date;
  date.m_status = OleDateTime::invalid;
  const std::uint64_t fileTime = GetLe64(time);
  if (fileTime > kLastFileTime || !FileTimeToLocalSystemTime(fileTime, local)) return date;
  if (local.wYear < kFirstDateYear || local.wYear > kLastDateYear) return date;
  const QDate day(local.wYear, local.wMonth, local.wDay);
  const QTime clock(local.wHour, local.wMinute, local.wSecond, local.wMilliseconds);
  if (!day.isValid() || !clock.isValid()) return date;
  return OleDateTime::FromQDateTime(QDateTime(day, clock));
}

bool MatchesSearchCriteria(const MessageSummary& summary, const OleDateTime& itemDate,
                           const MessageSearchCriteria& criteria) {
  if (!ContainsCriterion(summary.sender, criteria.from)) return false;
  if (!ContainsCriterion(summary.displayTo, criteria.to)) return false;
  if (!ContainsCriterion(summary.subject, criteria.subject)) return false;
  if (criteria.receivedBefore &&
      !(IsValid(itemDate) && IsValid(criteria.beforeDate) && itemDate < criteria.beforeDate)) {
    return false;
  }
  if (criteria.receivedAfter && !(IsValid(itemDate) && IsValid(criteria.afterDate) && criteria.afterDate < itemDate)) {
    return false;
  }
  if (criteria.hasAttachments && summary.hasAttachment == 0) return false;
  return true;
}

bool IsUnreadSummary(const MessageSummary& summary) {
  return summary.readFailed || summary.messageClass.IsEmpty();
}

int SearchImportanceImage(const CString& importance) { return KnownImportanceImage(importance).value_or(kNoImage); }

int SearchItemTypeImage(const CString& messageClass) {
  const auto entry = LookupMessageClass(messageClass);
  if (!entry || CString(entry->messageClass) == kTaskClass) return kDefaultItemTypeImage;
  return entry->image;
}
