// Search addresses, the back-end kind of an entry, and the scan's progress rule.
#include <gtest/gtest.h>

#include <vector>

#include "core/compare/gather.h"
#include "core/run/sync_param.h"
#include "core/scan/folder_find.h"
#include "core/scan/scan_address.h"
#include "core/scan/scan_progress.h"
#include "support/recording_front_end.h"

namespace kovalt {
namespace {

TEST(ScanAddressTest, SearchAndSubfolderAddresses) {
  EXPECT_EQ(SearchAddress("/data"), "/data/*.*");
  EXPECT_EQ(SearchAddress("/data/"), "/data/*.*");
  EXPECT_EQ(SearchAddress("/"), "/*.*");
  EXPECT_EQ(SubfolderSearchAddress("/data/*.*", "sub"), "/data/sub/*.*");
  EXPECT_EQ(SubfolderSearchAddress("/data/*", "sub"), "/data/sub/*.*");
  EXPECT_EQ(SubfolderSearchAddress("/*.*", "etc"), "/etc/*.*");
  EXPECT_EQ(FolderOfSearchAddress("/data/sub/*.*"), "/data/sub");
  EXPECT_EQ(FolderOfSearchAddress("file:///data/*.*"), "/data");
  EXPECT_EQ(FolderOfSearchAddress("/*.*"), "/");
}

TEST(ScanAddressTest, BackEndKindOfAnEntry) {
  struct Case {
    int target_kind;
    const char* address;
    std::uint16_t kind;
  } cases[] = {
      {1, "/data/*.*", kKindLocal},       {1, "file:///data/*.*", kKindLocal},
      {2, "//server/share/*.*", kKindShare}, {5, "*", kKindFtp},
      {0x31, "/a/set.ZIP", kKindZip},     {0x11, "/a/old.lzh", kKindLzh},
      {0x21, "/a/b.c", kKindCab},         {0x32, "//srv/s/x.zip", kKindZip},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderFindKind({true, c.target_kind, c.address}), c.kind) << c.address;
  }
}

TEST(ScanAddressTest, ArchiveAndFtpBackEndsListNothingYet) {
  for (std::uint16_t kind : {kKindFtp, kKindLzh, kKindCab, kKindZip}) {
    auto finder = MakeFolderFind(kind);
    EXPECT_FALSE(finder->Open("/tmp/x.zip"));
    EXPECT_FALSE(finder->Next());
  }
}

TEST(ScanProgressTest, BaseScanStepsToTheCeilingAndRaisesIt) {
  test::RecordingFrontEnd front_end;
  CSyncParam param;
  param.front_end = &front_end;
  param.progress_ceiling = 40;
  param.progress_position = 38;
  for (std::int64_t count = 1; count <= 6000; ++count) AdvanceScanProgress(param, count, 0);
  // Steps at 60 and 80 reach the ceiling; at 3000 it becomes 45, after which five more steps
  // follow; at 6000 (bar at 45 again) it becomes 50.
  std::vector<int> expected = {39, 40, 41, 42, 43, 44, 45};
  EXPECT_EQ(front_end.progress, expected);
  EXPECT_EQ(param.progress_ceiling, 50);

  param.progress_ceiling = 60;
  param.progress_position = 60;
  AdvanceScanProgress(param, 9000, 0);
  EXPECT_EQ(param.progress_ceiling, 60);
}

TEST(ScanProgressTest, ComparisonScanFollowsTheBaseCount) {
  struct Case {
    std::int64_t count;
    int position;  // -1: not moved
  } cases[] = {{40, -1}, {60, 21}, {61, -1}, {500, 30}, {1000, 40}, {6000, 100}};
  for (const Case& c : cases) {
    test::RecordingFrontEnd front_end;
    CSyncParam param;
    param.front_end = &front_end;
    param.base_file_count = 1000;
    param.progress_ceiling = 20;
    param.progress_position = 5;
    AdvanceScanProgress(param, c.count, 20);
    if (c.position < 0) {
      EXPECT_TRUE(front_end.progress.empty()) << c.count;
    } else {
      EXPECT_EQ(front_end.progress, std::vector<int>{c.position}) << c.count;
    }
  }
}

}  // namespace
}  // namespace kovalt
