// Rewrites of cabinet sets in place: kept entries, each name once with the new version
// winning, nothing written when nothing is added, stale continuation cabinets removed, no
// temporary file left, and a set copied aside from an open one.
#include "core/backends/cab/cab_rewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A commit of a new three-cabinet set over an old four-cabinet one, stopped by a kill: the
// new cabinets under the temporary names of a process that no longer runs, the journal in
// place and the first `renamed` renames done (4: the stale data4.cab removed as well).
class CabCommitJournalTest : public CabRewriteTest {
 protected:
  void SetUp() override {
    CabRewriteTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(test::WriteMemSet(fresh_ / "data.cab", fresh_files_, kLimit), CabStatus::kOk);
  }

  // The old set and the temporary cabinets in folder; the plan that puts the new set there.
  CabCommitPlan Prepare(const std::filesystem::path& folder) const {
    EXPECT_EQ(test::WriteMemSet(folder / "data.cab", old_files_, kLimit), CabStatus::kOk);
    EXPECT_TRUE(std::filesystem::exists(folder / "data4.cab"));
    const std::string dead = ".kvtmp-" + CopyTempHostTag() + "-999999999-";
    const char* finals[] = {"data3.cab", "data2.cab", "data.cab"};
    CabCommitPlan plan;
    for (int i = 0; i < 3; ++i) {
      const std::string temp = dead + "00000000000" + std::to_string(i);
      std::filesystem::copy_file(fresh_ / finals[i], folder / temp);
      plan.renames.emplace_back(temp, finals[i]);
    }
    plan.stale.push_back("data4.cab");
    return plan;
  }

  static void Kill(const std::filesystem::path& folder, const CabCommitPlan& plan,
                   std::size_t renamed) {
    const fs::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(WriteCabCommitJournal(fd.Get(), "data.cab", plan), CabStatus::kOk);
    for (std::size_t i = 0; i < renamed && i < plan.renames.size(); ++i) {
      std::filesystem::rename(folder / plan.renames[i].first, folder / plan.renames[i].second);
    }
    if (renamed > plan.renames.size()) std::filesystem::remove(folder / "data4.cab");
  }

  void WriteJournal(const std::string& text) const {
    test::PutFile(folder_ / CabCommitJournalName("data.cab"), text);
  }

