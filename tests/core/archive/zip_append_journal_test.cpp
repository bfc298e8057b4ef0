// The journal of an in-place add: whatever state a kill left the archive in, the next opener
// gets back the archive as it was before the add, byte for byte; a journal that never became
// whole, or that belongs to a file no longer there, changes nothing. An add still in progress
// is waited for, never undone, and nothing at the journal's name is waited on or written over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "core/archive/archive_lock.h"
#include "core/archive/zip_append_journal.h"
#include "core/archive/zip_handles.h"
#include "platform/fs/unique_fd.h"
#include "support/tree_builder.h"
#include "zip_test_support.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

enum class Damage { kLongerTail, kShorterTail, kJournalCutShort, kArchiveReplaced };

struct Case {
  const char* name;
  Damage damage;
  JournalRecovery expected;
};

class ZipAppendJournalTest : public ::testing::TestWithParam<Case> {};

TEST_P(ZipAppendJournalTest, NextOpenerSeesTheOldArchiveOrAnUntouchedFile) {
  test::TreeBuilder root;
  const std::string zip = root.Path("Projects.zip").string();
  test::WriteBytes(zip, test::BuildZip({{.name = "a.txt", .data = "one"},
                                        {.name = "d/b.txt", .data = std::string(5000, 'b')}}));
  const std::string before = test::ReadBytes(zip);
  UnzipHandle archive;
  ASSERT_TRUE(archive.Open(zip));
  const std::uint64_t cut = archive.End().directory_offset;
  ASSERT_TRUE(WriteAppendJournal(zip, archive.Fd(), cut));
  archive.Close();
  const stdfs::path journal = AppendJournalPath(zip);
  ASSERT_TRUE(stdfs::exists(journal));
  EXPECT_TRUE(IsAppendJournalName(journal.filename().string()));

  std::string expected_after = before;
  {
    fs::UniqueFd fd(::open(zip.c_str(), O_RDWR));
    ASSERT_TRUE(fd);
    switch (GetParam().damage) {
      case Damage::kLongerTail:  // killed while new entries went where the directory was
        ASSERT_EQ(::pwrite(fd.Get(), std::string(100000, 'x').data(), 100000,
                           static_cast<off_t>(cut)),
                  100000);
        break;
      case Damage::kShorterTail:
        ASSERT_EQ(::ftruncate(fd.Get(), static_cast<off_t>(cut + 3)), 0);
        break;
      case Damage::kJournalCutShort:  // killed while the journal was written: nothing done
        stdfs::resize_file(journal, stdfs::file_size(journal) / 2);
        break;
      case Damage::kArchiveReplaced:  // the user put another file in its place
        fd.Reset();
        expected_after = "another file";
        test::WriteBytes(root.Path("other"), expected_after);
        stdfs::rename(root.Path("other"), zip);
        break;
    }
  }
  EXPECT_EQ(RecoverInterruptedAppend(zip), GetParam().expected);
  EXPECT_EQ(test::ReadBytes(zip), expected_after);
  EXPECT_FALSE(stdfs::exists(journal));
  EXPECT_EQ(RecoverInterruptedAppend(zip), JournalRecovery::kNone);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, ZipAppendJournalTest,
    ::testing::Values(Case{"LongerTail", Damage::kLongerTail, JournalRecovery::kRestored},
                      Case{"ShorterTail", Damage::kShorterTail, JournalRecovery::kRestored},
                      Case{"JournalCutShort", Damage::kJournalCutShort, JournalRecovery::kDropped},
                      Case{"ArchiveReplaced", Damage::kArchiveReplaced,
                           JournalRecovery::kDropped}),
    [](const auto& info) { return std::string(info.param.name); });

// Another run adds to the archive in place: it holds the archive's lock, its journal is there
// and the directory is overwritten. A run starting now must not take that for a kill.
TEST(ZipAppendJournalLockTest, AnAddInProgressIsWaitedForAndNotUndone) {
  test::TreeBuilder root;
  const std::string zip = root.Path("Projects.zip").string();
  test::WriteBytes(zip, test::BuildZip({{.name = "a.txt", .data = "one"}}));
  const std::string added =
      test::BuildZip({{.name = "a.txt", .data = "one"}, {.name = "b.txt", .data = "two"}});
  ArchiveLock adding;
  ASSERT_EQ(adding.Lock(zip, ArchiveLock::Mode::kExclusive), 0);
  UnzipHandle archive;
  ASSERT_TRUE(archive.Open(zip));
  ASSERT_TRUE(WriteAppendJournal(zip, archive.Fd(), archive.End().directory_offset));
  archive.Close();
  fs::UniqueFd fd(::open(zip.c_str(), O_RDWR));
  ASSERT_TRUE(fd);
  ASSERT_EQ(::pwrite(fd.Get(), added.data(), added.size() / 2, 0),
            static_cast<ssize_t>(added.size() / 2));

  std::future<JournalRecovery> next =
      std::async(std::launch::async, [&] { return RecoverInterruptedAppend(zip); });
  EXPECT_EQ(next.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);

  // The add ends: the archive complete, its journal gone, the lock let go.
  ASSERT_EQ(::pwrite(fd.Get(), added.data(), added.size(), 0),
            static_cast<ssize_t>(added.size()));
  ASSERT_TRUE(RemoveAppendJournal(zip));
  adding.Unlock();
  EXPECT_EQ(next.get(), JournalRecovery::kNone);
  EXPECT_EQ(test::ReadBytes(zip), added);
}

TEST(ZipAppendJournalLockTest, NothingAtTheJournalsNameIsWaitedOnOrWrittenOver) {
  test::TreeBuilder root;
  const std::string zip = root.Path("Projects.zip").string();
  const std::string bytes = test::BuildZip({{.name = "a.txt", .data = "one"}});
  test::WriteBytes(zip, bytes);
  const stdfs::path journal = AppendJournalPath(zip);

  // A FIFO: neither the restore nor the check of a run stops on it.
  ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
  JournalRecovery recovery = JournalRecovery::kNone;
  EXPECT_TRUE(
      test::EndsWithoutWaitingOn(journal, [&] { recovery = RecoverInterruptedAppend(zip); }));
  EXPECT_EQ(recovery, JournalRecovery::kFailed);
  EXPECT_EQ(test::ReadBytes(zip), bytes);
  stdfs::remove(journal);

  // A link to a user's file put there during a run: the add does not begin, the file stays.
  test::WriteBytes(root.Path("notes.txt"), "the user's notes");
  stdfs::create_hard_link(root.Path("notes.txt"), journal);
  UnzipHandle archive;
  ASSERT_TRUE(archive.Open(zip));
  EXPECT_FALSE(WriteAppendJournal(zip, archive.Fd(), archive.End().directory_offset));
  EXPECT_EQ(test::ReadBytes(root.Path("notes.txt")), "the user's notes");
  EXPECT_EQ(test::ReadBytes(zip), bytes);
}

}  // namespace
}  // namespace kovalt
