#include "app/ItemPreview.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/WorkerThreads.h"
#include "app/controls/UseShGetFileInfo.h"
#include "app/controls/VantrelGridCtrl.h"
#include "app/controls/VantrelStaticViewer.h"
#include "export/WriterSupport.h"
#include "platform/File.h"
#include "store/PstClass.h"

namespace fs = std::filesystem;

namespace {

// Preview kinds of the application object.
constexpr int kPreviewContact = 1;
constexpr int kPreviewAppointment = 2;
constexpr int kPreviewMail = 3;
constexpr int kPreviewDistList = 4;

constexpr char kBlankPage[] = "<html><head><title></title></head><body></body></html>";
constexpr char kPictureName[] = "ContactPicture.jpg";
constexpr char kRtfBodyName[] = "rtf-body.rtf";

struct RecordRelease {
  void operator()(MessageRecord* record) const { PstClass::FreeMessageRecord(record); }
};
using RecordHolder = std::unique_ptr<MessageRecord, RecordRelease>;

bool FileExists(const CString& path) {
  std::error_code error;
  return !path.IsEmpty() && fs::is_regular_file(fs::path(path.ToUtf8()), error);
}

// The preview kind of an item kind. An item without a message class (only
// Deep lists hold such) and any kind the table lacks preview as mail: its
// header, attachments and whatever body it has, never the layout of the
// item shown before it.
int PreviewKindOf(std::int32_t kind, const CString& messageClass) {
  switch (kind) {
    case itemkind::kContact: return kPreviewContact;
    case itemkind::kAppointment: return kPreviewAppointment;
    case itemkind::kOther: return messageClass == "IPM.DistList" ? kPreviewDistList : kPreviewMail;
    default: return kPreviewMail;
  }
}

// The name of an attachment record: its long file name, else its short one.
CString AttachmentName(const AttachmentRecord& attachment) {
  CString name = writers::RecordText(attachment.longFileName);
  if (name.IsEmpty()) name = writers::RecordText(attachment.fileName);
  return name;
}

// Expands the compressed RTF body into `path`; false when there is none or
// it cannot be expanded or written.
bool WriteRtfBody(const MessageEnvelope& envelope, const CString& path) {
  if (envelope.rtfCompressed == nullptr || envelope.rtfCompressedSize < 8) return false;
  char* raw = PstClass::DecompressRtf(envelope.rtfCompressed, envelope.rtfCompressedSize);
  if (raw == nullptr) return false;
  const std::uint8_t* header = envelope.rtfCompressed;
  const std::uint32_t rawSize = static_cast<std::uint32_t>(header[4]) | (static_cast<std::uint32_t>(header[5]) << 8) |
                                (static_cast<std::uint32_t>(header[6]) << 16) |
                                (static_cast<std::uint32_t>(header[7]) << 24);
  const bool written = writers::WriteWholeFile(path, raw, rawSize);
  std::free(raw);
  return written;
}

// Shows the RTF file in the rich-text box, or empties the box without one.
void ShowRtfBody(CVantrelStaticViewer& viewer, const CString& path) {
  if (FileExists(path)) {
    viewer.LoadRtfFile(path);
  } else {
    viewer.ClearRichText();
  }
}

}  // namespace

CString MakePreviewFileStem(const CString& folder) {
  if (folder.IsEmpty()) return CString();
  // Like the system's unique names: a counter that starts from the clock and
  // skips every name one of the preview's files already holds.
  static std::atomic<unsigned> counter{
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
  for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
    const unsigned unique = (counter.fetch_add(1) % 0xFFFF) + 1;
    CString stem;
    stem.Format("%sTmp%X", folder, unique);
    bool taken = false;
    for (const char* extension : {".tmp", ".html", ".mht", ".rtf"}) {
      std::error_code error;
      if (fs::exists(fs::symlink_status(fs::path((stem + extension).ToUtf8()), error))) taken = true;
    }
    if (!taken) return stem;
  }
  return CString();
}

CString CMainFrame::CreateBlankPreviewFile() {
  const CString stem = MakePreviewFileStem(theApp.GetTempFolderPath());
  if (stem.IsEmpty()) return CString();
  const CString path = stem + ".html";
  std::string page("\xFF\xFE", 2);
  for (const char* p = kBlankPage; *p != '\0'; ++p) {
    page += *p;
    page += '\0';
  }
  writers::WriteWholeFile(path, page.data(), page.size());
  return path;
}

LRESULT CMainFrame::OnItemClicked(WPARAM rowId, LPARAM) {
  if (RefuseWhileBusy()) {
    // The click has already highlighted its row: the highlight goes back to
    // the row the viewer shows.
    if (m_pGrid) m_pGrid->SelectShownRow();
    return 0;
  }
  m_nClickedRowId = static_cast<int>(rowId);
  // Marked here too: a click refused before the preview thread has looked
  // the row up puts the highlight back on this one.
  if (m_pGrid) m_pGrid->SetShownRowId(m_nClickedRowId);
  theApp.SetProcessRunning(1);
  theApp.RemoveTempFolder();
  if (m_pViewer) m_pViewer->ResetView();
  if (!BeginWorkerThread([this] { return PreviewThreadProc(this); })) {
    theApp.SetProcessRunning(0);
    return 0;
  }
  return 1;
}

unsigned PreviewThreadProc(CMainFrame* frame) {
  frame->ShowItemPreview(frame->m_nClickedRowId);
  theApp.SetProcessRunning(0);
  return 1;
}

