// Row clicks preview items of a builder store and of real samples: the mail
// as an MHT page or as plain text and RTF, contacts with their picture and
// fields, appointments, distribution lists, Deep rows, rows whose data word
// fits no vector, rows reached by keys, the refusal while busy and where it
// leaves the highlight.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QWebEnginePage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "RecoveryTestSupport.h"
#include "app/AppMessages.h"
#include "app/ItemPreview.h"
#include "app/MessageClassTable.h"
#include "app/controls/AttachmentList.h"
#include "app/controls/RichEditCtrl.h"
#include "app/controls/TabWnd.h"
#include "app/controls/VantrelStaticViewer.h"
#include "app/controls/VantrelToolsWebBrowser.h"
#include "platform/CodePage.h"
#include "store/PstClass.h"
#include "tests/fixtures/ImageFile.h"
#include "tests/fixtures/MessageBuilder.h"

namespace fs = std::filesystem;

namespace {

using fixtures::Bytes;
using fixtures::PropSpec;

// The compression-type word that UncompressedRtf writes as the third header word.
constexpr std::uint32_t kMela = 0x414C454D;

// A compressed-RTF value that holds its text uncompressed.
Bytes UncompressedRtf(const std::string& rtf) {
  // The first header word counts every byte after itself: the 12 bytes of the other three header
  // words plus the text. For the 17-character "{\\rtf1 html twin}" this gives 29, then 17, then
  // kMela, then a zero fourth word, and 33 bytes in all.
  Bytes out = fixtures::Le32Bytes(static_cast<std::uint32_t>(rtf.size() + 12));
  for (const Bytes& part : {fixtures::Le32Bytes(static_cast<std::uint32_t>(rtf.size())), fixtures::Le32Bytes(kMela),
                            fixtures::Le32Bytes(0)}) {
    out.insert(out.end(), part.begin(), part.end());
  }
  out.insert(out.end(), rtf.begin(), rtf.end());
  return out;
}

// Keys the property by the builder's id for the named property with this lid, so the item carries
// it as a named property rather than under a fixed tag.
PropSpec Named(fixtures::MessageStoreBuilder& b, std::uint32_t lid, std::uint16_t type, Bytes value) {
  return {b.NamedId(lid), type, std::move(value)};
}

// The name property is added only for a non-empty name. The second attachment of the HTML mail
// therefore has no name, and the first test expects it to be left out of the listed attachments.
fixtures::AttachmentSpec ByValue(const fixtures::MessageStoreBuilder& b, std::u16string_view name, Bytes data) {
  fixtures::AttachmentSpec a;
  a.properties = {fixtures::Int32Prop(0x3705, 1), fixtures::BinaryProp(0x3701, std::move(data))};
  if (!name.empty()) a.properties.push_back(b.Text(0x3707, name));
  return a;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file in binary mode. A file that cannot be opened gives an empty string,
  // because the stream iterator starts at its end.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Item text is untrusted: its script must not run in the viewer.
constexpr char kHtmlBody[] =
    "<html><body><p>Q3 numbers</p><script>document.body.innerHTML='scripted';</script></body></html>";

// Copies the characters without the terminating zero, so the stored body ends at the closing tag.
Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Node ids of the messages SetUp adds to the Inbox, plus the data block id of the HTML mail, which
// the Deep row test looks up in the built image.
struct Items {
  std::uint32_t html = 0, plain = 0, contact = 0, appointment = 0, distList = 0, classless = 0;
  std::uint64_t htmlBlock = 0;
};

// Each test gets a fresh store image, built from the specs below and opened through the frame's
// own open command, so every row and click goes through the same path as a store opened by hand.
class ItemPreviewTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // With the Unicode layout, string properties take the type that b.Text gives, which the
    // appointment's named Location property copies.
    fixtures::MessageStoreBuilder b({.layout = fixtures::Layout::Unicode});
    const std::uint32_t inbox = b.AddFolder(u"Inbox");

    fixtures::MessageSpec html;
    html.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, u"Quarterly"), b.Text(0x0E04, u"Ann; Bob"),
                       b.Text(0x0042, u"Cy"), fixtures::BinaryProp(0x1013, AsBytes(kHtmlBody)),
                       fixtures::BinaryProp(0x1009, UncompressedRtf("{\\rtf1 html twin}"))};
    html.attachments = {ByValue(b, u"report.pdf", {'%', 'P', 'D', 'F'}), ByValue(b, u"", {1}),
                        ByValue(b, u"notes.txt", {'n'})};
    m_items.html = b.AddMessage(html, inbox);
    // Must be read right after the HTML mail is added and before the next AddMessage, so that the
    // block id belongs to that mail.
    m_items.htmlBlock = b.LastDataBid();

    fixtures::MessageSpec plain;
    plain.properties = {b.Text(0x001A, u"IPM.Note"), b.Text(0x0037, u"Plain one"),
                        b.Text(0x1000, u"Hello in plain text"),
                        fixtures::BinaryProp(0x1009, UncompressedRtf("{\\rtf1 Hello in rich text}"))};
    m_items.plain = b.AddMessage(plain, inbox);

    fixtures::MessageSpec contact;
    contact.properties = {b.Text(0x001A, u"IPM.Contact"), b.Text(0x0037, u"Ann Lee"), b.Text(0x3A06, u"Ann"),
                          b.Text(0x3A11, u"Lee"), b.Text(0x3A16, u"Acme"), b.Text(0x3A1C, u"555-0100")};
    contact.attachments = {ByValue(b, u"notes.txt", {'n'}), ByValue(b, u"ContactPicture.jpg", {0xFF, 0xD8, 0xFF, 7})};
    m_items.contact = b.AddMessage(contact, inbox);

    fixtures::MessageSpec appointment;
    appointment.properties = {b.Text(0x001A, u"IPM.Appointment"), b.Text(0x0037, u"Planning"),
                              Named(b, 0x8208, b.Text(0, u"").type, b.TextBytes(u"Room 4")),
                              Named(b, 0x8205, 0x0003, fixtures::Le32Bytes(2))};
    m_items.appointment = b.AddMessage(appointment, inbox);

    fixtures::MessageSpec distList;
    distList.properties = {
        b.Text(0x001A, u"IPM.DistList"), b.Text(0x0037, u"Team"),
        Named(b, 0x8054, 0x1102,
              fixtures::MultiValue({fixtures::OneOffEntryId(u"A", u"SMTP", u"a@example.com", true),
                                    fixtures::OneOffEntryId(u"B", u"SMTP", u"b@example.com", true),
                                    fixtures::OneOffEntryId(u"C", u"SMTP", u"c@example.com", true)}))};
    m_items.distList = b.AddMessage(distList, inbox);

    fixtures::MessageSpec classless;
    // Has no message class property at all. The test that uses it checks that the preview falls
    // back to the text layout instead of keeping the layout of the item shown before.
    classless.properties = {b.Text(0x0037, u"No class"), b.Text(0x1000, u"Found bytes")};
    m_items.classless = b.AddMessage(classless, inbox);

    // Build is called only after every message has been added, so the image holds all six of them.
    m_built = b.Build();
    m_path = fs::path(m_tempBase.path().toStdString()) / "items.ost";
    fixtures::WriteImageFile(m_path, m_built.image);

    // Catches any message box the open command raises, and the settings answer supplies the path
    // and encryption value in place of the dialog.
    MessageBoxRecorder boxes;
    SettingsDialogAnswer answer({.ostPath = m_path.string(), .encryption = 0});
    m_frame->OnCommand(ID_OPEN_FILE);
    ASSERT_TRUE(WaitForIdle());
    ASSERT_NE(m_frame->m_pStore, nullptr);
  }
  // Clears the busy flag and waits for every worker to end before taking anything down. The
  // recovery mode goes back to 1 because some tests set it to other values. The tree and grid are
  // emptied before the store is released.
  void TearDown() override {
    theApp.SetProcessRunning(0);
    EXPECT_TRUE(WaitUntil([] { return RunningWorkerCount() == 0; }));
    theApp.m_nRecoveryMode = 1;
    m_frame->GetTree()->DeleteAllItems();
    m_frame->GetGrid()->RemoveAll();
    m_frame->ReplaceStore(nullptr);
    FrameTest::TearDown();
  }

  // A grid row for a message node as the listing builds it; its id.
  int AddRow(std::uint32_t nid) {
    PstClass& store = *m_frame->m_pStore;
    for (std::size_t i = 0; i < store.m_nodes.size(); ++i) {
      if (store.m_nodes[i].nid != nid) continue;
      const MessageSummary summary = *store.ReadItemSummary(nid);
      // The row's data word is the node's index in m_nodes, not its nid. The data word test shows
      // that in mode 1 a word equal to m_nodes.size() is out of range. The optional summary is
      // dereferenced without a check.
      return m_frame->GetGrid()->AddRow(BuildItemRow(summary, 1, static_cast<DWORD_PTR>(i)));
    }
    // Reports the missing nid and returns -1, which Click then treats as a row that does not
    // exist.
    ADD_FAILURE() << "no node " << nid;
    return -1;
  }
  // A row carrying only a subject and a chosen data word, so that tests can give the click handler
  // words that fit no vector.
  int AddRowWithData(DWORD_PTR data, const char* subject) {
    CGridRow row = m_frame->GetGrid()->CreateRow(kGridColumnCount);
    row.SetValue(kGridColumnSubject, CString(subject));
    row.SetData(data);
    return m_frame->GetGrid()->AddRow(row);
  }
  LRESULT Click(int rowId) {
    // Sent synchronously, so the return value shows whether the preview was started. Tests expect
    // 1 for a started preview and 0 for a refusal.
    const LRESULT started = SendMessageW(m_frame, WM_GRID_ITEM_CLICKED, static_cast<WPARAM>(rowId), 0);
    EXPECT_TRUE(WaitForIdle());
    // Runs events still queued after the workers go idle, so that viewer and tab changes have
    // landed before the caller asserts.
    QCoreApplication::processEvents();
    return started;
  }

  // A left click on the row with this id, given to the grid's table as the mouse gives it.
  void ClickGridRow(int rowId) {
    CVantrelGridCtrl& grid = *m_frame->GetGrid();
    QTableView* view = grid.GetTableView();
    // Row ids and visible positions can differ, so the id is first mapped to its shown index. The
    // click then lands in the middle of that row's Subject cell.
    for (int shown = 0; shown < grid.GetVisibleRowCount(); ++shown) {
      if (grid.GetVisibleRowId(shown) != rowId) continue;
      QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                        view->visualRect(view->model()->index(shown, kGridColumnSubject)).center());
      return;
    }
    // The failure is reported and no click is sent.
    ADD_FAILURE() << "row " << rowId << " is not shown";
  }
  LRESULT ClickInbox() {
    HTREEITEM inbox = FindTreeItem(*m_frame->GetTree(), "Inbox");
    EXPECT_NE(inbox, nullptr);
    // A click on the folder's label, which lists the folder's rows in the grid and then previews
    // the first row.
    return SendMessageW(m_frame, WM_TREE_ITEM_CLICKED, TVHT_ONITEMLABEL, reinterpret_cast<LPARAM>(inbox));
  }
  std::string RowSubject(int rowId) {
    const std::optional<CGridRow> row = m_frame->GetGrid()->FindRowByID(rowId);
    // Returns "(no row)" for a missing id, a text that no header in these tests equals.
    return row ? row->GetValue(kGridColumnSubject).ToUtf8() : std::string("(no row)");
  }

  CVantrelStaticViewer& Viewer() { return *m_frame->GetViewer(); }
  std::string Header(CVantrelStaticViewer::HeaderLine line) { return Viewer().GetHeaderText(line).ToUtf8(); }
  std::vector<std::string> Attachments() {
    std::vector<std::string> names;
    CAttachmentList* list = Viewer().GetAttachmentList();
    for (int i = 0; i < list->GetItemCount(); ++i) names.push_back(list->GetItemText(i).ToUtf8());
    return names;
  }
  // Keeps only names starting with "Tmp" plus the saved contact picture. Sorting lets two listings
  // be compared whatever order the directory gives.
  std::vector<std::string> TempFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(theApp.GetTempFolderPath().ToUtf8())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("Tmp", 0) == 0 || name == "ContactPicture.jpg") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Finds the first row whose column 0 matches the label and returns its column 1. A missing label
  // fails the test and gives an empty string.
  std::string FieldValue(const std::string& label) {
    CVantrelListCtrl* list = Viewer().GetFieldList();
    for (int i = 0; i < list->GetItemCount(); ++i) {
      if (list->GetItemText(i, 0).ToUtf8() == label) return list->GetItemText(i, 1).ToUtf8();
    }
    ADD_FAILURE() << "no row " << label;
    return {};
  }
  std::vector<std::string> FieldLabels() {
    std::vector<std::string> labels;
    CVantrelListCtrl* list = Viewer().GetFieldList();
    for (int i = 0; i < list->GetItemCount(); ++i) labels.push_back(list->GetItemText(i, 0).ToUtf8());
    return labels;
  }
  // isVisibleTo checks visibility relative to the viewer. These checks therefore hold even in
  // tests that never show the frame.
  bool BrowserShown() { return Viewer().GetBrowser()->isVisibleTo(&Viewer()); }
  bool EditShown() { return Viewer().GetEditBox()->isVisibleTo(&Viewer()); }
  bool RichShown() { return Viewer().GetRichEdit()->isVisibleTo(&Viewer()); }
  bool FieldsShown() { return Viewer().GetFieldList()->isVisibleTo(&Viewer()); }

  Items m_items;
  fixtures::BuiltStore m_built;
  fs::path m_path;
};

