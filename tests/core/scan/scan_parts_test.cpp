// Search addresses and the back-end kind of an entry.
#include <gtest/gtest.h>

#include "core/rows/gather.h"
#include "core/scan/scan_address.h"
#include "core/target/folder_find.h"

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

// In these cases the archive kind follows the upper hex digit of target_kind: 0x31 and 0x32 both
// give zip. The address need not carry the archive's extension, since "/a/b.c" with 0x21 gives
// cab.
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

// Each FTP and archive back end refuses Open and yields no entry from Next.
TEST(ScanAddressTest, ArchiveAndFtpBackEndsListNothingYet) {
  for (std::uint16_t kind : {kKindFtp, kKindLzh, kKindCab, kKindZip}) {
    auto finder = MakeFolderFind(kind);
    EXPECT_FALSE(finder->Open("/tmp/x.zip"));
    EXPECT_FALSE(finder->Next());
  }
}

}  // namespace
}  // namespace kovalt
