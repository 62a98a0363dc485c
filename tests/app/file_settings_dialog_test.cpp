// The file settings dialog: defaults of every run, automatic detection on
// builder stores, the checks and writes of OK, the file and folder choosers,
// the file search and the keyboard filter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "app/FileDialogs.h"
#include "app/TempFolder.h"
#include "app/dialogs/VantrelFileSettingDlg.h"
#include "tests/fixtures/ImageFile.h"
#include "tests/fixtures/StoreBuilder.h"

namespace fs = std::filesystem;

namespace {

const char kInvalidOstPath[] = "Please select valid OST file path to continue the recovery process.";

class FileSettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    theApp.m_strOstPath.Empty();
    theApp.m_strTempBase.Empty();
    theApp.m_nFileType = 0;
    theApp.m_nEncryption = -1;
    theApp.m_nRecoveryMode = 0;
    theApp.m_bHandleAlignment = 0;
    theApp.m_bNonEnglish = 0;
    m_previousDialogs = SetModalDialogHandler([](QDialog&) { return IDCANCEL; });
    // The dialog's own run: OnInitDialog, then no modal loop.
    m_dialog.DoModal();
  }
  void TearDown() override {
    SetModalDialogHandler(m_previousDialogs);
    SetOstFileSearchDialogFactory(nullptr);
    theApp.m_strOstPath.Empty();
    theApp.m_strTempBase.Empty();
  }

  fs::path Dir() const { return fs::path(m_dir.path().toStdString()); }
  fs::path WriteStore(const std::string& name, fixtures::StoreOptions options) {
    const fs::path path = Dir() / name;
    fixtures::WriteImageFile(path, fixtures::StoreBuilder(options).BuildImage());
    return path;
  }
  void SetOstPath(const fs::path& path) { m_dialog.OstPathEdit()->setText(QString::fromStdString(path.string())); }

  QTemporaryDir m_dir;
  MessageBoxRecorder m_boxes;
  CVantrelFileSettingDlg m_dialog;
  ModalDialogHandler m_previousDialogs;
};

TEST_F(FileSettingsDialogTest, OkRightAfterEveryStartStoresTheDefaults) {
  const fs::path store = WriteStore("defaults.ost", {});
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // Whatever an earlier run left, in the application and in the widgets.
    theApp.m_nRecoveryMode = 3;
    theApp.m_bHandleAlignment = 1;
    theApp.m_nFileType = 2;
    theApp.m_nEncryption = 3;
    theApp.m_bNonEnglish = 0;
    theApp.m_strTempBase = CString("/elsewhere/");
    m_dialog.ModeList()->setCurrentIndex(2);
    m_dialog.FileTypeList()->setCurrentIndex(1);
    m_dialog.EncryptionList()->setCurrentIndex(3);
    m_dialog.AlignmentBox()->setChecked(true);
    m_dialog.NonEnglishBox()->setChecked(false);
    m_dialog.AutoDetectBox()->setChecked(false);
    m_dialog.TempPathEdit()->setText(m_dir.path());
    SetOstPath(store);
    m_dialog.DoModal();

    // The path is not kept from the earlier run.
    m_boxes.Clear();
    m_dialog.OnOkButton();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kInvalidOstPath});
    EXPECT_EQ(theApp.m_nRecoveryMode, 3);

    m_boxes.Clear();
    SetOstPath(store);
    m_dialog.setResult(0);
    m_dialog.OnOkButton();
    EXPECT_TRUE(m_boxes.Boxes().empty());  // Auto Detect is ticked again: no notice
    EXPECT_EQ(m_dialog.result(), IDOK);
    EXPECT_EQ(theApp.m_strOstPath.ToUtf8(), store.string());
    EXPECT_EQ(theApp.m_strTempBase.ToUtf8(), SystemTempPath());
    EXPECT_EQ(theApp.m_nRecoveryMode, 1);
    EXPECT_EQ(theApp.m_bHandleAlignment, 0);
    EXPECT_EQ(theApp.m_nFileType, 1);
    EXPECT_EQ(theApp.m_nEncryption, 1);
    EXPECT_EQ(theApp.m_bNonEnglish, 1);
  }
}

