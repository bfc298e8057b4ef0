// Rewrites of cabinet sets in place: kept entries, each name once with the new version
// winning, nothing written when nothing is added, stale continuation cabinets removed, no
// temporary file left, and a set copied aside from an open one.
#include "core/backends/cab/cab_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>

#include "core/backends/cab/cab_commit_journal.h"
#include "core/base/archive_lock.h"
#include "core/base/copy_temp_name.h"
#include "core/cab/cab_test_support.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

using test::FileTree;
using test::MemFile;

class CabRewriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveCabTools()) GTEST_SKIP() << "cabextract, gcab or 7z missing";
  }

  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder_.Path())) {
      names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  test::ScratchFolder folder_;
};

TEST_F(CabRewriteTest, KeepsEveryEntryItDoesNotReplaceEachNameOnce) {
  const std::string cab = folder_ / "t.cab";
  ASSERT_EQ(test::WriteMemSet(cab, {{"a.txt", "old a"}, {"b.txt", "b"}, {"/sub/表.txt", "s"}}, 0),
            CabStatus::kOk);
  CabSetWritten written;
  ASSERT_EQ(test::WriteMemSet(cab,
                              {{"a.txt", "first new a"}, {"c.txt", "c"}, {"a.txt", "new a"}},
                              0, &written, /*rewrite=*/true),
            CabStatus::kOk);
  EXPECT_TRUE(written.changed);
  EXPECT_EQ(written.kept, 2u);
  const FileTree expected = {
      {"a.txt", "new a"}, {"b.txt", "b"}, {"sub/表.txt", "s"}, {"c.txt", "c"}};
  EXPECT_TRUE(test::SameTree(test::ReadBack(cab), expected));
  EXPECT_TRUE(test::SameTree(test::ExtractWith(test::kCabextract, cab), expected));
  std::vector<CabEntry> entries;
  ASSERT_EQ(ListCabinet(cab, entries), CabStatus::kOk);
  EXPECT_EQ(entries.size(), 4u);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"t.cab"});
}

// Another run holds the cabinet (it is rewriting it): this rewrite waits, then reads the
// cabinet that run put in place, so that neither run's files are lost.
TEST_F(CabRewriteTest, ARewriteWaitsForAnotherRunsRewriteAndKeepsItsFiles) {
  const std::string cab = folder_ / "t.cab";
  ASSERT_EQ(test::WriteMemSet(cab, {{"a.txt", "a"}}, 0), CabStatus::kOk);
  ArchiveLock other;
  ASSERT_EQ(other.Lock(cab, ArchiveLock::Mode::kExclusive), 0);
  auto rewrite = std::async(std::launch::async, [&cab] {
    return test::WriteMemSet(cab, {{"c.txt", "c"}}, 0, nullptr, /*rewrite=*/true);
  });
  EXPECT_EQ(rewrite.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  // The other run's cabinet goes in place, then its lock goes.
  const std::string others = folder_ / "others.cab";
  ASSERT_EQ(test::WriteMemSet(others, {{"a.txt", "a"}, {"b.txt", "b"}}, 0), CabStatus::kOk);
  ASSERT_EQ(::rename(others.c_str(), cab.c_str()), 0);
  other.Unlock();
  ASSERT_EQ(rewrite.get(), CabStatus::kOk);
  const FileTree expected = {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}};
  EXPECT_TRUE(test::SameTree(test::ReadBack(cab), expected));
}

TEST_F(CabRewriteTest, NoAddsLeaveTheCabinetUntouched) {
  const std::string cab = folder_ / "t.cab";
  ASSERT_EQ(test::WriteMemSet(cab, {{"a.txt", "a"}}, 0), CabStatus::kOk);
  struct stat before {};
  ASSERT_EQ(::stat(cab.c_str(), &before), 0);
  CabSetWritten written;
  EXPECT_EQ(RewriteCabinetSet(cab, {}, {}, &written), CabStatus::kOk);
  EXPECT_FALSE(written.changed);
  struct stat after {};
  ASSERT_EQ(::stat(cab.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(CabRewriteTest, AMissingCabinetStartsEmptyAndOthersAreLeftAlone) {
  ASSERT_EQ(test::WriteMemSet(folder_ / "new.cab", {{"a.txt", "a"}}, 0, nullptr, true),
            CabStatus::kOk);
  EXPECT_EQ(test::ReadBack(folder_ / "new.cab"), (FileTree{{"a.txt", "a"}}));

  test::PutFile(folder_ / "text.cab", "not a cabinet");
  EXPECT_EQ(test::WriteMemSet(folder_ / "text.cab", {{"a.txt", "a"}}, 0, nullptr, true),
            CabStatus::kNotCabinet);
  EXPECT_EQ(test::FileText(folder_ / "text.cab"), "not a cabinet");
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"new.cab", "text.cab"}));
}

