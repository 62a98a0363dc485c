#include "app/dialogs/VantrelFileSettingDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <system_error>

#include "app/AppStrings.h"
#include "app/FileDialogs.h"
#include "app/QtString.h"
#include "app/TempFolder.h"
#include "app/VantrelToolsKestruneApp.h"
#include "app/dialogs/DialogImages.h"
#include "app/dialogs/DialogKeyFilter.h"
#include "app/dialogs/DialogUnits.h"
#include "app/dialogs/OstFileSearchDialog.h"
#include "platform/HookSlot.h"
#include "platform/MessageBox.h"
#include "store/PstClass.h"

namespace {

HookSlot<OstFileSearchDialogFactory> g_searchFactory;

constexpr const char* kInvalidOstPath = "Please select valid OST file path to continue the recovery process.";
constexpr const char* kModeTip =
    "Standard Recovery Mode:(Fastest mode), Advanced Mode:(Handle moderate corruption.),Deep Mode:(Handle severely "
    "corrupt OST files)";
constexpr const char* kModeTipAfterClick =
    "Standard Recovery Mode(Fastest mode), Advanced Mode(Handle moderate corruption), Deep Mode(Handle severely "
    "corrupt OST files)";
constexpr const char* kAlignmentTip =
    "Helps in recovering data from OST files which are recovered after media corruption.";
constexpr const char* kFileTypeTip = "Select OST file as ANSI or UNICODE.";
constexpr const char* kEncryptionTip = "Select OST file encryption.";
constexpr const char* kAutoDetectTip =
    "Select this option if you do not know the file format of selected OST file. Software will detect it "
    "automatically.";
constexpr const char* kNonEnglishTip = "Support Non-English characters while recovering corrupt OST file.";

// Encryption list positions and the store's encryption values.
constexpr int kEncryptionOfPosition[] = {1, 2, 0, 3};
int PositionOfEncryption(int encryption) {
  for (int i = 0; i < 4; ++i) {
    if (kEncryptionOfPosition[i] == encryption) return i;
  }
  return -1;
}
constexpr int kPositionHighEncryption = 1;
constexpr int kPositionNoEncryption = 2;
constexpr int kPositionDeepMode = 2;

// A file or a folder passes.
bool PathExists(const CString& path) {
  if (path.IsEmpty()) return false;
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(path.ToUtf8()), ec);
}

bool HasOstExtensionText(CString path) {
  path.MakeUpper();
  return path.Find(CString(".OST")) >= 0;
}

void Inform(const char* text) { AfxMessageBox(CString(text), MB_OK | MB_ICONINFORMATION); }

}  // namespace

OstFileSearchDialogFactory SetOstFileSearchDialogFactory(OstFileSearchDialogFactory factory) {
  return g_searchFactory.Set(std::move(factory));
}

CVantrelFileSettingDlg::CVantrelFileSettingDlg(QWidget* parent) : CModalDialog(parent) {
  CreateControls();
  CDialogKeyFilter::Install(this);
}

CVantrelFileSettingDlg::~CVantrelFileSettingDlg() = default;