TEST_F(FileSettingsDialogTest, EachListEntryStoresItsSetting) {
  const fs::path store = WriteStore("lists.ost", {});
  struct Case {
    QComboBox* (CVantrelFileSettingDlg::*list)() const;
    const char* text;
    int* setting;
    int value;
  };
  const Case cases[] = {
      {&CVantrelFileSettingDlg::ModeList, "Standard Mode", &theApp.m_nRecoveryMode, 1},
      {&CVantrelFileSettingDlg::ModeList, "Advanced Mode", &theApp.m_nRecoveryMode, 2},
      {&CVantrelFileSettingDlg::ModeList, "Deep Mode", &theApp.m_nRecoveryMode, 3},
      {&CVantrelFileSettingDlg::FileTypeList, "32-bit-version[ANSI]", &theApp.m_nFileType, 1},
      {&CVantrelFileSettingDlg::FileTypeList, "64-bit-version[UNICODE]", &theApp.m_nFileType, 2},
      {&CVantrelFileSettingDlg::EncryptionList, "Compressible Encryption", &theApp.m_nEncryption, 1},
      {&CVantrelFileSettingDlg::EncryptionList, "High Encryption", &theApp.m_nEncryption, 2},
      {&CVantrelFileSettingDlg::EncryptionList, "No Encryption", &theApp.m_nEncryption, 0},
      {&CVantrelFileSettingDlg::EncryptionList, "Deflect Encryption", &theApp.m_nEncryption, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_dialog.DoModal();
    SetOstPath(store);
    QComboBox* list = (m_dialog.*c.list)();
    const int position = list->findText(QString::fromUtf8(c.text));
    ASSERT_GE(position, 0);
    list->setCurrentIndex(position);
    *c.setting = -1;
    m_boxes.Clear();
    m_dialog.setResult(0);
    m_dialog.OnOkButton();
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(m_dialog.result(), IDOK);
    EXPECT_EQ(*c.setting, c.value);
  }
}

TEST_F(FileSettingsDialogTest, InfoButtonsCarryTheirTipsAndTheModeTipChangesOnClick) {
  auto tip = [&](int id) { return m_dialog.GetDlgItem(id)->toolTip().toStdString(); };
  EXPECT_EQ(tip(CVantrelFileSettingDlg::IDC_MODE_INFO),
            "Standard Recovery Mode:(Fastest mode), Advanced Mode:(Handle moderate corruption.),Deep Mode:(Handle "
            "severely corrupt OST files)");
  EXPECT_EQ(tip(CVantrelFileSettingDlg::IDC_FILE_TYPE_INFO), "Select OST file as ANSI or UNICODE.");
  EXPECT_EQ(tip(CVantrelFileSettingDlg::IDC_NON_ENGLISH_INFO),
            "Support Non-English characters while recovering corrupt OST file.");
  static_cast<QToolButton*>(m_dialog.GetDlgItem(CVantrelFileSettingDlg::IDC_MODE_INFO))->click();
  static_cast<QToolButton*>(m_dialog.GetDlgItem(CVantrelFileSettingDlg::IDC_ENCRYPTION_INFO))->click();
  EXPECT_EQ(tip(CVantrelFileSettingDlg::IDC_MODE_INFO),
            "Standard Recovery Mode(Fastest mode), Advanced Mode(Handle moderate corruption), Deep Mode(Handle "
            "severely corrupt OST files)");
  EXPECT_EQ(tip(CVantrelFileSettingDlg::IDC_ENCRYPTION_INFO), "Select OST file encryption.");
  EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(FileSettingsDialogTest, DetectionReadsFormatAndEncryptionFromTheHeader) {
  using fixtures::Encryption;
  using fixtures::Layout;
  struct Case {
    Layout layout;
    Encryption encryption;
    int fileTypePosition;
    int encryptionPosition;
    int fileType;
    int encryptionValue;
  };
  const Case cases[] = {
      {Layout::Ansi, Encryption::Cyclic, 0, 1, 1, 2},
      {Layout::Ansi, Encryption::None, 0, 2, 1, 0},
      {Layout::Unicode, Encryption::Permute, 1, 0, 2, 1},
      {Layout::Unicode4K, Encryption::None, 1, 3, 2, 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    theApp.m_nFileType = 0;
    theApp.m_nEncryption = -1;
    fixtures::StoreOptions options;
    options.layout = c.layout;
    options.encryption = c.encryption;
    SetOstPath(WriteStore("store" + std::to_string(n++) + ".ost", options));
    m_dialog.m_bDetectionFailed = 0;
    m_dialog.OnAutoDetect();
    EXPECT_EQ(m_dialog.m_bDetectionFailed, 0);
    EXPECT_EQ(m_dialog.FileTypeList()->currentIndex(), c.fileTypePosition);
    EXPECT_EQ(m_dialog.EncryptionList()->currentIndex(), c.encryptionPosition);
    EXPECT_EQ(theApp.m_nFileType, c.fileType);
    EXPECT_EQ(theApp.m_nEncryption, c.encryptionValue);
  }
  EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(FileSettingsDialogTest, DetectionRefusesPathsAndFilesItCannotRead) {
  std::ofstream(Dir() / "zeros.ost", std::ios::binary) << std::string(4096, '\0');
  fs::create_directories(Dir() / "mail.OsT.d");
  std::ofstream(Dir() / "mail.OsT.d" / "store.bak", std::ios::binary) << std::string(600, 'x');
  ASSERT_EQ(mkfifo((Dir() / "pipe.ost").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", Dir() / "device.ost");
  const char kCannotOpen[] = "File is already in use, please select another file to recover.";
  struct Case {
    fs::path path;
    const char* message;
  };
  const Case cases[] = {
      {fs::path(), kInvalidOstPath},
      {Dir() / "store.pst", kInvalidOstPath},
      {Dir() / "missing.ost", kInvalidOstPath},
      {Dir() / "zeros.ost", "Unable to get file information. Please select it manually."},
      // ".ost" anywhere, in any case, passes the name test.
      {Dir() / "mail.OsT.d" / "store.bak", "Unable to get file information. Please select it manually."},
      // Only a regular file is opened, and nothing waits on what is not one.
      {Dir() / "mail.OsT.d", kCannotOpen},
      {Dir() / "pipe.ost", kCannotOpen},
      {Dir() / "device.ost", kCannotOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    m_boxes.Clear();
    m_dialog.FileTypeList()->setCurrentIndex(1);
    m_dialog.EncryptionList()->setCurrentIndex(1);
    SetOstPath(c.path);
    m_dialog.m_bDetectionFailed = 0;
    m_dialog.OnAutoDetect();
    EXPECT_EQ(m_dialog.m_bDetectionFailed, 1);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(m_dialog.FileTypeList()->currentIndex(), 1);
    EXPECT_EQ(m_dialog.EncryptionList()->currentIndex(), 1);
    EXPECT_EQ(theApp.m_nFileType, 0);
  }
  ASSERT_FALSE(m_boxes.Boxes().empty());
  EXPECT_EQ(m_boxes.Boxes()[0].type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(FileSettingsDialogTest, AFormatItCannotTellSelectsAnsiAndSaysSo) {
  // A store behind a block that starts like a header: its pages stand beyond
  // where either format puts them.
  fixtures::StoreOptions options;
  options.prefix.assign(512, 0);
  options.prefix[0] = '!';
  options.prefix[1] = 'B';
  options.prefix[2] = 'D';
  options.prefix[3] = 'N';
  const std::vector<std::uint8_t> image = fixtures::StoreBuilder(options).BuildImage();
  const fs::path path = Dir() / "odd.ost";
  fixtures::WriteImageFile(path, image);
  m_dialog.FileTypeList()->setCurrentIndex(1);
  SetOstPath(path);
  m_dialog.OnAutoDetect();
  EXPECT_EQ(m_dialog.m_bDetectionFailed, 1);
  EXPECT_EQ(m_dialog.FileTypeList()->currentIndex(), 0);
  EXPECT_EQ(theApp.m_nFileType, 0);
  EXPECT_EQ(m_boxes.Texts(),
            std::vector<std::string>{"Unable to detect file version, please select file settings manually."});
}

TEST_F(FileSettingsDialogTest, BrowsingAFileDetectsItAndUnticksAutoDetectWhenThatFails) {
  fixtures::StoreOptions options;
  options.layout = fixtures::Layout::Ansi;
  const fs::path good = WriteStore("good.ost", options);
  std::ofstream(Dir() / "bad.ost", std::ios::binary) << std::string(1024, '\0');
  QString answer;
  std::vector<FileDialogRequest> asked;
  const FileDialogHandler previous = SetFileDialogHandler([&](QWidget*, const FileDialogRequest& request) {
    asked.push_back(request);
    return answer;
  });

  answer = QString::fromStdString((Dir() / "bad.ost").string());
  m_dialog.OnBrowseFile();
  EXPECT_FALSE(m_dialog.AutoDetectBox()->isChecked());
  EXPECT_EQ(m_dialog.OstPathEdit()->text(), answer);

  m_boxes.Clear();
  answer = QString::fromStdString(good.string());
  m_dialog.OnBrowseFile();
  EXPECT_TRUE(m_dialog.AutoDetectBox()->isChecked());
  EXPECT_EQ(m_dialog.m_bDetectionFailed, 0);
  EXPECT_EQ(theApp.m_nFileType, 1);
  EXPECT_TRUE(m_boxes.Boxes().empty());

  // Cancelling the chooser changes nothing.
  answer.clear();
  m_dialog.OnBrowseFile();
  EXPECT_EQ(m_dialog.OstPathEdit()->text().toStdString(), good.string());
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].kind, FileDialogRequest::OpenFile);
  SetFileDialogHandler(previous);
}

TEST_F(FileSettingsDialogTest, TheTempFolderBrowserKeepsOnlyExistingFolders) {
  QString answer;
  const FileDialogHandler previous = SetFileDialogHandler([&](QWidget*, const FileDialogRequest& request) {
    EXPECT_EQ(request.kind, FileDialogRequest::PickFolder);
    EXPECT_EQ(request.caption, "Select location to select OST file(s).");
    return answer;
  });
  const QString before = m_dialog.TempPathEdit()->text();
  m_dialog.OnBrowseTempFolder();  // cancelled
  EXPECT_EQ(m_dialog.TempPathEdit()->text(), before);
  EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Please select valid folder path."});

  m_boxes.Clear();
  answer = QString("  %1  ").arg(m_dir.path());
  m_dialog.OnBrowseTempFolder();
  EXPECT_EQ(m_dialog.TempPathEdit()->text(), m_dir.path());
  EXPECT_TRUE(m_boxes.Boxes().empty());
  SetFileDialogHandler(previous);
}

TEST_F(FileSettingsDialogTest, OkChecksAndWritesInOrder) {
  fixtures::StoreOptions options;
  const fs::path store = WriteStore("run.ost", options);
  int results = 0;
  QObject::connect(&m_dialog, &QDialog::finished, [&](int) { ++results; });

  // No OST path: nothing written.
  m_dialog.OnOkButton();
  EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kInvalidOstPath});
  EXPECT_TRUE(theApp.m_strOstPath.IsEmpty());

  // A temp path that vanished: the OST path is already written.
  m_boxes.Clear();
  SetOstPath(store);
  m_dialog.TempPathEdit()->setText(QString::fromStdString((Dir() / "gone").string()));
  m_dialog.OnOkButton();
  EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Please select valid temporary folder path to create temporary "
                                                      "files during recovery process."});
  EXPECT_EQ(theApp.m_strOstPath.ToUtf8(), store.string());
  EXPECT_TRUE(theApp.m_strTempBase.IsEmpty());

  // Deep with high encryption stays open with all but the non-English option written.
  m_boxes.Clear();
  m_dialog.TempPathEdit()->setText(m_dir.path());
  m_dialog.ModeList()->setCurrentIndex(2);
  m_dialog.AlignmentBox()->setChecked(true);
  m_dialog.FileTypeList()->setCurrentIndex(1);
  m_dialog.EncryptionList()->setCurrentIndex(1);
  m_dialog.AutoDetectBox()->setChecked(false);
  m_dialog.OnOkButton();
  EXPECT_EQ(m_boxes.Texts(),
            (std::vector<std::string>{
                "Make sure that file details you select are correct, this setting helps in file recovery process.",
                "Deep mode recovery does not support high encryption type, please select another encryption type to "
                "continue the process."}));
  EXPECT_EQ(theApp.m_strTempBase.ToUtf8(), m_dir.path().toStdString());
  EXPECT_EQ(theApp.m_nRecoveryMode, 3);
  EXPECT_EQ(theApp.m_bHandleAlignment, 1);
  EXPECT_EQ(theApp.m_nFileType, 2);
  EXPECT_EQ(theApp.m_nEncryption, 2);
  EXPECT_EQ(theApp.m_bNonEnglish, 0);
  EXPECT_EQ(results, 0);

  // Deflect encryption with Deep passes here; unticked boxes write 0.
  m_boxes.Clear();
  m_dialog.EncryptionList()->setCurrentIndex(3);
  m_dialog.AlignmentBox()->setChecked(false);
  m_dialog.AutoDetectBox()->setChecked(true);
  m_dialog.NonEnglishBox()->setChecked(false);
  theApp.m_bNonEnglish = 1;
  m_dialog.OnOkButton();
  EXPECT_TRUE(m_boxes.Boxes().empty());
  EXPECT_EQ(results, 1);
  EXPECT_EQ(m_dialog.result(), IDOK);
  EXPECT_EQ(theApp.m_nEncryption, 3);
  EXPECT_EQ(theApp.m_bHandleAlignment, 0);
  EXPECT_EQ(theApp.m_bNonEnglish, 0);
}

TEST_F(FileSettingsDialogTest, EnterAndEscapeDoNotEndTheDialog) {
  m_dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
  int results = 0;
  QObject::connect(&m_dialog, &QDialog::finished, [&](int) { ++results; });
  for (QWidget* target : {static_cast<QWidget*>(&m_dialog), m_dialog.GetDlgItem(CVantrelFileSettingDlg::IDC_OK),
                          m_dialog.GetDlgItem(CVantrelFileSettingDlg::IDC_CANCEL)}) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(target, key);
  }
  EXPECT_TRUE(m_dialog.isVisible());
  EXPECT_EQ(results, 0);
  EXPECT_TRUE(m_boxes.Boxes().empty());
  static_cast<QPushButton*>(m_dialog.GetDlgItem(CVantrelFileSettingDlg::IDC_CANCEL))->click();
  EXPECT_FALSE(m_dialog.isVisible());
  EXPECT_EQ(results, 1);
  EXPECT_NE(m_dialog.result(), IDOK);
}

// A search dialog that "finds" a chosen path.
class FakeSearchDialog : public CModalDialog {
 public:
  explicit FakeSearchDialog(int* runs) : m_runs(runs) {}
  int* m_runs;
};

TEST_F(FileSettingsDialogTest, TheFileSearchHandsItsPathToTheDetection) {
  fixtures::StoreOptions options;
  options.layout = fixtures::Layout::Ansi;
  const fs::path store = WriteStore("found.ost", options);
  int runs = 0;
  int made = 0;
  SetOstFileSearchDialogFactory([&]() -> std::unique_ptr<CModalDialog> {
    ++made;
    return std::make_unique<FakeSearchDialog>(&runs);
  });
  int answer = IDOK;
  CString found;
  SetModalDialogHandler([&](QDialog& dialog) {
    if (auto* search = dynamic_cast<FakeSearchDialog*>(&dialog)) {
      ++*search->m_runs;
      theApp.m_strOstPath = answer == IDOK ? found : CString();
    }
    return answer;
  });

  found = CString((Dir() / "vanished.ost").string());
  m_dialog.OnSearchFiles();
  EXPECT_EQ(m_boxes.Texts(),
            std::vector<std::string>{"Please select valid file path to continue the recovery process."});

  // The search does not tick Auto Detect first; a success leaves it as it was.
  m_boxes.Clear();
  m_dialog.AutoDetectBox()->setChecked(false);
  found = CString(store.string());
  m_dialog.OnSearchFiles();
  EXPECT_TRUE(m_boxes.Boxes().empty());
  EXPECT_EQ(m_dialog.OstPathEdit()->text().toStdString(), store.string());
  EXPECT_EQ(theApp.m_nFileType, 1);
  EXPECT_FALSE(m_dialog.AutoDetectBox()->isChecked());

  // Cancelled: nothing changes.
  answer = IDCANCEL;
  m_dialog.OnSearchFiles();
  EXPECT_EQ(m_dialog.OstPathEdit()->text().toStdString(), store.string());
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(made, 1);
}

}  // namespace
