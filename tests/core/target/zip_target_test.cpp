// The ZIP back end beyond what every back end does: entries read a block at a time and checked
// at their end, damaged archives and data refused whole, and writes that reach the archive only
// when the target finishes.
#include "core/backends/zip/zip_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/archive/zip_test_support.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

using test::RawEntry;

TargetResult<std::string> ReadAll(FolderTarget& target, std::string_view path) {
  auto reader = target.OpenRead(path);
  if (!reader) return reader.Error();
  std::string bytes;
  char buffer[7];  // small, so that every entry takes many reads
  for (;;) {
    TargetResult<std::size_t> got = (*reader)->Read(buffer);
    if (!got) return got.Error();
    if (*got == 0) return bytes;
    bytes.append(buffer, *got);
  }
}

class ZipTargetTest : public ::testing::Test {
 protected:
  std::string Archive(const std::vector<RawEntry>& entries) {
    const auto path = tree_.Path("set.zip");
    test::WriteBytes(path, test::BuildZip(entries));
    return path.string();
  }

  test::TreeBuilder tree_;
};

TEST_F(ZipTargetTest, EntriesAreCheckedWhenReadToTheirEnd) {
  const std::string text = "a text that deflates: " + std::string(200, 'z');
  ZipTarget target(Archive({
                       {.name = "stored.txt", .data = "stored bytes"},
                       {.name = "deflated.txt", .data = text, .deflate = true},
                       {.name = "bad-crc.txt", .data = text, .deflate = true, .crc = 1},
                       {.name = "short.txt", .data = "short", .declared_size = 9},
                       {.name = "long.txt",
                        .data = "longer than said",
                        .declared_size = 6,
                        .crc = test::Crc("longer")},
                   }),
                   {});
  EXPECT_EQ(*ReadAll(target, "stored.txt"), "stored bytes");
  EXPECT_EQ(*ReadAll(target, "deflated.txt"), text);
  // Never more than the declared size is handed on.
  EXPECT_EQ(*ReadAll(target, "long.txt"), "longer");
  for (const char* damaged : {"bad-crc.txt", "short.txt"}) {
    const auto read = ReadAll(target, damaged);
    ASSERT_FALSE(read) << damaged;
    EXPECT_EQ(read.Error().kind, TargetErrorKind::kDamaged) << damaged;
    EXPECT_EQ(read.Error().source, "zip");
  }
}

TEST_F(ZipTargetTest, EncryptedEntriesAreRefused) {
  ZipTarget target(Archive({{.name = "secret.txt", .data = "x", .flags = 1}}), {});
  const auto read = ReadAll(target, "secret.txt");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.Error().kind, TargetErrorKind::kUnsupported);
  EXPECT_EQ(read.Error().text, "encrypted entry");
}

TEST_F(ZipTargetTest, AnArchiveThatCannotBeReadIsNotListedAtAll) {
  test::WriteBytes(tree_.Path("set.zip"), "not an archive at all");
  ZipTarget target(tree_.Path("set.zip").string(), {});
  const auto listed = target.List("");
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.Error().kind, TargetErrorKind::kDamaged);
  EXPECT_EQ(listed.Error().source, "zip");

  ZipTarget missing(tree_.Path("none.zip").string(), {});
  EXPECT_EQ(missing.List("").Error().kind, TargetErrorKind::kNotFound);
}

TEST_F(ZipTargetTest, WritesReachTheArchiveAtFinishAndNotWithoutIt) {
  const std::string path = Archive({{.name = "old.txt", .data = "old"}});
  const std::string before = test::ReadBytes(path);
  {
    ZipTarget target(path, {});
    auto writer = target.OpenWrite("new.txt", {});
    ASSERT_TRUE((*writer)->Write("new") && (*writer)->Commit());
    // Read as it was when the target was opened.
    EXPECT_EQ(target.Lookup("new.txt").Error().kind, TargetErrorKind::kNotFound);
    // A second write of a name would stand behind the first unread.
    EXPECT_EQ(target.OpenWrite("new.txt", {}).Error().kind, TargetErrorKind::kExists);
    // Nor is a name that is not UTF-8 written: read back, it would be another name.
    EXPECT_EQ(target.OpenWrite("caf\xE9.txt", {}).Error().kind, TargetErrorKind::kBadPath);
  }  // gone without Finish
  EXPECT_EQ(test::ReadBytes(path), before);

  ZipTarget target(path, {});
  {
    auto writer = target.OpenWrite("new.txt", {});
    ASSERT_TRUE((*writer)->Write("new") && (*writer)->Commit());
  }
  ASSERT_TRUE(target.Finish());
  EXPECT_EQ(*ReadAll(target, "old.txt"), "old");
  EXPECT_EQ(*ReadAll(target, "new.txt"), "new");
  const auto python = test::ReadWithPython(path);
  ASSERT_TRUE(python);
  EXPECT_EQ(python->size(), 2u);
}

}  // namespace
}  // namespace kovalt