TEST_F(ItemPreviewTest, AMailWithAnHtmlBodyShowsItsMhtInTheBrowser) {
  MessageBoxRecorder boxes;
  const int row = AddRow(m_items.html);
  // A started preview returns 1, and the mail takes preview kind 3.
  EXPECT_EQ(Click(row), 1);
  EXPECT_EQ(theApp.m_nPreviewKind, 3);
  // Tab 1 is the "File Viewer" tab, which the preview turns to once it has found its row.
  EXPECT_EQ(m_frame->GetOutputTabs()->currentIndex(), 1);
  EXPECT_EQ(Header(CVantrelStaticViewer::SubjectLine), "Quarterly");
  // The sender header is compared with the From cell that BuildItemRow filled, rather than with a
  // fixed string.
  EXPECT_EQ(Header(CVantrelStaticViewer::SenderLine), m_frame->GetGrid()->FindRowByID(row)->GetValue(kGridColumnFrom).ToUtf8());
  EXPECT_EQ(Header(CVantrelStaticViewer::RecipientsLine), "Ann; Bob");
  EXPECT_EQ(Header(CVantrelStaticViewer::AttachmentsLabel), "Attachments: ");
  // The nameless record is left out; the rtf-body.rtf record the EML writer adds is not shown.
  std::vector<std::string> names = Attachments();
  std::sort(names.begin(), names.end());
  // Sorted so that the check does not depend on the order in which the list adds records.
  EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "report.pdf"}));

  // The blank page, then the .mht and .rtf under one name of their own.
  const std::vector<std::string> files = TempFiles();
  // Exactly three temp files are expected: the blank page plus the .mht and .rtf of this mail.
  ASSERT_EQ(files.size(), 3u) << ::testing::PrintToString(files);
  std::string html, mht, rtf;
  // Each name is sorted into html, mht or rtf by its extension. Anything that is neither .html nor
  // .mht lands in rtf, and the next line checks that it really ends in .rtf.
  for (const std::string& f : files) {
    (f.ends_with(".html") ? html : f.ends_with(".mht") ? mht : rtf) = f;
  }
  ASSERT_TRUE(rtf.ends_with(".rtf"));
  // The .mht and .rtf share one stem (the name minus its four-character extension), while the
  // blank page's stem differs from both.
  EXPECT_EQ(mht.substr(0, mht.size() - 4), rtf.substr(0, rtf.size() - 4));
  EXPECT_NE(html.substr(0, html.size() - 5), mht.substr(0, mht.size() - 4));
  // The body was stored uncompressed, so the saved .rtf holds exactly the raw text.
  EXPECT_EQ(ReadFile(fs::path(theApp.GetTempFolderPath().ToUtf8()) / rtf), "{\\rtf1 html twin}");
  EXPECT_NE(ReadFile(fs::path(theApp.GetTempFolderPath().ToUtf8()) / mht).find("text/html"), std::string::npos);
  // The viewer's file is the .mht, not the blank page.
  EXPECT_TRUE(m_frame->m_strViewerFile.Get().ToUtf8().ends_with(mht));
  EXPECT_TRUE(BrowserShown());
  EXPECT_FALSE(EditShown() || RichShown() || FieldsShown());
  // The busy flag is back at 0 once the preview has ended, so the next click is not refused.
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
  EXPECT_TRUE(boxes.Boxes().empty());

  // The page as the browser shows it once loaded: the body's text, its script not run.
  auto text = std::make_shared<QString>();
  // The text arrives through an asynchronous callback, so text and done are shared pointers that
  // outlive this lambda if the callback comes late. Each attempt waits for one callback. An
  // attempt whose callback never comes ends the outer wait, and the checks below then tell that
  // timeout apart from the expected text.
  EXPECT_TRUE(WaitUntil([&] {
    auto done = std::make_shared<bool>(false);
    Viewer().GetBrowser()->page()->toPlainText([text, done](const QString& result) {
      *text = result;
      *done = true;
    });
    return !WaitUntil([done] { return *done; }) || text->contains("Q3 numbers");
  }));
  EXPECT_TRUE(text->contains("Q3 numbers")) << text->toStdString();
  // The script would replace the body with "scripted". Its absence shows the page's script did not
  // run.
  EXPECT_FALSE(text->contains("scripted"));
}

