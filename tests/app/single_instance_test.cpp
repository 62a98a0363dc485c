// The single-instance guard and the start-up that consults it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "AppTestSupport.h"
#include "app/SingleInstanceGuard.h"

namespace fs = std::filesystem;

namespace {

TEST(SingleInstanceGuardTest, ASecondGuardFindsTheFirstUntilItEnds) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  auto first = std::make_unique<SingleInstanceGuard>(CString(kSingleInstanceGuardName), folder);
  EXPECT_FALSE(first->IsAlreadyRunning());
  {
    SingleInstanceGuard second(CString(kSingleInstanceGuardName), folder);
    EXPECT_TRUE(second.IsAlreadyRunning());
    EXPECT_EQ(second.m_dwLastError, ERROR_ALREADY_EXISTS);
  }
  first.reset();
  SingleInstanceGuard third(CString(kSingleInstanceGuardName), folder);
  EXPECT_FALSE(third.IsAlreadyRunning());
}

TEST(SingleInstanceGuardTest, LockFileIsNamedAfterTheGuardWithoutItsNameSpace) {
  EXPECT_EQ(LockFileNameForGuard(CString(kSingleInstanceGuardName)), "{TAMREXOSTRECV17_EXE_RUNNING1}.lock");
  EXPECT_EQ(LockFileNameForGuard(CString("a/b\\..")), "instance.lock");
  EXPECT_EQ(LockFileNameForGuard(CString("x y/z")), "x_y_z.lock");
}

TEST(SingleInstanceGuardTest, ALinkAtTheLockPathIsNotFollowed) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  const fs::path target = folder / "target";
  fs::create_symlink(target, folder / LockFileNameForGuard(CString("Guard")));
  SingleInstanceGuard guard(CString("Guard"), folder.string());
  EXPECT_FALSE(guard.IsAlreadyRunning());
  EXPECT_EQ(guard.m_hMutex, -1);
  EXPECT_FALSE(fs::exists(target));
}

TEST(SingleInstanceGuardTest, AnotherUsersFileAtTheLockPathRefusesNoStart) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the lock file to another user";
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  SingleInstanceGuard planted(CString("Shared"), folder);
  ASSERT_EQ(chown(planted.GetLockPath().c_str(), 65534, 65534), 0);
  SingleInstanceGuard mine(CString("Shared"), folder);
  EXPECT_FALSE(mine.IsAlreadyRunning());
  EXPECT_EQ(mine.m_hMutex, -1);
}

// Sets an environment variable (or removes it) for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(SingleInstanceGuardTest, TheLockIsKeptInThisUsersOwnPlace) {
  QTemporaryDir runtime;
  QTemporaryDir temp;
  const std::string uid = std::to_string(geteuid());
  const std::string file = "{TAMREXOSTRECV17_EXE_RUNNING1}." + uid + ".lock";
  const std::string tempFolder = temp.path().toStdString() + "/";
  ScopedEnv tmpdir("TMPDIR", temp.path().toStdString().c_str());
  fs::create_directories(tempFolder + "shared");
  fs::permissions(tempFolder + "shared", fs::perms::all);
  struct Case {
    const char* what;
    std::optional<std::string> runtime;
    std::string folder;
  };
  const Case cases[] = {
      {"private runtime folder", runtime.path().toStdString(), runtime.path().toStdString() + "/"},
      {"no runtime folder", std::nullopt, tempFolder},
      {"relative runtime folder", std::string("run/user"), tempFolder},
      {"runtime folder others may write", tempFolder + "shared", tempFolder},
      {"runtime folder that does not exist", tempFolder + "gone", tempFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv env("XDG_RUNTIME_DIR", c.runtime ? c.runtime->c_str() : nullptr);
    EXPECT_EQ(UserLockPath(CString(kSingleInstanceGuardName)), c.folder + file);
    SingleInstanceGuard guard{CString(kSingleInstanceGuardName)};
    EXPECT_EQ(guard.GetLockPath(), c.folder + file);
    EXPECT_FALSE(guard.IsAlreadyRunning());
    ASSERT_NE(guard.m_hMutex, -1);
    struct stat st {};
    ASSERT_EQ(stat(guard.GetLockPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

TEST(SingleInstanceGuardTest, AnotherUserStartsBesideARunningInstance) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  QTemporaryDir temp;
  fs::permissions(temp.path().toStdString(), fs::perms::all | fs::perms::sticky_bit);
  ScopedEnv tmpdir("TMPDIR", temp.path().toStdString().c_str());
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  SingleInstanceGuard running{CString(kSingleInstanceGuardName)};
  ASSERT_NE(running.m_hMutex, -1);
  ASSERT_FALSE(running.IsAlreadyRunning());

  // The other user's start, in a child process: 0 started, 1 refused, 2 no lock.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    SingleInstanceGuard other{CString(kSingleInstanceGuardName)};
    _exit(other.IsAlreadyRunning() ? 1 : other.m_hMutex == -1 ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The same user is still refused.
  SingleInstanceGuard second{CString(kSingleInstanceGuardName)};
  EXPECT_TRUE(second.IsAlreadyRunning());
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_base.isValid());
    theApp.m_strTempBase = CString(m_base.path().toStdString());
    m_leftover = fs::path(m_base.path().toStdString()) / "TamrexOSTRecTmpv17";
    fs::create_directories(m_leftover / "old");
    std::ofstream(m_leftover / "old" / "AdvTmp.txt") << "left by an earlier run";
  }
  void TearDown() override {
    delete theApp.m_pMainWnd;
    theApp.m_pMainWnd = nullptr;
    theApp.m_strTempBase.Empty();
  }

  QTemporaryDir m_base;
  QTemporaryDir m_lockDir;
  fs::path m_leftover;
};

TEST_F(StartUpTest, ASecondInstanceOnlySaysSoAndLeavesTheFirstOnesFolder) {
  SingleInstanceGuard running(CString(kSingleInstanceGuardName), m_lockDir.path().toStdString());
  SingleInstanceGuard second(CString(kSingleInstanceGuardName), m_lockDir.path().toStdString());
  MessageBoxRecorder boxes;
  int argc = 1;
  char name[] = "ostrecovery";
  char* argv[] = {name, nullptr};
  EXPECT_FALSE(theApp.InitInstance(argc, argv, second));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Another instance of application is already running");
  EXPECT_EQ(boxes.Boxes()[0].caption, "OST Recovery");
  EXPECT_EQ(boxes.Boxes()[0].type, MB_OK | MB_ICONINFORMATION);
  EXPECT_TRUE(fs::exists(m_leftover / "old" / "AdvTmp.txt"));
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

TEST_F(StartUpTest, AStartRemovesTheFolderLeftByAnEarlierRunAndShowsTheWindow) {
  SingleInstanceGuard guard(CString(kSingleInstanceGuardName), m_lockDir.path().toStdString());
  MessageBoxRecorder boxes;
  int argc = 1;
  char name[] = "ostrecovery";
  char* argv[] = {name, nullptr};
  ASSERT_TRUE(theApp.InitInstance(argc, argv, guard));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(fs::exists(m_leftover));
  ASSERT_NE(theApp.m_pMainWnd, nullptr);
  EXPECT_TRUE(theApp.m_pMainWnd->isVisible());
  EXPECT_EQ(theApp.m_pMainWnd->windowTitle(), QStringLiteral("OST Recovery"));
  EXPECT_EQ(theApp.GetProcessRunning(), 0);
}

}  // namespace
