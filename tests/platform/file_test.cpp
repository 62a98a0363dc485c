#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>

#include "platform/ByteSource.h"
#include "platform/File.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

class FileTest : public testsupport::TempFolderTest {
 protected:
  FileTest() : TempFolderTest("platform_file") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    m_path = (m_dir / "data.bin").string();
    std::ofstream(m_path, std::ios::binary) << "0123456789";
  }
  std::string m_path;
};

TEST_F(FileTest, ReadAtZeroFillsWhatLiesBeyondTheEnd) {
  CFile f;
  ASSERT_TRUE(f.Open(m_path, CFile::modeRead));
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(f.ReadAt(6, buf, sizeof buf), 4u);
  EXPECT_EQ(std::string(buf, 8), std::string("6789\0\0\0\0", 8));
  EXPECT_EQ(f.ReadAt(100, buf, 4), 0u);
  EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));
  EXPECT_EQ(f.ReadAt(~0ULL - 2, buf, 4), 0u);  // an offset no file reaches
  EXPECT_EQ(f.GetLength(), 10u);
}

// The file and the in-memory source read alike: what lies in the bytes, zeros
// beyond them, and a read of nothing needs no buffer.
TEST_F(FileTest, MemorySourceReadsLikeTheFile) {
  CFile file;
  ASSERT_TRUE(file.Open(m_path, CFile::modeRead));
  const std::string text = "0123456789";
  MemoryByteSource memory(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  struct Case {
    std::uint64_t offset, count, held;
    const char* bytes;
  };
  const Case cases[] = {{0, 4, 4, "0123"}, {6, 8, 4, "6789\0\0\0\0"}, {10, 2, 0, "\0\0"},
                        {100, 3, 0, "\0\0\0"}, {~0ULL - 2, 4, 0, "\0\0\0\0"}, {3, 0, 0, ""}};
  for (ByteSource* source : {static_cast<ByteSource*>(&file), static_cast<ByteSource*>(&memory)}) {
    EXPECT_EQ(source->GetLength(), 10u);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.offset);
      std::string buf(static_cast<std::size_t>(c.count), 'x');
      EXPECT_EQ(source->ReadAt(c.offset, buf.data(), c.count), c.held);
      EXPECT_EQ(buf, std::string(c.bytes, static_cast<std::size_t>(c.count)));
    }
    EXPECT_EQ(source->ReadAt(4, nullptr, 0), 0u);
    EXPECT_EQ(source->ReadAt(40, nullptr, 0), 0u);
  }
}

TEST_F(FileTest, ReadOnlyOpenNeverWrites) {
  CFile f;
  ASSERT_TRUE(f.Open(m_path, CFile::modeRead));
  EXPECT_THROW(f.Write("zz", 2), CFileException);
  f.Close();
  std::ifstream in(m_path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "0123456789");
}

TEST_F(FileTest, SequentialReadsAndSeeks) {
  CFile f;
  ASSERT_TRUE(f.Open(m_path, CFile::modeRead));
  char buf[4];
  EXPECT_EQ(f.Seek(8, CFile::begin), 8u);
  EXPECT_EQ(f.Read(buf, 4), 2u);  // short only at the end
  EXPECT_EQ(f.GetPosition(), 10u);
  EXPECT_THROW(f.Seek(-100, CFile::begin), CFileException);
}