void CVantrelFileSettingDlg::CreateControls() {
  setWindowTitle(QStringLiteral("Select Corrupted OST file"));
  SetDialogSize(this, 387, 205);
  auto place = [this](QWidget* w, int x, int y, int cx, int cy) { PlaceControl(this, w, x, y, cx, cy); };
  auto label = [&](const char* text, int x, int y, int cx, int cy) {
    place(new QLabel(QString::fromUtf8(text), this), x, y, cx, cy + 2);
  };
  auto infoButton = [&](int id, int x, int y) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(id));
    button->setAutoRaise(true);
    place(button, x, y, 16, 16);
    return button;
  };
  auto makeEdit = [&](int id, int x, int y, int cx, int cy) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(true);
    place(edit, x, y, cx, cy);
    return edit;
  };
  auto makeList = [&](int id, int x, int y, int cx) {
    auto* list = new QComboBox(this);
    list->setObjectName(QString::number(id));
    place(list, x, y, cx, 14);
    return list;
  };
  auto makeBox = [&](int id, const char* text, int x, int y, int cx, int cy) {
    auto* box = new QCheckBox(QString::fromUtf8(text), this);
    box->setObjectName(QString::number(id));
    place(box, x, y, cx, cy + 2);
    return box;
  };
  auto makeButton = [&](int id, const char* text, int x, int y, int cx, int cy) {
    auto* button = new QPushButton(QString::fromUtf8(text), this);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    place(button, x, y, cx, cy);
    return button;
  };

  place(new QGroupBox(QStringLiteral("Select required files:"), this), 5, 6, 377, 54);
  label("Select OST File:", 10, 21, 50, 8);
  m_editOstPath = makeEdit(IDC_OST_PATH, 75, 18, 242, 15);
  m_btnBrowseFile = makeButton(IDC_BROWSE_FILE, "...", 321, 17, 25, 16);
  m_btnSearch = new QToolButton(this);
  m_btnSearch->setObjectName(QString::number(IDC_SEARCH_FILES));
  place(m_btnSearch, 351, 16, 25, 21);
  label("Select temp path:", 10, 40, 58, 8);
  m_editTempPath = makeEdit(IDC_TEMP_PATH, 75, 38, 242, 14);
  m_btnBrowseTemp = makeButton(IDC_BROWSE_TEMP, "...", 321, 38, 25, 16);

  place(new QGroupBox(QStringLiteral("Recovery Settings:"), this), 5, 65, 377, 52);
  label("Select Recovery Mode:", 11, 79, 75, 8);
  m_cmbMode = makeList(IDC_MODE, 106, 78, 105);
  m_btnModeInfo = infoButton(IDC_MODE_INFO, 239, 76);
  m_chkAlignment = makeBox(IDC_ALIGNMENT, "Handle Alignment errors in OST files", 106, 99, 124, 10);
  m_btnAlignmentInfo = infoButton(IDC_ALIGNMENT_INFO, 239, 97);

  place(new QGroupBox(QStringLiteral("OST File Details:"), this), 5, 122, 376, 58);
  label("Select OST File Type:", 10, 136, 68, 8);
  m_cmbFileType = makeList(IDC_FILE_TYPE, 105, 136, 105);
  m_btnFileTypeInfo = infoButton(IDC_FILE_TYPE_INFO, 215, 135);
  m_chkAutoDetect = makeBox(IDC_AUTO_DETECT, "Auto Detect", 241, 138, 55, 10);
  m_btnAutoDetectInfo = infoButton(IDC_AUTO_DETECT_INFO, 302, 135);
  label("Select OST File Encryption:", 10, 158, 86, 8);
  m_cmbEncryption = makeList(IDC_ENCRYPTION, 105, 155, 105);
  m_btnEncryptionInfo = infoButton(IDC_ENCRYPTION_INFO, 215, 154);
  m_chkNonEnglish = makeBox(IDC_NON_ENGLISH, "Support Non-english characters", 240, 159, 112, 10);
  m_btnNonEnglishInfo = infoButton(IDC_NON_ENGLISH_INFO, 360, 155);

  m_btnOk = makeButton(IDC_OK, "OK", 133, 186, 55, 16);
  m_btnOk->setDefault(true);
  m_btnCancel = makeButton(IDC_CANCEL, "Cancel", 191, 186, 55, 16);

  connect(m_btnBrowseFile, &QPushButton::clicked, this, &CVantrelFileSettingDlg::OnBrowseFile);
  connect(m_btnSearch, &QToolButton::clicked, this, &CVantrelFileSettingDlg::OnSearchFiles);
  // A click runs the detection whatever state it leaves the box in.
  connect(m_chkAutoDetect, &QCheckBox::clicked, this, &CVantrelFileSettingDlg::OnAutoDetect);
  connect(m_btnBrowseTemp, &QPushButton::clicked, this, &CVantrelFileSettingDlg::OnBrowseTempFolder);
  connect(m_btnModeInfo, &QToolButton::clicked, this, &CVantrelFileSettingDlg::OnModeInfo);
  connect(m_btnAlignmentInfo, &QToolButton::clicked, this, &CVantrelFileSettingDlg::OnAlignmentInfo);
  connect(m_btnFileTypeInfo, &QToolButton::clicked, this, &CVantrelFileSettingDlg::OnFileTypeInfo);
  connect(m_btnEncryptionInfo, &QToolButton::clicked, this, &CVantrelFileSettingDlg::OnEncryptionInfo);
  connect(m_btnAutoDetectInfo, &QToolButton::clicked, this, &CVantrelFileSettingDlg::OnAutoDetectInfo);
  connect(m_btnNonEnglishInfo, &QToolButton::clicked, this, &CVantrelFileSettingDlg::OnNonEnglishInfo);
  connect(m_btnOk, &QPushButton::clicked, this, &CVantrelFileSettingDlg::OnOkButton);
  connect(m_btnCancel, &QPushButton::clicked, this, &CVantrelFileSettingDlg::OnCancel);
}

