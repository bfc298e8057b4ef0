// The ZIP lister under the real folder scan: an archive lists as a folder tree, refused names
// are logged and left out, and an archive that cannot be read is unread, never empty.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/archive/zip_reader.h"
#include "core/archive/zip_writer.h"
#include "core/param/sync_param.h"
#include "core/scan/pool_fname.h"
#include "core/scan/scan_map.h"
#include "support/tree_builder.h"
#include "zip_test_support.h"

namespace kovalt {
namespace {

constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

class ZipListerTest : public ::testing::Test {
 protected:
  ZipListerTest() {
    param_.stop = &stop_;
    param_.include_subfolders = 1;
    param_.option_flags |= kOptSubfolders;
    zip_ = dir_.Path("set.zip").string();
  }

  // Scans the archive as a connected ZIP folder entry; returns "path size time" lines, with
  // " <dir>" after folder records.
  std::vector<std::string> Scan() {
    map_ = ScanMap();
    ScanFolderTarget(map_, {true, kKindLocal + kKindZip, zip_}, param_);
    std::vector<std::string> lines;
    for (const CGather& g : map_) {
      EXPECT_EQ(g.kind, kKindZip) << g.relative_path;
      lines.push_back(g.relative_path + " " + std::to_string(g.size) + " " +
                      std::to_string(g.time - kT) + (g.folder ? " <dir>" : ""));
    }
    return lines;
  }

  test::TreeBuilder dir_;
  std::string zip_;
  std::atomic<int> stop_{0};
  CSyncParam param_;
  ScanMap map_;
};

std::string Stamp(std::int64_t time) {
  std::string field;
  test::PutLe(field, 0x5455, 2);
  test::PutLe(field, 5, 2);
  field.push_back('\x01');
  test::PutLe(field, static_cast<std::uint32_t>(time), 4);
  return field;
}

TEST_F(ZipListerTest, ListsTheTreeWithFoldersTheNamesImply) {
  test::WriteBytes(zip_, test::BuildZip({
                             {.name = "sub/deeper/c.txt", .data = "ccc", .extra = Stamp(kT + 5)},
                             {.name = "a.txt", .data = "a", .extra = Stamp(kT + 1)},
                             {.name = "sub\\b.txt", .data = "bb", .extra = Stamp(kT + 3)},
                             {.name = "empty/", .extra = Stamp(kT + 9)},
                             {.name = "a.txt", .data = "second", .extra = Stamp(kT + 7)},
                         }));
  // Bytewise order per folder, each folder's record after its contents; an implied folder
  // takes the newest time below it, and of two entries of one name the first counts.
  const std::vector<std::string> expected = {
      "a.txt 1 1",          "empty 0 9 <dir>",      "/sub/b.txt 2 3",
      "/sub/deeper/c.txt 3 5", "/sub/deeper 0 5 <dir>", "sub 0 5 <dir>",
  };
  EXPECT_EQ(Scan(), expected);

  param_.include_subfolders = 0;
  EXPECT_EQ(Scan(), (std::vector<std::string>{"a.txt 1 1"}));
}

// An extended timestamp before 1970 is listed as the negative time it holds, and so is a
// folder implied by such entries alone.
TEST_F(ZipListerTest, TimesBefore1970StayNegative) {
  constexpr std::int64_t k1965 = -143467200;
  test::WriteBytes(zip_, test::BuildZip({
                             {.name = "a.txt", .data = "a", .extra = Stamp(k1965)},
                             {.name = "old/b.txt", .data = "b", .extra = Stamp(k1965 - 60)},
                         }));
  const std::string a = std::to_string(k1965 - kT);
  const std::string b = std::to_string(k1965 - 60 - kT);
  EXPECT_EQ(Scan(), (std::vector<std::string>{"a.txt 1 " + a, "/old/b.txt 1 " + b,
                                              "old 0 " + b + " <dir>"}));
}

TEST_F(ZipListerTest, RefusedNamesAreLoggedAndLeftOut) {
  test::WriteBytes(zip_, test::BuildZip({{.name = "../x.txt", .data = "1"},
                                         {.name = "/etc/passwd", .data = "2"},
                                         {.name = "a/../../y.txt", .data = "3"},
                                         {.name = "bad\xff", .data = "4", .flags = 0x800},
                                         {.name = "ok.txt", .data = "5"}}));
  EXPECT_EQ(Scan().size(), 1u);
  // Each is named inside the archive as it is stored there (a leading separator joins as one).
  for (const char* line :
       {"../x.txt (Invalid argument)", "etc/passwd (Invalid argument)",
        "a/../../y.txt (Invalid argument)",
        "bad\xef\xbf\xbd (Invalid or incomplete multibyte or wide character)"}) {
    const std::string expected = "PoolFname cannot read: " + zip_ + "/" + line;
    EXPECT_NE(param_.log_text.find(expected), std::string::npos)
        << expected << "\n" << param_.log_text;
  }
}

TEST_F(ZipListerTest, UnreadableArchiveIsUnreadAndAMissingOneEmpty) {
  EXPECT_TRUE(Scan().empty());  // not made yet: an empty comparison folder
  EXPECT_FALSE(map_.IsUnread("a.txt", true));
  EXPECT_TRUE(param_.log_text.empty());

  const std::string whole = test::BuildZip({{.name = "a.txt", .data = "a"}});
  test::WriteBytes(zip_, whole.substr(0, whole.size() - 10));
  EXPECT_TRUE(Scan().empty());
  EXPECT_TRUE(map_.IsUnread("a.txt", true));  // a delete must not take its entries for gone
  EXPECT_NE(param_.log_text.find("PoolFname cannot list folder: " + zip_ + " (Bad message)"),
            std::string::npos)
      << param_.log_text;
}

TEST_F(ZipListerTest, ArchiveWithoutEntriesIsAnEmptyFolderNotADamagedOne) {
  CZipWriter writer;  // what Kovalt writes when nothing is left to keep
  ASSERT_TRUE(writer.Open(zip_, CZipWriter::kCreate, true));
  ASSERT_TRUE(writer.Close());
  ASSERT_TRUE(IsEmptyZipFile(zip_));
  EXPECT_TRUE(Scan().empty());
  EXPECT_FALSE(map_.IsUnread("a.txt", true));
  CZipReader reader;
  EXPECT_TRUE(reader.Open(zip_));
  EXPECT_EQ(reader.Extract("a.txt", dir_.Root().string(), nullptr), 0);
  EXPECT_EQ(reader.LastStatus(), ZipStatus::kNotFound);

  // Add mode extends it like any other archive: nothing is set aside.
  dir_.File("a.txt", kT, "a");
  CZipWriter adder;
  ASSERT_TRUE(adder.Open(zip_, CZipWriter::kAdd, false));
  ASSERT_EQ(adder.Add(dir_.Path("a.txt").string(), {"a.txt", kT}), 1);
  ASSERT_TRUE(adder.Close());
  EXPECT_TRUE(adder.Note().empty());
  EXPECT_EQ(Scan(), (std::vector<std::string>{"a.txt 1 0"}));
}

}  // namespace
}  // namespace kovalt
