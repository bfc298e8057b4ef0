// The walk: relative paths, order, records, links and special files, folder records, the
// stop flag and folders that cannot be read.
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/scan/scan_messages.h"
#include "scan_fixture.h"

namespace kovalt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using PoolFnameTest = ScanTest;

TEST_F(PoolFnameTest, ListsRootNamesBareAndDeeperOnesWithSeparatorsInByteOrder) {
  tree.File("b.txt").File("a.txt").File("C.txt").File("sub/a.txt").File("sub/deeper/x.doc");
  tree.File("sub/Z.doc");
  EXPECT_THAT(Scan(), ElementsAre("C.txt", "a.txt", "b.txt", "/sub/Z.doc", "/sub/a.txt",
                                  "/sub/deeper/x.doc"));
  EXPECT_EQ(front_end.statuses.size(), 2u);
  EXPECT_EQ(front_end.statuses[0].first, "データ収集中: sub");
  EXPECT_EQ(front_end.statuses[1].first, "データ収集中: deeper");
}

TEST_F(PoolFnameTest, RecordsCarryTimeSizeAndKind) {
  tree.File("a.txt", 1700000000, "hello").File("old.txt", -86400, "x");
  tree.Dir("sub", 1600000000);
  param.option_flags |= kOptSubfolders;
  ScanMap map;
  EXPECT_EQ(ScanInto(map), 3);

  const CGather a = map.At(map.Find("a.txt", false, false));
  EXPECT_EQ(a, (CGather{"a.txt", 1700000000, 5, kKindLocal, 0, 0, 0}));
  // Times before 1970 stay negative: they must compare as the times they are.
  EXPECT_EQ(map.At(map.Find("old.txt", false, false)).time, -86400);
  EXPECT_EQ(map.At(map.Find("sub", true, false)),
            (CGather{"sub", 1600000000, 0, kKindLocal, 0, 1, 0}));
}

TEST_F(PoolFnameTest, SharePathsAreUnreadNotReadAsLocalFolders) {
  tree.File("a.txt");
  // "//" followed by an absolute path would name the same folder on Linux.
  const CChkString entry{true, 2, "/" + SearchAddress(tree.Root().string())};
  ScanMap map;
  ScanFolderTarget(map, entry, param);
  EXPECT_EQ(map.Size(), 0u);
  EXPECT_TRUE(map.IsUnread("a.txt", true));
}

TEST_F(PoolFnameTest, LinksAreListedAsThemselvesAndNeverFollowed) {
  tree.File("target.txt", TreeBuilder::kDefaultTime, "0123456789");
  tree.File("real/inside.txt");
  tree.Link("file-link", "target.txt", 1650000000);
  tree.Link("folder-link", "real");
  tree.Link("dangling", "nowhere/at/all");
  param.option_flags |= kOptSubfolders;
  ScanMap map;
  ScanInto(map);
  EXPECT_THAT(Lines(map), ElementsAre("dangling", "file-link", "folder-link", "/real/inside.txt",
                                      "real <dir>", "target.txt"));
  // A link's own time and the length of the text it holds.
  const CGather link = map.At(map.Find("file-link", false, false));
  EXPECT_EQ(link.time, 1650000000);
  EXPECT_EQ(link.size, 10u);
  EXPECT_EQ(map.At(map.Find("dangling", false, false)).size, 14u);
}

TEST_F(PoolFnameTest, SpecialFilesAreSkippedWithALogLine) {
  tree.Fifo("pipe").File("a.txt");
  EXPECT_THAT(Scan(), ElementsAre("a.txt"));
  EXPECT_THAT(LogLines(),
              ElementsAre(std::string(kSkippedSpecialLog) + tree.Path("pipe").string()));
}

TEST_F(PoolFnameTest, SubfolderOperationAddsEachWalkedFolderAfterItsContents) {
  tree.File("a/x.txt").Dir("a/empty").File("b.txt");
  param.option_flags |= kOptSubfolders;
  ScanMap map;
  EXPECT_EQ(ScanInto(map), 4);
  EXPECT_THAT(Lines(map), ElementsAre("/a/empty <dir>", "/a/x.txt", "a <dir>", "b.txt"));
}

TEST_F(PoolFnameTest, WithoutIncludeSubfoldersNoFolderIsWalkedOrRecorded) {
  tree.File("a/x.txt").File("b.txt");
  param.option_flags |= kOptSubfolders;
  param.include_subfolders = 0;
  EXPECT_THAT(Scan(), ElementsAre("b.txt"));
  EXPECT_THAT(front_end.statuses, IsEmpty());
}

TEST_F(PoolFnameTest, StopFlagEndsTheWalkAfterTheCurrentEntry) {
  tree.File("1.txt").File("2.txt").File("sub/3.txt").File("sub/4.txt").File("z.txt");
  stop = 1;
  EXPECT_THAT(Scan(), ElementsAre("1.txt"));

  // Stopped while the walk enters a subfolder: what was added stays, nothing after it comes.
  stop = 0;
  front_end.on_status = [this](std::string_view) { stop = 1; };
  EXPECT_THAT(Scan(), ElementsAre("1.txt", "2.txt", "/sub/3.txt"));
}

TEST_F(PoolFnameTest, MissingRootIsAnEmptyTargetWithoutMessages) {
  ScanMap map;
  const CChkString entry{true, 1, SearchAddress((tree.Root() / "not-made-yet").string())};
  EXPECT_EQ(ScanFolderTarget(map, entry, param), 0);
  EXPECT_THAT(LogLines(), IsEmpty());
  EXPECT_THAT(front_end.questions, IsEmpty());
}

TEST_F(PoolFnameTest, FolderThatCannotBeOpenedIsLoggedAndItsSiblingsListed) {
  tree.File("a/x.txt").File("z.txt");
  // Once untightened first: sanitizer runtimes take descriptors of their own on first use.
  ScanMap warm_up;
  ScanInto(warm_up);
  param.log_text.clear();
  // Leave room for the root's descriptor only, so that opening "a" fails even for root,
  // whom permission bits do not stop.
  const int lowest_free = ::dup(0);
  ::close(lowest_free);
  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowest_free + 1);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  ScanMap map;
  ScanInto(map);
  ::setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_THAT(Lines(map), ElementsAre("z.txt"));
  EXPECT_THAT(LogLines(),
              ElementsAre(std::string(kCannotListLog) + tree.Path("a").string() +
                          " (Too many open files)"));
  // What the folder holds is unknown, not absent.
  EXPECT_TRUE(map.IsUnread("/a/x.txt", false));
  EXPECT_FALSE(map.IsUnread("z.txt", false));
}

TEST_F(PoolFnameTest, NamesEqualWithoutCaseAreOneEntryUnlessTheCaseFlagIsSet) {
  tree.File("Read.txt", 1000).File("read.txt", 2000).File("äb.txt").File("ÄB.txt");
  // Off: the later name replaces the earlier one in place, and the log says so.
  ScanMap map;
  EXPECT_EQ(ScanInto(map), 4);
  ASSERT_THAT(Lines(map), ElementsAre("read.txt", "äb.txt"));
  EXPECT_EQ(map.At(0).time, 2000);
  EXPECT_EQ(LogLines().size(), 2u);

  param.case_sensitive = true;
  EXPECT_EQ(Scan().size(), 4u);
}

}  // namespace
}  // namespace kovalt::test