  // The names in folder other than temporary ones.
  static std::vector<std::string> SetNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
      const std::string name = item.path().filename().string();
      if (!IsCopyTempName(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static constexpr std::uint64_t kLimit = 64 * 1024;
  test::ScratchFolder fresh_;
  const std::vector<MemFile> old_files_ = {{"old.bin", test::RandomBytes(230 * 1024, 7)}};
  const std::vector<MemFile> fresh_files_ = {{"new.bin", test::RandomBytes(170 * 1024, 8)}};
};

TEST_F(CabCommitJournalTest, TheNextOpenFinishesACommitKilledAtAnyStep) {
  for (std::size_t renamed = 0; renamed <= 4; ++renamed) {
    SCOPED_TRACE("renames done: " + std::to_string(renamed));
    test::ScratchFolder folder;
    const CabCommitPlan plan = Prepare(folder.Path());
    Kill(folder.Path(), plan, renamed);
    const fs::UniqueFd fd(::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Another write in the folder leaves the temporary cabinets the journal names.
    EXPECT_EQ(RemoveStaleCopyTemps(fd.Get(), CopyTempHostTag(), ::getpid()), 0);

    EXPECT_TRUE(test::ReadBack(folder / "data.cab") == test::TreeOfMem(fresh_files_));
    EXPECT_TRUE(test::SameTree(test::ExtractWith(test::kCabextract, folder / "data.cab"),
                               test::TreeOfMem(fresh_files_)));
    const std::vector<std::string> all = [&] {
      std::vector<std::string> names;
      for (const auto& item : std::filesystem::directory_iterator(folder.Path())) {
        names.push_back(item.path().filename().string());
      }
      std::sort(names.begin(), names.end());
      return names;
    }();
    EXPECT_EQ(all, (std::vector<std::string>{"data.cab", "data2.cab", "data3.cab"}));
  }
}

// What a kill leaves is changed before the next open: one new cabinet is gone or is not the
// file the commit wrote any more. The new set cannot be put together; the old one stays whole.
TEST_F(CabCommitJournalTest, ACommitMissingANewCabinetLeavesTheOldSetWhole) {
  const std::vector<std::pair<const char*, void (*)(const std::filesystem::path&,
                                                    const std::filesystem::path&)>>
      changes = {
          {"removed", [](const auto& temp, const auto&) { std::filesystem::remove(temp); }},
          {"a link to a copy",
           [](const auto& temp, const auto& aside) {
             std::filesystem::rename(temp, aside);
             std::filesystem::create_symlink(aside, temp);
           }},
          {"another file",
           [](const auto& temp, const auto& aside) {
             // Of another time: within one tick of the clock a copy could take the same.
             std::filesystem::copy_file(temp, aside);
             std::filesystem::last_write_time(
                 aside, std::filesystem::last_write_time(temp) - std::chrono::seconds(10));
             std::filesystem::rename(aside, temp);
           }},
          {"cut short",
           [](const auto& temp, const auto&) {
             std::filesystem::resize_file(temp, std::filesystem::file_size(temp) / 2);
           }},
      };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    test::ScratchFolder folder;
    test::ScratchFolder aside;
    const CabCommitPlan plan = Prepare(folder.Path());
    Kill(folder.Path(), plan, 0);
    change(folder.Path() / plan.renames[1].first, aside.Path() / "copy");

    EXPECT_TRUE(test::ReadBack(folder / "data.cab") == test::TreeOfMem(old_files_));
    EXPECT_EQ(SetNames(folder.Path()),
              (std::vector<std::string>{"data.cab", "data2.cab", "data3.cab", "data4.cab"}));
  }
}

// The renames were done, then another tool wrote a set of its own in the old one's place
// before Kovalt looked again: the journal's stale cabinet is now one of that set's.
TEST_F(CabCommitJournalTest, AJournalLeftBehindNeverRemovesCabinetsOfALaterSet) {
  const CabCommitPlan plan = Prepare(folder_.Path());
  Kill(folder_.Path(), plan, 3);
  test::ScratchFolder other;
  const std::vector<MemFile> other_files = {{"other.bin", test::RandomBytes(240 * 1024, 9)}};
  ASSERT_EQ(test::WriteMemSet(other / "data.cab", other_files, kLimit), CabStatus::kOk);
  for (const char* name : {"data.cab", "data2.cab", "data3.cab", "data4.cab"}) {
    std::filesystem::copy_file(other / name, folder_ / "incoming");
    std::filesystem::rename(folder_ / "incoming", folder_ / name);
  }
  EXPECT_TRUE(test::ReadBack(folder_ / "data.cab") == test::TreeOfMem(other_files));
}

// A rewrite locks the set, finishes a killed commit and goes on to read the set: the lock
// it keeps must be on the first cabinet that commit put in place, not on the old one.
TEST_F(CabCommitJournalTest, FinishingUnderTheLockEndsLockingTheNewFirstCabinet) {
  for (const bool old_set : {true, false}) {
    SCOPED_TRACE(old_set ? "over an old set" : "a set written for the first time");
    test::ScratchFolder folder;
    const CabCommitPlan plan = Prepare(folder.Path());
    if (!old_set) {
      for (const char* name : {"data.cab", "data2.cab", "data3.cab", "data4.cab"}) {
        std::filesystem::remove(folder / name);
      }
    }
    Kill(folder.Path(), plan, 0);
    const std::string path = folder / "data.cab";
    ArchiveLock lock;
    ASSERT_EQ(LockAndFinishCabCommit(path, lock), CabStatus::kOk);
    ASSERT_TRUE(lock.IsLocked());
    const fs::UniqueFd other(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_NE(::flock(other.Get(), LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(test::ReadBack(path) == test::TreeOfMem(fresh_files_));
  }
}

// A folder this run may not write (a backup disk mounted read-only after the kill): the
// commit cannot be finished there, and the new set is read as it stands.
TEST_F(CabCommitJournalTest, ACommitThatCannotBeFinishedIsReadAsItStands) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to read as another user";
  for (const std::size_t renamed : {0, 2}) {
    SCOPED_TRACE("renames done: " + std::to_string(renamed));
    test::ScratchFolder folder;
    const CabCommitPlan plan = Prepare(folder.Path());
    Kill(folder.Path(), plan, renamed);
    const std::vector<std::string> before = SetNames(folder.Path());
    ASSERT_EQ(::chmod((folder / CabCommitJournalName("data.cab")).c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      CabSetReader reader;
      std::string content;
      const bool read =
          reader.Open(folder / "data.cab") == CabStatus::kOk && reader.Entries().size() == 1 &&
          reader.Extract(0, [&](std::string_view data) {
            content.append(data);
            return true;
          }) == CabStatus::kOk;
      ::_exit(read && content == fresh_files_[0].content ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(folder.Path().c_str(), 0700);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(SetNames(folder.Path()), before);
  }
}

TEST_F(CabCommitJournalTest, AJournalThatIsNotAPlanOfTheSetIsLeftAlone) {
  const CabCommitPlan plan = Prepare(folder_.Path());
  Kill(folder_.Path(), plan, 1);  // the old first cabinet now continues into a new one
  const std::string temp = plan.renames[1].first;
  const std::string stamp = "\t2\t3\n";
  const std::string first = "rename\t" + plan.renames[2].first + "\tdata.cab";
  const std::string second = "rename\t" + temp + "\tdata2.cab";
  for (const std::string& body : std::vector<std::string>{
           "rename\t" + temp + "\tother.cab" + stamp + first + stamp,     // not the set's
           "rename\tnotes.txt\tdata2.cab" + stamp + first + stamp,        // not a temporary
           "rename\t" + temp + "\t../data2.cab" + stamp + first + stamp,  // another folder
           second + stamp + first + "\t2",                               // cut short
           second + "\t2\n" + first + stamp,                             // no stamp
           second + stamp + "remove\tdata.cab" + stamp + first + stamp,
           second + stamp + "rename\t" + plan.renames[0].first + "\tdata2.cab" + stamp +
               first + stamp,                                             // twice the same
           second + stamp,                                                // no first cabinet
           first + stamp + second + stamp,                                // first not last
       }) {
    const std::string text = "kovalt-cab-commit 2\n" + body;
    SCOPED_TRACE(text);
    WriteJournal(text);
    std::vector<CabEntry> entries;
    EXPECT_EQ(ListCabinet(folder_ / "data.cab", entries), CabStatus::kSetBroken);
    EXPECT_TRUE(std::filesystem::exists(folder_ / temp));
    EXPECT_TRUE(std::filesystem::exists(folder_ / CabCommitJournalName("data.cab")));
  }
  // The same lines made a plan: one whose cabinets are not the files it names, given up.
  WriteJournal("kovalt-cab-commit 2\n" + second + stamp + first + stamp);
  std::vector<CabEntry> entries;
  EXPECT_EQ(ListCabinet(folder_ / "data.cab", entries), CabStatus::kSetBroken);
  EXPECT_TRUE(std::filesystem::exists(folder_ / temp));
  EXPECT_FALSE(std::filesystem::exists(folder_ / CabCommitJournalName("data.cab")));
}

// A journal Kovalt cannot carry out is left as it is by the rewrite's own open of the set,
// which must not wait on the lock the rewrite holds; the rewrite's journal then replaces it.
TEST_F(CabRewriteTest, AJournalLeftAloneDoesNotHoldUpARewrite) {
  const std::string cab = folder_ / "t.cab";
  const std::string journal = folder_ / CabCommitJournalName("t.cab");
  const std::vector<std::pair<const char*, void (*)(const std::string&)>> journals = {
      {"not a plan", [](const std::string& path) { test::PutFile(path, "kovalt-cab-commit\n"); }},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a link", [](const std::string& path) { std::filesystem::create_symlink("t.cab", path); }},
  };
  ASSERT_EQ(test::WriteMemSet(cab, {{"a.txt", "a"}}, 0), CabStatus::kOk);
  for (const auto& [what, make] : journals) {
    SCOPED_TRACE(what);
    std::filesystem::remove(journal);
    make(journal);
    auto rewrite = std::async(std::launch::async, [&cab, what] {
      return test::WriteMemSet(cab, {{what, "x"}}, 0, nullptr, /*rewrite=*/true);
    });
    ASSERT_EQ(rewrite.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(rewrite.get(), CabStatus::kOk);
  }
  EXPECT_EQ(test::ReadBack(cab), (FileTree{{"a.txt", "a"}, {"not a plan", "x"},
                                            {"a FIFO", "x"}, {"a link", "x"}}));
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