BOOL CVantrelFileSettingDlg::OnInitDialog() {
  m_bDetectionFailed = 0;
  m_editTempPath->setText(QString::fromStdString(SystemTempPath()));
  m_btnSearch->setIcon(QIcon(DialogPixmap(IDB_MAGNIFIER)));
  m_btnSearch->setIconSize(QSize(20, 20));
  m_btnSearch->setToolTip(QStringLiteral("Search file(s)..."));
  const QIcon info(DialogPixmap(IDB_INFO_BUTTON));
  struct Tip {
    QToolButton* button;
    const char* text;
  };
  for (const Tip& tip : {Tip{m_btnModeInfo, kModeTip}, Tip{m_btnAlignmentInfo, kAlignmentTip},
                         Tip{m_btnFileTypeInfo, kFileTypeTip}, Tip{m_btnEncryptionInfo, kEncryptionTip},
                         Tip{m_btnAutoDetectInfo, kAutoDetectTip}, Tip{m_btnNonEnglishInfo, kNonEnglishTip}}) {
    tip.button->setIcon(info);
    tip.button->setIconSize(QSize(16, 16));
    tip.button->setToolTip(QString::fromUtf8(tip.text));
  }
  m_cmbMode->clear();
  m_cmbFileType->clear();
  m_cmbEncryption->clear();
  m_cmbMode->addItems({QStringLiteral("Standard Mode"), QStringLiteral("Advanced Mode"), QStringLiteral("Deep Mode")});
  m_cmbFileType->addItems({QStringLiteral("32-bit-version[ANSI]"), QStringLiteral("64-bit-version[UNICODE]")});
  m_cmbEncryption->addItems({QStringLiteral("Compressible Encryption"), QStringLiteral("High Encryption"),
                             QStringLiteral("No Encryption"), QStringLiteral("Deflect Encryption")});
  m_cmbMode->setCurrentIndex(0);
  m_cmbFileType->setCurrentIndex(0);
  m_cmbEncryption->setCurrentIndex(0);
  m_chkNonEnglish->setChecked(true);
  m_chkAutoDetect->setChecked(true);
  m_chkAlignment->setChecked(false);
  m_editOstPath->clear();
  return TRUE;
}

QWidget* CVantrelFileSettingDlg::GetDlgItem(int id) const {
  return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

// ------------------------------------------------------------------ choosing the file

void CVantrelFileSettingDlg::OnBrowseFile() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QString chosen = RunFileDialog(this, {FileDialogRequest::OpenFile, QString(), QStringLiteral("*.ost"),
                                              QStringLiteral(".ost Files (*ost)")});
  QApplication::restoreOverrideCursor();
  if (chosen.isEmpty()) return;
  m_chkAutoDetect->setChecked(true);
  m_editOstPath->setText(chosen);
  m_bDetectionFailed = 0;
  OnAutoDetect();
  if (m_bDetectionFailed == 1) m_chkAutoDetect->setChecked(false);
}

void CVantrelFileSettingDlg::OnSearchFiles() {
  if (!m_pSearchDlg) {
    const OstFileSearchDialogFactory factory = g_searchFactory.Get();
    m_pSearchDlg = factory ? factory() : std::make_unique<CVantrelSearchPSTFileDlg>();
  }
  if (!m_pSearchDlg || m_pSearchDlg->DoModal() != IDOK) return;
  const CString path = theApp.m_strOstPath;
  m_editOstPath->setText(ToQString(path));
  if (!PathExists(path)) {
    Inform("Please select valid file path to continue the recovery process.");
    return;
  }
  m_editOstPath->setText(ToQString(path));
  m_bDetectionFailed = 0;
  OnAutoDetect();
  if (m_bDetectionFailed == 1) m_chkAutoDetect->setChecked(false);
}

void CVantrelFileSettingDlg::DetectionFailed(const char* text) {
  m_bDetectionFailed = 1;
  Inform(text);
}