TEST_F(FileTest, OpenFailuresReportTheirCause) {
  CFile f;
  CFileException error(CFileException::none, 0, "", "");
  EXPECT_FALSE(f.Open((m_dir / "missing").string(), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_FALSE(f.Open(m_dir.string(), CFile::modeRead, &error));  // a folder is no file
  EXPECT_FALSE(f.IsOpen());
  char c;
  EXPECT_THROW(f.Read(&c, 1), CFileException);
}

TEST_F(FileTest, CreateTruncatesUnlessAskedNotTo) {
  {
    CFile f;
    ASSERT_TRUE(f.Open(m_path, CFile::modeCreate | CFile::modeReadWrite | CFile::modeNoTruncate));
    EXPECT_EQ(f.GetLength(), 10u);
  }
  CStdioFile f;
  ASSERT_TRUE(f.Open(m_path, CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(f.GetLength(), 0u);
  f.WriteString(CString(u"Aé\n"));
  EXPECT_EQ(f.GetLength(), 6u);  // UTF-16LE, no translation of the line end
}

TEST_F(FileTest, OnlyARegularFileOpensForReadingAndNothingBlocks) {
  const fs::path fifo = m_dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path device = m_dir / "device";
  fs::create_symlink("/dev/zero", device);
  struct Case {
    fs::path path;
    unsigned flags;
  };
  const Case refused[] = {
      {fifo, CFile::modeRead},           // would wait for a writer
      {device, CFile::modeRead},         // reads that never end
      {m_dir, CFile::modeRead},          // a folder
      {fifo, CFile::modeWrite},          // would wait for a reader
      {m_dir, CFile::modeReadWrite},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.path.string() + " flags " + std::to_string(c.flags));
    CFile f;
    CFileException error(CFileException::none, 0, "", "");
    EXPECT_FALSE(f.Open(c.path.string(), c.flags, &error));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_NE(error.m_cause, CFileException::none);
  }
  // A link to a regular file is the file; what is opened reads as usual.
  fs::create_symlink(m_path, m_dir / "link");
  CFile f;
  ASSERT_TRUE(f.Open((m_dir / "link").string(), CFile::modeRead));
  char buf[4];
  EXPECT_EQ(f.Read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
}

TEST_F(FileTest, APrivateFileIsOnlyTheUsersAndNeverALink) {
  auto mode = [](const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
  };
  const unsigned flags = CFile::modeCreate | CFile::modeReadWrite | CFile::modePrivate;
  {
    CFile f;
    ASSERT_TRUE(f.Open((m_dir / "new").string(), flags));
    f.Write("ab", 2);
  }
  EXPECT_EQ(mode(m_dir / "new"), 0600u);

  // An existing file of the user is emptied and narrowed.
  fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read | fs::perms::others_write);
  {
    CFile f;
    ASSERT_TRUE(f.Open(m_path, flags));
    EXPECT_EQ(f.GetLength(), 0u);
  }
  EXPECT_EQ(mode(m_path), 0600u);

  // A link planted at the name is neither followed nor replaced.
  const fs::path target = m_dir / "target";
  fs::create_symlink(target, m_dir / "planted");
  CFile f;
  EXPECT_FALSE(f.Open((m_dir / "planted").string(), flags));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(m_dir / "planted"));
}

// A new file is made by the open that returns it, with the mode the umask
// leaves of 0666; any name already taken, by a file or a link, is refused.
TEST_F(FileTest, CreateNewMakesTheFileItWritesOrRefuses) {
  const unsigned flags = CFile::modeCreateNew | CFile::modeReadWrite;
  for (const auto& [mask, expected] : {std::pair{mode_t{077}, 0600u}, std::pair{mode_t{022}, 0644u},
                                       std::pair{mode_t{027}, 0640u}}) {
    SCOPED_TRACE(mask);
    const fs::path made = m_dir / ("new" + std::to_string(mask));
    const mode_t previous = umask(mask);
    CFile f;
    const bool opened = f.Open(made.string(), flags);
    umask(previous);
    ASSERT_TRUE(opened);
    f.Write("ab", 2);
    f.Close();
    struct stat st {};
    ASSERT_EQ(lstat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, expected);
    EXPECT_EQ(fs::file_size(made), 2u);
  }

  const fs::path target = m_dir / "target";
  fs::create_symlink(target, m_dir / "dangling");
  fs::create_symlink(m_path, m_dir / "to-file");
  for (const fs::path& taken : {fs::path(m_path), m_dir / "dangling", m_dir / "to-file"}) {
    SCOPED_TRACE(taken.string());
    CFile f;
    CFileException error(CFileException::none, 0, "", "");
    EXPECT_FALSE(f.Open(taken.string(), flags, &error));
    EXPECT_EQ(error.m_lOsError, EEXIST);
  }
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(fs::file_size(m_path), 10u);
}