TEST_F(ItemPreviewTest, AMailWithoutAnHtmlBodyShowsPlainTextAndRtf) {
  EXPECT_EQ(Click(AddRow(m_items.plain)), 1);
  EXPECT_EQ(Header(CVantrelStaticViewer::SubjectLine), "Plain one");
  EXPECT_EQ(Viewer().GetEditText().ToUtf8(), "Hello in plain text");
  EXPECT_EQ(Viewer().GetRichEdit()->GetWindowText().ToUtf8(), "Hello in rich text");
  // Without an HTML body, the plain-text box and the RTF box are shown together, and the browser
  // is hidden.
  EXPECT_TRUE(EditShown() && RichShown());
  EXPECT_FALSE(BrowserShown() || FieldsShown());
  // The writer's rtf-body.rtf record is not listed, so no label stands over the empty list.
  EXPECT_TRUE(Attachments().empty());
  // With no attachment listed, the label is empty rather than "Attachments: ".
  EXPECT_EQ(Header(CVantrelStaticViewer::AttachmentsLabel), "");
}

TEST_F(ItemPreviewTest, AContactSavesItsPictureAndListsItsFields) {
  EXPECT_EQ(Click(AddRow(m_items.contact)), 1);
  // Contacts take preview kind 1.
  EXPECT_EQ(theApp.m_nPreviewKind, 1);
  const fs::path picture = fs::path(theApp.GetTempFolderPath().ToUtf8()) / "ContactPicture.jpg";
  ASSERT_TRUE(fs::exists(picture));
  // The picture is saved under its own name with its exact bytes, unlike the previews, which take
  // "Tmp" stems.
  EXPECT_EQ(ReadFile(picture), std::string("\xFF\xD8\xFF\x07", 4));
  std::vector<std::string> names = Attachments();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ContactPicture.jpg", "notes.txt"}));
  EXPECT_EQ(FieldLabels().size(), 54u);
  // The expected full name ends in a space, and the real sample contact's first field ends the
  // same way.
  EXPECT_EQ(FieldValue("Full Name"), "Ann Lee ");
  EXPECT_EQ(FieldValue("Company"), "Acme");
  EXPECT_EQ(FieldValue("Mobile Phone Number"), "555-0100");
  EXPECT_TRUE(FieldsShown() && RichShown());
  EXPECT_FALSE(EditShown() || BrowserShown());
}