TEST_F(CabRewriteTest, AShorterSetRemovesTheOldContinuationCabinets) {
  const std::string cab = folder_ / "data.cab";
  const std::uint64_t limit = 100 * 1024;
  CabSetWritten written;
  ASSERT_EQ(test::WriteMemSet(cab,
                              {{"big.bin", test::RandomBytes(250 * 1024, 1)}, {"k.txt", "k"}},
                              limit, &written),
            CabStatus::kOk);
  ASSERT_EQ(written.names.size(), 3u);
  ASSERT_EQ(test::WriteMemSet(cab, {{"big.bin", "small now"}}, limit, &written, true),
            CabStatus::kOk);
  EXPECT_EQ(written.names, std::vector<std::string>{"data.cab"});
  EXPECT_EQ(written.removed, (std::vector<std::string>{"data2.cab", "data3.cab"}));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"data.cab"});
  EXPECT_EQ(test::ReadBack(cab), (FileTree{{"big.bin", "small now"}, {"k.txt", "k"}}));
  EXPECT_EQ(test::RunTool({test::kCabextract, "-t", cab}).status, 0);
}

TEST_F(CabRewriteTest, ALongerSetKeepsEntriesContinuedAcrossCabinets) {
  const std::string cab = folder_ / "data.cab";
  const std::uint64_t limit = 64 * 1024;
  ASSERT_EQ(test::WriteMemSet(cab, {{"x.bin", test::RandomBytes(150 * 1024, 5)}}, limit),
            CabStatus::kOk);
  CabSetWritten written;
  ASSERT_EQ(test::WriteMemSet(cab, {{"/y/y.bin", test::RandomBytes(90 * 1024, 6)}}, limit,
                              &written, true),
            CabStatus::kOk);
  EXPECT_EQ(written.names.size(), 4u);
  const FileTree expected = {{"x.bin", test::RandomBytes(150 * 1024, 5)},
                             {"y/y.bin", test::RandomBytes(90 * 1024, 6)}};
  EXPECT_TRUE(test::SameTree(test::ExtractWith(test::kCabextract, cab), expected));
  for (const std::string& name : FolderNames()) EXPECT_FALSE(IsCopyTempName(name)) << name;
}

