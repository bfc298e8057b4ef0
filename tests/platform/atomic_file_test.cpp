/*
 * Tests WriteFileAtomically and ReadWholeFile in a fresh private temporary folder for each test. A
 * write must leave either the old content or the new. It sets the requested mode only on a new
 * file, keeps an existing file's mode, and leaves no temporary file whether it succeeds or fails.
 * Names() lists the folder after each case to prove that nothing else remains. Reads must join
 * chunks in order, honour a length bound and report errno-style codes.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs/atomic_file.h"
#include "platform/fs/user_folders.h"

namespace kovalt::fs {
namespace {

namespace stdfs = std::filesystem;

std::string Slurp(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Spit(const stdfs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

mode_t ModeOf(const stdfs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits, so the result compares directly with 0600.
  return st.st_mode & 07777;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  stdfs::path Dir() { return scratch_.Path(); }

  // Returns the names in the folder, to show that no temporary file was left behind.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(Dir())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  PrivateTempFolder scratch_;
};

TEST_F(AtomicFileTest, NewFileGetsModeAndExistingFileKeepsItsOwn) {
  std::error_code ec;
  ASSERT_TRUE(WriteFileAtomically(Dir() / "key", "secret", ec, 0600)) << ec.message();
  EXPECT_EQ(ModeOf(Dir() / "key"), 0600);

  Spit(Dir() / "conf", "old");
  ::chmod((Dir() / "conf").c_str(), 0640);
  // With no mode argument, an existing file set to 0640 keeps 0640 after its content is replaced.
  ASSERT_TRUE(WriteFileAtomically(Dir() / "conf", "new", ec)) << ec.message();
  EXPECT_EQ(Slurp(Dir() / "conf"), "new");
  EXPECT_EQ(ModeOf(Dir() / "conf"), 0640);
  EXPECT_EQ(Names(), (std::vector<std::string>{"conf", "key"}));
}

TEST_F(AtomicFileTest, LongNameStillGetsATemporaryFile) {
  // 255 characters is the usual longest single name on Linux file systems, so any temporary name
  // longer than the target could not be created. Success shows that a usable temporary file is
  // still found.
  const std::string name(255, 'n');
  std::error_code ec;
  ASSERT_TRUE(WriteFileAtomically(Dir() / name, "x", ec)) << ec.message();
  EXPECT_EQ(Names(), std::vector<std::string>{name});
}

TEST_F(AtomicFileTest, ParentThatIsAFileFailsCleanly) {
  Spit(Dir() / "plain", "x");
  std::error_code ec;
  EXPECT_FALSE(WriteFileAtomically(Dir() / "plain" / "f", "data", ec));
  // The parent is a plain file, so the write fails with ENOTDIR and nothing new appears in the
  // folder.
  EXPECT_EQ(ec, std::errc::not_a_directory);
  EXPECT_EQ(Names(), std::vector<std::string>{"plain"});
}

TEST_F(AtomicFileTest, FailedRenameRemovesTheTemporaryFile) {
  // A non-empty folder at the target lets everything succeed up to the rename.
  stdfs::create_directory(Dir() / "target");
  Spit(Dir() / "target" / "inside", "keep");
  std::error_code ec;
  EXPECT_FALSE(WriteFileAtomically(Dir() / "target", "data", ec));
  EXPECT_TRUE(ec);
  // Only the folder remains, and its contents are untouched, so the temporary file made before the
  // rename was removed.
  EXPECT_EQ(Names(), std::vector<std::string>{"target"});
  EXPECT_EQ(Slurp(Dir() / "target" / "inside"), "keep");
}

TEST_F(AtomicFileTest, FailedWriteLeavesOldFileIntact) {
  Spit(Dir() / "conf", "old content");
  // A file size limit makes write() fail part-way, as a full disk would.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so going past the limit makes write() fail with EFBIG instead of killing
  // the process. Both the limit and the handler are restored before any assertion can end the
  // test.
  auto* saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::error_code ec;
  const bool written = WriteFileAtomically(Dir() / "conf", std::string(10000, 'x'), ec);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, saved_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(ec, std::errc::file_too_large);
  EXPECT_EQ(Slurp(Dir() / "conf"), "old content");
  EXPECT_EQ(Names(), std::vector<std::string>{"conf"});
}

TEST_F(AtomicFileTest, ReadWholeFileBoundsTheLength) {
  // Longer than one read chunk, so the pieces must be joined in order.
  std::string big;
  // 50000 lines of two bytes each give 100000 bytes.
  for (int i = 0; i < 50000; ++i) big += std::to_string(i % 10) + "\n";
  Spit(Dir() / "big", big);
  std::string content;
  std::error_code ec;
  ASSERT_TRUE(ReadWholeFile(Dir() / "big", content, ec)) << ec.message();
  EXPECT_EQ(content, big);
  // A bound equal to the size succeeds. One byte less fails with file_too_large and leaves the
  // output empty.
  ASSERT_TRUE(ReadWholeFile(Dir() / "big", content, ec, big.size()));
  EXPECT_EQ(content, big);
  EXPECT_FALSE(ReadWholeFile(Dir() / "big", content, ec, big.size() - 1));
  EXPECT_EQ(ec, std::errc::file_too_large);
  EXPECT_TRUE(content.empty());
}

TEST_F(AtomicFileTest, ReadWholeFileErrors) {
  Spit(Dir() / "empty", "");
  // The output starts as "stale" to show that a successful read replaces it. An empty file read
  // with a bound of 0 succeeds.
  std::string content = "stale";
  std::error_code ec;
  EXPECT_TRUE(ReadWholeFile(Dir() / "empty", content, ec, 0));
  EXPECT_EQ(content, "");
  // A missing path reports ENOENT and a directory reports EISDIR.
  EXPECT_FALSE(ReadWholeFile(Dir() / "missing", content, ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(ReadWholeFile(Dir(), content, ec));
  EXPECT_EQ(ec, std::errc::is_a_directory);
}

}  // namespace
}  // namespace kovalt::fs