void CMainFrame::ShowItemPreview(int rowId) {
  CVantrelGridCtrl* grid = m_pGrid;
  CVantrelStaticViewer* viewer = m_pViewer;
  PstClass* store = m_pStore;
  if (grid == nullptr || viewer == nullptr) return;
  const std::optional<CGridRow> row = grid->FindRowByID(rowId);
  // Also for the listing's first row, which no click has highlighted.
  grid->SetShownRowId(row ? rowId : -1);
  grid->SelectShownRow();
  if (!row) return;

  // The row's data word indexes the current store's vectors only when it lies
  // inside them: a row of an earlier run or of a snapshot may carry any word.
  const bool deep = theApp.m_nRecoveryMode == 3;
  const DWORD_PTR index = row->GetData();
  std::uint64_t nodeId = 0;
  RecordHolder item;
  if (store != nullptr) {
    if (deep) {
      if (index < store->m_deepScanRecords.size()) {
        const DeepScanRecord record = store->m_deepScanRecords[index];
        item.reset(store->ReadMessageAtOffset(record.heapOffset, record.heapLength));
      }
    } else if (index < store->m_nodes.size()) {
      nodeId = store->m_nodes[index].nid;
      item.reset(store->GetMessageRecord(nodeId));
    }
  }

  LoadViewerFile(CreateBlankPreviewFile());
  SetOutputTab(1);
  const CString temp = theApp.GetTempFolderPath();
  if (!item || item->envelope == nullptr) return;
  MessageEnvelope& envelope = *item->envelope;

  const bool ansi = writers::HoldsAnsiTexts(*store);
  const CString messageClass = writers::StoreText(*store, item->messageClass);
  // With no private temporary folder nothing is written: no file lands elsewhere.
  const CString stem = MakePreviewFileStem(temp);
  const CString mhtPath = stem.IsEmpty() ? CString() : stem + ".mht";
  const CString rtfPath = stem.IsEmpty() ? CString() : stem + ".rtf";

  const int kind = PreviewKindOf(item->kind, messageClass);
  theApp.m_nPreviewKind = kind;
  CString plainBody;
  if (kind == kPreviewMail) {
    if (!mhtPath.IsEmpty()) store->SaveItemAsEml(item.get(), mhtPath, deep ? 0 : nodeId, 0, temp);
    plainBody = writers::StoreText(*store, envelope.body);
  }
  if (kind != kPreviewDistList && !rtfPath.IsEmpty()) WriteRtfBody(envelope, rtfPath);

  viewer->SetHeaderText(CVantrelStaticViewer::SubjectLine, row->GetValue(kGridColumnSubject));
  viewer->SetHeaderText(CVantrelStaticViewer::SenderLine, row->GetValue(kGridColumnFrom));
  viewer->SetHeaderText(CVantrelStaticViewer::RecipientsLine, writers::StoreText(*store, envelope.displayTo));
  viewer->SetHeaderText(CVantrelStaticViewer::DateLine, row->GetValue(kGridColumnDate));
  viewer->Invalidate();

  std::vector<CString> names;
  for (const AttachmentRecord* a = item->attachments; a != nullptr; a = a->next) names.push_back(AttachmentName(*a));
  // The label stands only over a name: the writer's RTF copy and nameless
  // records are not listed.
  bool listed = false;
  for (const CString& name : names) {
    if (name.IsEmpty() || name.CompareNoCase(CString(kRtfBodyName)) == 0) continue;
    viewer->AddAttachment(name, CUseShGetFileInfo::GetFileIconIndex(name, TRUE));
    listed = true;
  }
  viewer->SetHeaderText(CVantrelStaticViewer::AttachmentsLabel, listed ? CString("Attachments: ") : CString());
  viewer->Invalidate();

  if (kind == kPreviewMail) {
    if (envelope.html != nullptr) {
      if (FileExists(mhtPath)) {
        viewer->ShowBrowser(SW_SHOW, SW_HIDE);
        LoadViewerFile(mhtPath);
      }
    } else {
      // The browser would cover the text boxes below the header.
      viewer->ShowBrowser(SW_HIDE, SW_SHOW);
      viewer->ShowFieldList(false);
      if (!plainBody.IsEmpty()) viewer->SetEditText(plainBody);
      ShowRtfBody(*viewer, rtfPath);
    }
    return;
  }

  // Contacts, appointments, distribution lists: the first attachment named
  // like the contact picture is saved under its sanitised name, which by that
  // comparison holds no path part.
  int position = 0;
  for (const CString& name : names) {
    ++position;
    const CString safeName = CVantrelToolsKestruneApp::SanitizeFileName(name);
    if (safeName.CompareNoCase(CString(kPictureName)) != 0) continue;
    if (!temp.IsEmpty()) {
      const CString picture = temp + safeName;
      std::error_code error;
      fs::remove(fs::path(picture.ToUtf8()), error);  // a link left there is removed, not followed
      store->SaveAttachmentToFile(item.get(), picture, position, deep ? 0 : nodeId);
    }
    break;
  }

  viewer->ShowBrowser(SW_HIDE, SW_SHOW);
  viewer->ShowEditBox(false);
  ShowRtfBody(*viewer, rtfPath);
  viewer->ClearFields();
  switch (kind) {
    case kPreviewContact:
      if (item->contact != nullptr) ansi ? FillContactFieldsAnsi(item.get()) : FillContactFields(item.get());
      break;
    case kPreviewAppointment:
      ansi ? FillAppointmentFieldsAnsi(item.get()) : FillAppointmentFields(item.get());
      break;
    case kPreviewDistList: FillDistListMembers(item.get()); break;
    default: break;
  }
}