void CVantrelFileSettingDlg::OnAutoDetect() {
  const CString path = FromQString(m_editOstPath->text());
  if (!HasOstExtensionText(path) || !PathExists(path)) {
    DetectionFailed(kInvalidOstPath);
    return;
  }
  // A Unicode store object reads either format's header.
  PstClass store;
  if (!store.OpenStoreFile(path)) {
    DetectionFailed("File is already in use, please select another file to recover.");
    return;
  }
  if (store.IsValidHeader() != 1) {
    DetectionFailed("Unable to get file information. Please select it manually.");
    store.CloseStoreFile();
    return;
  }
  const int version = store.DetectFileVersion();
  if (version == 1) {
    theApp.m_nFileType = 2;
    m_cmbFileType->setCurrentIndex(1);
  } else if (version == 0) {
    theApp.m_nFileType = 1;
    m_cmbFileType->setCurrentIndex(0);
  } else {
    m_cmbFileType->setCurrentIndex(0);
    DetectionFailed("Unable to detect file version, please select file settings manually.");
    store.CloseStoreFile();
    return;
  }
  // A read error of the header is a format the dialog cannot recognise, not a crash.
  int encryption = 4;
  try {
    encryption = store.GetEncryptionType(version);
  } catch (...) {
    encryption = 4;
  }
  const int position = PositionOfEncryption(encryption);
  if (position < 0) {
    m_cmbEncryption->setCurrentIndex(kPositionNoEncryption);
    DetectionFailed("Unable to detect file encryption, please select file settings manually.");
    store.CloseStoreFile();
    return;
  }
  theApp.m_nEncryption = encryption;
  m_cmbEncryption->setCurrentIndex(position);
  store.CloseStoreFile();
}

void CVantrelFileSettingDlg::OnBrowseTempFolder() {
  QString chosen = RunFileDialog(this, {FileDialogRequest::PickFolder,
                                        QStringLiteral("Select location to select OST file(s)."), QString(), QString()})
                       .trimmed();
  if (!chosen.isEmpty()) {
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::path(chosen.toStdString()), ec)) {
      m_editTempPath->setText(chosen);
    }
  }
  if (!PathExists(FromQString(chosen))) Inform("Please select valid folder path.");
}

// ------------------------------------------------------------------ info buttons

void CVantrelFileSettingDlg::OnModeInfo() { m_btnModeInfo->setToolTip(QString::fromUtf8(kModeTipAfterClick)); }
void CVantrelFileSettingDlg::OnAlignmentInfo() { m_btnAlignmentInfo->setToolTip(QString::fromUtf8(kAlignmentTip)); }
void CVantrelFileSettingDlg::OnFileTypeInfo() { m_btnFileTypeInfo->setToolTip(QString::fromUtf8(kFileTypeTip)); }
void CVantrelFileSettingDlg::OnEncryptionInfo() {
  m_btnEncryptionInfo->setToolTip(QString::fromUtf8(kEncryptionTip));
}
void CVantrelFileSettingDlg::OnAutoDetectInfo() {
  m_btnAutoDetectInfo->setToolTip(QString::fromUtf8(kAutoDetectTip));
}
void CVantrelFileSettingDlg::OnNonEnglishInfo() {
  m_btnNonEnglishInfo->setToolTip(QString::fromUtf8(kNonEnglishTip));
}

// ------------------------------------------------------------------ OK and Cancel

void CVantrelFileSettingDlg::OnOkButton() {
  const CString ostPath = FromQString(m_editOstPath->text());
  if (!HasOstExtensionText(ostPath) || !PathExists(ostPath)) {
    Inform(kInvalidOstPath);
    return;
  }
  theApp.m_strOstPath = ostPath;
  const CString tempPath = FromQString(m_editTempPath->text());
  if (!PathExists(tempPath)) {
    Inform("Please select valid temporary folder path to create temporary files during recovery process.");
    return;
  }
  theApp.m_strTempBase = tempPath;
  theApp.m_nRecoveryMode = m_cmbMode->currentIndex() + 1;
  theApp.m_bHandleAlignment = m_chkAlignment->isChecked() ? 1 : 0;
  if (!m_chkAutoDetect->isChecked()) {
    Inform("Make sure that file details you select are correct, this setting helps in file recovery process.");
  }
  theApp.m_nFileType = m_cmbFileType->currentIndex() + 1;
  const int encryptionPosition = m_cmbEncryption->currentIndex();
  theApp.m_nEncryption = kEncryptionOfPosition[encryptionPosition >= 0 && encryptionPosition < 4 ? encryptionPosition : 0];
  if (encryptionPosition == kPositionHighEncryption && m_cmbMode->currentIndex() == kPositionDeepMode) {
    Inform(
        "Deep mode recovery does not support high encryption type, please select another encryption type to continue "
        "the process.");
    return;
  }
  theApp.m_bNonEnglish = m_chkNonEnglish->isChecked() ? 1 : 0;
  EndDialog(IDOK);
}

void CVantrelFileSettingDlg::OnCancel() { EndDialog(IDCANCEL); }