TEST_F(CabRewriteTest, ASetKilledBetweenItsRenamesReadsAsBrokenAndIsLeftAlone) {
  // The new continuation cabinets are in place, the old first cabinet still names them.
  const std::uint64_t limit = 64 * 1024;
  test::ScratchFolder fresh;
  ASSERT_EQ(test::WriteMemSet(folder_ / "data.cab",
                              {{"old.bin", test::RandomBytes(150 * 1024, 7)}}, limit),
            CabStatus::kOk);
  ASSERT_EQ(test::WriteMemSet(fresh / "data.cab",
                              {{"new.bin", test::RandomBytes(170 * 1024, 8)}}, limit),
            CabStatus::kOk);
  for (const char* name : {"data2.cab", "data3.cab"}) {
    std::filesystem::copy_file(fresh / name, folder_ / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  const std::string first = test::FileText(folder_ / "data.cab");
  std::vector<CabEntry> entries;
  EXPECT_EQ(ListCabinet(folder_ / "data.cab", entries), CabStatus::kSetBroken);
  EXPECT_EQ(test::WriteMemSet(folder_ / "data.cab", {{"a.txt", "a"}}, limit, nullptr, true),
            CabStatus::kSetBroken);
  EXPECT_EQ(test::FileText(folder_ / "data.cab"), first);
}

// The state a kill leaves once the journal of a new three-cabinet set is in place and
// data3.cab alone has been renamed: the old data.cab and data2.cab, the new data3.cab, and
// the temporary cabinets of a process that no longer runs.
class CabCommitJournalTest : public CabRewriteTest {
 protected:
  void SetUp() override {
    CabRewriteTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(test::WriteMemSet(folder_ / "data.cab",
                                {{"old.bin", test::RandomBytes(150 * 1024, 7)}}, kLimit),
              CabStatus::kOk);
    ASSERT_EQ(test::WriteMemSet(fresh_ / "data.cab", fresh_files_, kLimit), CabStatus::kOk);
    const std::string dead = ".kvtmp-" + CopyTempHostTag() + "-999999999-";
    const char* finals[] = {"data3.cab", "data2.cab", "data.cab"};
    for (int i = 0; i < 3; ++i) {
      const std::string temp = dead + "00000000000" + std::to_string(i);
      std::filesystem::copy_file(fresh_ / finals[i], folder_ / temp);
      plan_.renames.emplace_back(temp, finals[i]);
    }
    std::filesystem::rename(folder_ / plan_.renames[0].first, folder_ / "data3.cab");
  }

  void WriteJournal(const std::string& text) const {
    test::PutFile(folder_ / CabCommitJournalName("data.cab"), text);
  }

  static constexpr std::uint64_t kLimit = 64 * 1024;
  test::ScratchFolder fresh_;
  const std::vector<MemFile> fresh_files_ = {{"new.bin", test::RandomBytes(170 * 1024, 8)}};
  CabCommitPlan plan_;
};

TEST_F(CabCommitJournalTest, TheNextOpenFinishesAKilledCommit) {
  const fs::UniqueFd folder(::open(folder_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_EQ(WriteCabCommitJournal(folder.Get(), "data.cab", plan_), CabStatus::kOk);
  // Another write in the folder leaves the temporary cabinets the journal names.
  EXPECT_EQ(RemoveStaleCopyTemps(folder.Get(), CopyTempHostTag(), ::getpid()), 0);

  std::vector<CabEntry> entries;
  ASSERT_EQ(ListCabinet(folder_ / "data.cab", entries), CabStatus::kOk);
  const FileTree expected = {{"new.bin", fresh_files_[0].content}};
  EXPECT_TRUE(test::SameTree(test::ExtractWith(test::kCabextract, folder_ / "data.cab"),
                             expected));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"data.cab", "data2.cab", "data3.cab"}));
}

TEST_F(CabCommitJournalTest, AJournalThatIsNotAPlanOfTheSetIsLeftAlone) {
  const std::string temp = plan_.renames[1].first;
  for (const std::string& text : std::vector<std::string>{
           "kovalt-cab-commit 1\nrename\t" + temp + "\tother.cab\n",      // not the set's
           "kovalt-cab-commit 1\nrename\tnotes.txt\tdata2.cab\n",         // not a temporary
           "kovalt-cab-commit 1\nrename\t" + temp + "\t../data2.cab\n",   // another folder
           "kovalt-cab-commit 1\nrename\t" + temp + "\tdata2.cab",         // cut short
           "kovalt-cab-commit 1\nremove\tdata.cab\n" + ("rename\t" + temp + "\tdata2.cab\n"),
       }) {
    SCOPED_TRACE(text);
    WriteJournal(text);
    std::vector<CabEntry> entries;
    EXPECT_EQ(ListCabinet(folder_ / "data.cab", entries), CabStatus::kSetBroken);
    EXPECT_TRUE(std::filesystem::exists(folder_ / temp));
  }
}

TEST_F(CabRewriteTest, AnEntryIsCopiedAsideIntoASaveCabinet) {
  const std::string cab = folder_ / "t.cab";
  ASSERT_EQ(test::WriteMemSet(cab, {{"a.txt", "old a", 1500000000, 0444}, {"b.txt", "b"}}, 0),
            CabStatus::kOk);
  CabSetReader reader;
  ASSERT_EQ(reader.Open(cab), CabStatus::kOk);
  CabAdd aside;
  aside.relative_path = "a.txt";
  aside.reader = &reader;
  aside.entry = *reader.Find("a.txt");
  const CabAdd adds[] = {aside};
  ASSERT_EQ(WriteCabinetSet(folder_ / "t-sav1.cab", adds, {}), CabStatus::kOk);
  CabSetReader saved;
  ASSERT_EQ(saved.Open(folder_ / "t-sav1.cab"), CabStatus::kOk);
  ASSERT_EQ(saved.Entries().size(), 1u);
  EXPECT_EQ(saved.Entries()[0].dos_date_time, reader.Entries()[0].dos_date_time);
  EXPECT_TRUE(saved.Entries()[0].read_only);
  EXPECT_EQ(test::ReadBack(folder_ / "t-sav1.cab"), (FileTree{{"a.txt", "old a"}}));
}

TEST_F(CabRewriteTest, AFailedAddLeavesTheOldSetAndNoTemporaryFiles) {
  const std::string cab = folder_ / "t.cab";
  ASSERT_EQ(test::WriteMemSet(cab, {{"a.txt", "a"}}, 0), CabStatus::kOk);
  const std::string before = test::FileText(cab);
  CabAdd missing;
  missing.relative_path = "b.txt";
  missing.path = folder_ / "no-such-source";
  const CabAdd adds[] = {missing};
  EXPECT_EQ(RewriteCabinetSet(cab, adds, {}), CabStatus::kReadFailed);
  EXPECT_EQ(test::FileText(cab), before);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"t.cab"});
}

}  // namespace
}  // namespace kovalt
