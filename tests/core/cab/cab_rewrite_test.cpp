// Rewrites of cabinet sets in place: kept entries, each name once with the new version
// winning, nothing written when nothing is added, stale continuation cabinets removed, no
// temporary file left, and a set copied aside from an open one.
#include "core/backends/cab/cab_rewrite.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>

#include "core/base/archive_lock.h"
#include "core/base/copy_temp_name.h"
#include "core/cab/cab_test_support.h"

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
