#include "app/MessageClassTable.h"


#include "app/controls/VantrelGridCtrl.h"
#include "store/MessageSummary.h"

namespace {

constexpr MessageClassEntry kMessageClassTable[] = {
    {"IPM.Task", "Task", 0},
    {"IPM.TaskRequest.Update", "Task", 1},
    {"IPM.TaskRequest", "Task", 2},
    {"IPM.TaskRequest.Decline", "Task", 3},
    {"IPM.TaskRequest.Accept", "Task", 4},
    {"IPM.TaskRequest.*", "Task", 5},
    {"IPM.StickyNote", "Email", 7},
    {"IPM.Activity", "Journal", 8},
    {"IPM.DistList", "Email", 9},
    {"IPM.Contact", "Contact", 10},
    {"IPM.Schedule.Meeting", "Calendar", 11},
    {"IPM.Schedule.Meeting.Notification", "Calendar", 12},
    {"IPM.Schedule.Meeting.Resp.*", "Calendar", 13},
    {"IPM.Schedule.Meeting.Resp.Tent", "Calendar", 14},
    {"IPM.Schedule.Meeting.Resp.Pos", "Calendar", 15},
    {"IPM.Schedule.Meeting.Resp.Neg", "Calendar", 16},
    {"IPM.Schedule.Meeting.Request", "Calendar", 17},
    {"IPM.Schedule.Meeting.Canceled", "Calendar", 18},
    {"IPM.Schedule.Meeting.*", "Calendar", 19},
    {"IPM.Appointment", "Calendar", 20},
    {"IPM.Note.my custem email", "Email", 22},
    {"IPM.Sharing.*", "Email", 23},
    {"IPM.Sharing", "Email", 24},
    {"IPM.Document", "Email", 25},
    {"IPM.OLE.Class", "Email", 26},
    {"IPM.Outlook.Recall", "Email", 27},
    {"IPM.Remote", "Email", 28},
    {"IPM.Resend", "Email", 29},
    {"IPM.Note.SMIME.MultipartSigned", "Email", 30},
    {"IPM.Note.SMIME", "Email", 31},
    {"IPM.Note.Mobile.MMS", "Email", 32},
    {"IPM.Note.Mobile.SMS", "Email", 33},
    {"IPM.Note.Microsoft.Fax", "Email", 34},
    {"IPM.Note.Microsoft.Voicemail", "Email", 35},
    {"IPM.Note", "Email", 38},
    {"", "Email", 38},
    {"IPM.Note.Secure.Sign", "Email", 39},
    {"IPM.Note.Secure", "Email", 40},
    {"IPM.Report", "Email", 41},
    {"IPM.Note.Rules.ReplyTemplate.Microsoft", "Email", 42},
    {"IPM.Recall.Report", "Email", 43},
    {"IPM.Note.Rules.Oof.Template.Microsoft", "Email", 44},
    {"IPM.Note.IMC.Notification", "Email", 45},
    {"IPM", "Email", 46},
    {"IPM.Post", "Email", 47},
    {"REPORT.IPM.*", "Email", 48},
    {"IPM.Post.Rss", "Email", 49},
};

}  // namespace

std::optional<int> KnownImportanceImage(const CString& importance) {
  if (importance.CompareNoCase(CString("High")) == 0) return kGridImageHighImportance;
  if (importance.CompareNoCase(CString("Normal")) == 0) return kGridImageNormalImportance;
  return std::nullopt;
}

std::optional<MessageClassEntry> LookupMessageClass(const CString& messageClass) {
  for (const MessageClassEntry& entry : kMessageClassTable) {
    if (messageClass.CompareNoCase(CString(entry.messageClass)) == 0) return entry;
  }
  return std::nullopt;
}

CGridRow BuildItemRow(const MessageSummary& summary, long long rowNumber, DWORD_PTR data) {
  CGridRow row(kGridColumnCount);
  CString number;
  number.Format("%lld", rowNumber);
  row.SetValue(kGridColumnNumber, number);
  row.SetImage(kGridColumnNumber, KnownImportanceImage(summary.importance).value_or(kGridImageOtherImportance));
  if (const auto entry = LookupMessageClass(summary.messageClass)) {
    row.SetValue(kGridColumnItemType, CString(entry->typeText));
    row.SetImage(kGridColumnItemType, entry->image);
  }
  if (summary.hasAttachment != 0) {
    row.SetValue(kGridColumnAttachment, CString("Yes"));
    row.SetImage(kGridColumnAttachment, kGridImageAttachment);
  }
  row.SetValue(kGridColumnFrom, summary.sender);
  row.SetValue(kGridColumnSubject, summary.subject);
  row.SetValue(kGridColumnDate, summary.deliveryTime);
  row.SetData(data);
  return row;
}