TEST_F(ItemPreviewTest, AnAppointmentListsItsFields) {
  EXPECT_EQ(Click(AddRow(m_items.appointment)), 1);
  // Appointments take preview kind 2 and list 12 fields.
  EXPECT_EQ(theApp.m_nPreviewKind, 2);
  EXPECT_EQ(FieldLabels().size(), 12u);
  EXPECT_EQ(FieldValue("Location"), "Room 4");
  EXPECT_EQ(FieldValue("Show As"), "STATUS:CONFIRMED");
  EXPECT_EQ(FieldValue("Summary"), "Planning");
  EXPECT_TRUE(FieldsShown());
}

TEST_F(ItemPreviewTest, ADistributionListListsItsMembersFirstThenFromTheLast) {
  EXPECT_EQ(Click(AddRow(m_items.distList)), 1);
  // Distribution lists take preview kind 4. Each member's name becomes a label, and its value
  // holds the address type, the address and "Incoming Member".
  EXPECT_EQ(theApp.m_nPreviewKind, 4);
  EXPECT_EQ(FieldLabels(), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(FieldValue("C"), "SMTP c@example.com Incoming Member");
}

TEST_F(ItemPreviewTest, AnItemWithoutClassNeverTakesTheLayoutOfTheItemBefore) {
  ASSERT_EQ(Click(AddRow(m_items.contact)), 1);
  ASSERT_TRUE(FieldsShown());
  // The classless item is not listed by a folder click; its row is added as a Deep list would.
  ASSERT_EQ(Click(AddRow(m_items.classless)), 1);
  EXPECT_EQ(theApp.m_nPreviewKind, 3);
  EXPECT_EQ(Viewer().GetEditText().ToUtf8(), "Found bytes");
  EXPECT_TRUE(EditShown());
  EXPECT_FALSE(FieldsShown());
  EXPECT_EQ(Viewer().GetFieldList()->GetItemCount(), 0);
}

TEST_F(ItemPreviewTest, ADeepRowIsReadThroughItsHeapOffset) {
  PstClass& store = *m_frame->m_pStore;
  const fixtures::BbtEntry* block = m_built.FindBlock(m_items.htmlBlock);
  ASSERT_NE(block, nullptr);
  // Index 0 holds a dummy record with offset and size zero. The HTML mail's block sits at index 1,
  // which is the data word the row below carries. ib is turned into a file offset before it is
  // stored.
  store.m_deepScanRecords = {DeepScanRecord{0, 0}, DeepScanRecord{m_built.FileOffset(block->ib), block->cb}};
  // Mode 3 makes the click read the row's data word as an index into m_deepScanRecords rather than
  // into m_nodes.
  theApp.m_nRecoveryMode = 3;
  const MessageSummary summary = *store.ReadSummaryAtOffset(m_built.FileOffset(block->ib), block->cb);
  const int row = m_frame->GetGrid()->AddRow(BuildItemRow(summary, 1, 1));
  ASSERT_EQ(Click(row), 1);
  EXPECT_EQ(Header(CVantrelStaticViewer::SubjectLine), "Quarterly");
  EXPECT_TRUE(BrowserShown());
  EXPECT_TRUE(m_frame->m_strViewerFile.Get().ToUtf8().ends_with(".mht"));
  // The .mht is written from the block found through the Deep record, so it holds the same HTML
  // part as a node-based preview of that mail.
  EXPECT_NE(ReadFile(m_frame->m_strViewerFile.Get().ToUtf8()).find("text/html"), std::string::npos);
}

// A row's word that fits no element of the vector it indexes (a stale row, a
// Deep row read as a node, the other way round) shows the blank page only.
TEST_F(ItemPreviewTest, ADataWordOutsideTheVectorShowsTheBlankPage) {
  PstClass& store = *m_frame->m_pStore;
  // A single record, so in mode 3 only index 0 is in range, and it points to the record with
  // offset and size zero.
  store.m_deepScanRecords = {DeepScanRecord{0, 0}};
  struct Case {
    int mode;
    DWORD_PTR data;
  };
  // Mode 1 with one past the last node and with the largest word, mode 3 past the single record
  // and at the zero record, and mode 2 with a word far beyond any vector. Each case must leave the
  // subject empty, show the blank .html page and clear the busy flag.
  for (const Case& c : {Case{1, store.m_nodes.size()}, Case{1, ~DWORD_PTR{0}}, Case{3, 1}, Case{3, 0},
                        Case{2, DWORD_PTR{1} << 40}}) {
    theApp.m_nRecoveryMode = c.mode;
    const int row = AddRowWithData(c.data, "stale");
    ASSERT_EQ(Click(row), 1);
    EXPECT_TRUE(Header(CVantrelStaticViewer::SubjectLine).empty()) << c.mode << " " << c.data;
    EXPECT_TRUE(m_frame->m_strViewerFile.Get().ToUtf8().ends_with(".html"));
    EXPECT_EQ(theApp.GetProcessRunning(), 0);
  }
  // An id with no row is still accepted as a click, starts nothing that stays running, and leaves
  // the busy flag at 0.
  EXPECT_EQ(Click(9999), 1);  // no such row
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
}

TEST_F(ItemPreviewTest, AClickWhileBusyIsRefused) {
  MessageBoxRecorder boxes;
  const int row = AddRow(m_items.plain);
  ASSERT_EQ(Click(AddRow(m_items.html)), 1);
  const std::vector<std::string> before = TempFiles();
  theApp.SetProcessRunning(1);
  // Sent directly rather than through Click, since a refused click starts nothing to wait for. The
  // return is 0.
  EXPECT_EQ(SendMessageW(m_frame, WM_GRID_ITEM_CLICKED, static_cast<WPARAM>(row), 0), 0);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please stop the running process to continue the process."});
  // Exactly one box is expected, an information box with only an OK button.
  EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  // The refused row is not recorded as the clicked row, the viewer keeps the HTML mail, and no
  // temp file is added or removed.
  EXPECT_NE(m_frame->m_nClickedRowId, row);
  EXPECT_EQ(Header(CVantrelStaticViewer::SubjectLine), "Quarterly");
  EXPECT_EQ(TempFiles(), before);
  theApp.SetProcessRunning(0);
}

// The one-box text list that every refusal test compares message boxes against.
const std::vector<std::string> kRefusal{"Please stop the running process to continue the process."};

// The listing ends with the preview of its first row; a row clicked meanwhile
// is refused, and the highlight goes back to the row the viewer shows.
TEST_F(ItemPreviewTest, ARowClickedWhileTheFirstRowIsPreviewedLeavesTheHighlightOnIt) {
  // The frame is shown so the viewport has real geometry and QTest mouse clicks reach the grid's
  // rows.
  m_frame->show();
  MessageBoxRecorder boxes;
  bool clicked = false;
  // The preview turns to the "File Viewer" tab once it has found its row.
  const QMetaObject::Connection hook =
      QObject::connect(m_frame->GetOutputTabs(), &QTabWidget::currentChanged, [&](int tab) {
        if (tab != 1 || clicked) return;
        clicked = true;
        ClickGridRow(2);
      });
  ASSERT_EQ(ClickInbox(), 1);
  ASSERT_TRUE(WaitForIdle());
  // Disconnected before the checks, so later tab changes send no more clicks.
  QObject::disconnect(hook);
  ASSERT_TRUE(clicked);
  // At least three rows are needed for the row with id 2 to exist.
  ASSERT_GE(m_frame->GetGrid()->GetRowCount(), 3);
  EXPECT_EQ(boxes.Texts(), kRefusal);
  // The highlight is back on row 0, the row the viewer shows, not on the refused row 2.
  EXPECT_EQ(m_frame->GetGrid()->GetCurSelId(), 0);
  EXPECT_EQ(Header(CVantrelStaticViewer::SubjectLine), RowSubject(0));
}

// The second click comes before the first click's preview has found its row.
TEST_F(ItemPreviewTest, ARowClickedWhileAClickedRowIsPreviewedLeavesTheHighlightOnIt) {
  m_frame->show();
  MessageBoxRecorder boxes;
  const int previewed = AddRow(m_items.html);
  AddRow(m_items.plain);
  const int refused = AddRow(m_items.contact);
  // The second click follows without waiting for idle, so it arrives while the first click's
  // preview is still running.
  ClickGridRow(previewed);
  ClickGridRow(refused);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(boxes.Texts(), kRefusal);
  EXPECT_EQ(m_frame->GetGrid()->GetCurSelId(), previewed);
  EXPECT_EQ(Header(CVantrelStaticViewer::SubjectLine), "Quarterly");
}

// While the listing adds rows the viewer shows none of them: a refused click
// leaves no row highlighted, not even the one previewed before the listing,
// until the listing previews its first row.
TEST_F(ItemPreviewTest, ARowClickedWhileTheListingRunsLeavesNoRowHighlighted) {
  m_frame->show();
  MessageBoxRecorder boxes;
  ASSERT_EQ(ClickInbox(), 1);
  ASSERT_TRUE(WaitForIdle());
  ClickGridRow(1);
  ASSERT_TRUE(WaitForIdle());
  // Before the second listing, row 1 is both highlighted and shown, so the check below can tell
  // that the listing removed that highlight.
  ASSERT_EQ(m_frame->GetGrid()->GetCurSelId(), 1);
  ASSERT_EQ(Header(CVantrelStaticViewer::SubjectLine), RowSubject(1));
  ASSERT_TRUE(boxes.Texts().empty());

  bool clicked = false;
  QAbstractItemModel* rows = m_frame->GetGrid()->GetTableView()->model();
  // Fires while the second listing adds rows. The click is sent once the model holds two rows, and
  // only once.
  const QMetaObject::Connection hook = QObject::connect(rows, &QAbstractItemModel::rowsInserted, [&] {
    if (rows->rowCount() != 2 || clicked) return;
    clicked = true;
    ClickGridRow(1);
    // Checked inside the hook, while the listing still runs: the refused click leaves no row
    // highlighted.
    EXPECT_EQ(m_frame->GetGrid()->GetCurSelId(), -1);
  });
  ASSERT_EQ(ClickInbox(), 1);
  ASSERT_TRUE(WaitForIdle());
  QObject::disconnect(hook);
  ASSERT_TRUE(clicked);
  EXPECT_EQ(boxes.Texts(), kRefusal);
  // After the listing, row 0 is highlighted and shown.
  EXPECT_EQ(m_frame->GetGrid()->GetCurSelId(), 0);
  EXPECT_EQ(Header(CVantrelStaticViewer::SubjectLine), RowSubject(0));
}

// A key that moves the grid's highlight previews the row it reaches, as a
// click on that row does.
TEST_F(ItemPreviewTest, AKeyPreviewsTheRowItHighlights) {
  m_frame->show();
  MessageBoxRecorder boxes;
  const int html = AddRow(m_items.html);
  const int plain = AddRow(m_items.plain);
  AddRow(m_items.contact);
  const int last = AddRow(m_items.appointment);
  ClickGridRow(html);
  ASSERT_TRUE(WaitForIdle());
  ASSERT_EQ(Header(CVantrelStaticViewer::SubjectLine), "Quarterly");
  QTableView* view = m_frame->GetGrid()->GetTableView();
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int reached;
  };
  // Down moves one row, Ctrl+End moves to the last row and PageUp moves back to the first. Each
  // key must move the highlight, set m_nClickedRowId and change the viewer's subject to that
  // row's.
  for (const Case& c : {Case{Qt::Key_Down, Qt::NoModifier, plain}, Case{Qt::Key_End, Qt::ControlModifier, last},
                        Case{Qt::Key_PageUp, Qt::NoModifier, html}}) {
    QTest::keyClick(view, c.key, c.modifiers);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(m_frame->GetGrid()->GetCurSelId(), c.reached) << c.key;
    // A key preview records its row as the clicked row, as a mouse click does.
    EXPECT_EQ(m_frame->m_nClickedRowId, c.reached) << c.key;
    EXPECT_EQ(Header(CVantrelStaticViewer::SubjectLine), RowSubject(c.reached)) << c.key;
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

// While a process runs a key is refused as a click is, and the highlight goes
// back to the row the viewer shows; the next key moves on from there.
TEST_F(ItemPreviewTest, AKeyWhileBusyIsRefusedAndTheHighlightStaysOnTheShownRow) {
  m_frame->show();
  MessageBoxRecorder boxes;
  const int html = AddRow(m_items.html);
  const int plain = AddRow(m_items.plain);
  AddRow(m_items.contact);
  ClickGridRow(html);
  ASSERT_TRUE(WaitForIdle());
  QTableView* view = m_frame->GetGrid()->GetTableView();
  theApp.SetProcessRunning(1);
  // Three keys that would each move the highlight, each refused while the busy flag is set.
  for (const QKeyCombination key : {QKeyCombination(Qt::Key_Down), QKeyCombination(Qt::ControlModifier, Qt::Key_End),
                                     QKeyCombination(Qt::Key_PageDown)}) {
    QTest::keyClick(view, key.key(), key.keyboardModifiers());
    // Checked right after each key: the highlight goes back to the HTML mail, the row the viewer
    // shows.
    EXPECT_EQ(m_frame->GetGrid()->GetCurSelId(), html) << key.toCombined();
  }
  theApp.SetProcessRunning(0);
  // One refusal box for each of the three keys.
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>(3, kRefusal[0]));
  EXPECT_EQ(m_frame->m_nClickedRowId, html);
  EXPECT_EQ(Header(CVantrelStaticViewer::SubjectLine), "Quarterly");

  // With the flag cleared, Down starts from the restored highlight on the HTML mail and reaches
  // the plain mail.
  QTest::keyClick(view, Qt::Key_Down);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(m_frame->GetGrid()->GetCurSelId(), plain);
  EXPECT_EQ(Header(CVantrelStaticViewer::SubjectLine), "Plain one");
}

// The listing ends with the preview of its first row, which is then the row
// highlighted; a key moves on from it.
TEST_F(ItemPreviewTest, AListingHighlightsTheFirstRowItPreviews) {
  m_frame->show();
  MessageBoxRecorder boxes;
  ASSERT_EQ(ClickInbox(), 1);
  ASSERT_TRUE(WaitForIdle());
  // At least two rows are needed so that Down has a row to reach.
  ASSERT_GE(m_frame->GetGrid()->GetRowCount(), 2);
  EXPECT_EQ(m_frame->GetGrid()->GetCurSelId(), 0);
  EXPECT_EQ(Header(CVantrelStaticViewer::SubjectLine), RowSubject(0));

  QTest::keyClick(m_frame->GetGrid()->GetTableView(), Qt::Key_Down);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(m_frame->GetGrid()->GetCurSelId(), 1);
  EXPECT_EQ(Header(CVantrelStaticViewer::SubjectLine), RowSubject(1));
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST(PreviewFileStemTest, NamesSkipEveryExtensionThatIsTaken) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const CString folder(dir.path().toStdString() + "/");
  // With no folder, the stem is empty.
  EXPECT_TRUE(MakePreviewFileStem(CString()).IsEmpty());
  std::vector<std::string> stems;
  for (int i = 0; i < 20; ++i) {
    const CString stem = MakePreviewFileStem(folder);
    const std::string name = fs::path(stem.ToUtf8()).filename().string();
    ASSERT_EQ(name.rfind("Tmp", 0), 0u) << name;
    // "Tmp" plus at most four uppercase hex digits.
    ASSERT_LE(name.size(), 7u);
    ASSERT_EQ(name.find_first_not_of("0123456789ABCDEF", 3), std::string::npos) << name;
    // A file is created under each stem, alternating between .mht and .html. The next call must
    // then skip a stem that either extension has taken.
    std::ofstream(stem.ToUtf8() + (i % 2 ? ".mht" : ".html")) << "x";
    stems.push_back(name);
  }
  std::sort(stems.begin(), stems.end());
  // After sorting, any duplicate stems would sit next to each other. std::unique returning end
  // shows that all 20 are distinct.
  EXPECT_EQ(std::unique(stems.begin(), stems.end()), stems.end());
}

// Real samples: an HTML mail of the lab OST and the contact of contacts.pst.
class RealSamplePreviewTest : public FrameTest {
 protected:
  void Open(const std::string& sample) {
    MessageBoxRecorder boxes;
    // Only the sample path is given in the settings answer.
    SettingsDialogAnswer answer({.ostPath = SamplePath(sample)});
    m_frame->OnCommand(ID_OPEN_FILE);
    ASSERT_TRUE(WaitForIdle());
    ASSERT_NE(m_frame->m_pStore, nullptr);
  }
  void TearDown() override {
    theApp.SetProcessRunning(0);
    EXPECT_TRUE(WaitUntil([] { return RunningWorkerCount() == 0; }));
    m_frame->GetTree()->DeleteAllItems();
    m_frame->GetGrid()->RemoveAll();
    m_frame->ReplaceStore(nullptr);
    FrameTest::TearDown();
  }
  // A row for the first message node whose record passes `wanted`.
  int AddFirstRow(const std::function<bool(const MessageRecord&)>& wanted) {
    PstClass& store = *m_frame->m_pStore;
    for (std::size_t i = 0; i < store.m_nodes.size(); ++i) {
      const std::uint64_t nid = store.m_nodes[i].nid;
      // Nodes whose nid type is not 4 are skipped before any record is read.
      if (PstClass::GetNidType(nid) != 4) continue;
      MessageRecord* record = store.GetMessageRecord(nid);
      const bool match = record != nullptr && wanted(*record);
      // Every record read is freed, whether or not it matched, before the row is built. The row's
      // data word is again the node's index in m_nodes.
      PstClass::FreeMessageRecord(record);
      if (!match) continue;
      return m_frame->GetGrid()->AddRow(BuildItemRow(*store.ReadItemSummary(nid), 1, static_cast<DWORD_PTR>(i)));
    }
    return -1;
  }
};

TEST_F(RealSamplePreviewTest, AnHtmlMailOfTheLabOstPreviewsAsMht) {
  Open("aspose-email-dotnet/Outlook_SampleOstFile.ost");
  // The first message whose envelope carries an HTML body.
  const int row = AddFirstRow([](const MessageRecord& r) { return r.envelope != nullptr && r.envelope->html != nullptr; });
  ASSERT_GE(row, 0);
  ASSERT_EQ(SendMessageW(m_frame, WM_GRID_ITEM_CLICKED, static_cast<WPARAM>(row), 0), 1);
  ASSERT_TRUE(WaitForIdle());
  const std::string mht = m_frame->m_strViewerFile.Get().ToUtf8();
  ASSERT_TRUE(mht.ends_with(".mht"));
  const std::string text = ReadFile(mht);
  EXPECT_NE(text.find("text/html"), std::string::npos);
  // The sample's subject header is expected to be non-empty.
  EXPECT_FALSE(m_frame->GetViewer()->GetHeaderText(CVantrelStaticViewer::SubjectLine).IsEmpty());
}

// The contact was written by a Japanese client: its ANSI twin holds code page 932.
TEST_F(RealSamplePreviewTest, TheContactOfASampleListsItsName) {
  const UINT previousCodePage = GetAnsiCodePage();
  // Sets the ANSI code page to 932 for the whole loop, so the sample's ANSI text is read in that
  // code page. The previous code page is restored after the loop.
  SetAnsiCodePage(932);
  for (const char* sample : {"pst_to_eml/contacts.pst", "pst_to_eml/contacts97-2002.pst"}) {
    // Each pass releases the previous sample's store, tree and grid before opening the next one.
    theApp.SetProcessRunning(0);
    m_frame->GetTree()->DeleteAllItems();
    m_frame->GetGrid()->RemoveAll();
    m_frame->ReplaceStore(nullptr);
    MessageBoxRecorder boxes;
    SettingsDialogAnswer answer({.ostPath = SamplePath(sample),
                                 .fileType = std::string(sample).find("97") != std::string::npos ? 1 : 2});
    m_frame->OnCommand(ID_OPEN_FILE);
    ASSERT_TRUE(WaitForIdle());
    ASSERT_NE(m_frame->m_pStore, nullptr) << sample;
    const int row = AddFirstRow([](const MessageRecord& r) { return r.kind == itemkind::kContact; });
    ASSERT_GE(row, 0) << sample;
    ASSERT_EQ(SendMessageW(m_frame, WM_GRID_ITEM_CLICKED, static_cast<WPARAM>(row), 0), 1);
    ASSERT_TRUE(WaitForIdle());
    CVantrelListCtrl* list = m_frame->GetViewer()->GetFieldList();
    ASSERT_EQ(list->GetItemCount(), 54) << sample;
    // Both samples must give the same 54 fields, led by the Japanese name with its trailing space
    // and then the company.
    EXPECT_EQ(list->GetItemText(0, 1).ToUtf8(), "Mr. コム ドット イグザンプル 殿 ") << sample;
    EXPECT_EQ(list->GetItemText(1, 1).ToUtf8(), "My work company") << sample;
  }
  SetAnsiCodePage(previousCodePage);
}

}  // namespace
