// The journal of an in-place add: whatever state a kill left the archive in, the next opener
// gets back the archive as it was before the add, byte for byte; a journal that never became
// whole, or that belongs to a file no longer there, changes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace kovalt
