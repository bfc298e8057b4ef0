// The LZH back end beyond what every back end does: the archive read as it was found until the
// session ends, one rewrite that keeps what it did not replace, archives it never touches,
// entries it refuses to read, and names it refuses to store.
#include "core/backends/lzh/lzh_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/lzh/lzh_test_support.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

constexpr std::int64_t kTime = 1704164645;  // 2024-01-02 03:04:05 UTC

TargetResult<std::string> ReadAll(FolderTarget& target, std::string_view path) {
  auto reader = target.OpenRead(path);
  if (!reader) return reader.Error();
  std::string bytes;
  char buffer[7];
  for (;;) {
    TargetResult<std::size_t> got = (*reader)->Read(buffer);
    if (!got) return got.Error();
    if (*got == 0) return bytes;
    bytes.append(buffer, *got);
  }
}

std::vector<std::string> Names(FolderTarget& target, std::string_view folder) {
  std::vector<std::string> names;
  auto listed = target.List(folder);
  EXPECT_TRUE(listed) << listed.Error().Describe();
  if (listed) {
    for (const TargetEntry& entry : *listed) names.push_back(entry.name);
  }
  return names;
}

TargetStatus Put(FolderTarget& target, std::string_view path, std::string_view bytes) {
  WriteOptions options;
  options.modified = TargetTime{kTime, 0};
  auto writer = target.OpenWrite(path, options);
  if (!writer) return writer.Error();
  if (TargetStatus put = (*writer)->Write(bytes); !put) return put;
  return (*writer)->Commit();
}

class LzhTargetTest : public ::testing::Test {
 protected:
  std::string Archive() const { return tree_.Path("set.lzh").string(); }

  // Writes the archive with the given files through the format layer.
  void MakeArchive(const std::vector<std::pair<std::string, std::string>>& files) {
    LzhRewriter rewriter;
    ASSERT_TRUE(rewriter.Open(Archive()).Ok());
    int n = 0;
    for (const auto& [name, bytes] : files) {
      const auto source = tree_.Path("source-" + std::to_string(n++));
      test::WriteBytes(source, bytes);
      ASSERT_TRUE(rewriter.AddFile(name, source, kTime).Ok());
    }
    ASSERT_TRUE(rewriter.Commit().Ok());
  }

  // The folder holding the archive holds nothing else once a session is over.
  void ExpectNoLeftovers() const {
    std::vector<std::string> names;
    for (const auto& item : stdfs::directory_iterator(tree_.Root())) {
      const std::string name = item.path().filename().string();
      if (!name.starts_with("source-")) names.push_back(name);
    }
    EXPECT_EQ(names, std::vector<std::string>{"set.lzh"});
  }

  test::TreeBuilder tree_;
};

TEST_F(LzhTargetTest, SessionReadsTheArchiveAsFoundAndFinishWritesAllInOneRewrite) {
  MakeArchive({{"a.txt", "old a"}, {"b.txt", "kept b"}, {"sub/c.txt", "old c"}});
  LzhTarget target(Archive());
  ASSERT_TRUE(Put(target, "a.txt", "new a"));
  ASSERT_TRUE(Put(target, "a.txt", "newer a"));  // a later write of a name wins
  ASSERT_TRUE(Put(target, "new/d.txt", "d"));
  ASSERT_TRUE(target.RemoveFile("sub/c.txt"));
  ASSERT_TRUE(target.RemoveFolder("sub"));

  // Until Finish every reader sees the archive as the session found it, untouched on disk.
  const std::string before = test::ReadBytes(Archive());
  EXPECT_EQ(Names(target, ""), (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
  EXPECT_EQ(*ReadAll(target, "a.txt"), "old a");
  EXPECT_EQ(*ReadAll(target, "sub/c.txt"), "old c");
  EXPECT_EQ(test::ReadBytes(Archive()), before);

  ASSERT_TRUE(target.Finish());
  ExpectNoLeftovers();
  EXPECT_EQ(Names(target, ""), (std::vector<std::string>{"a.txt", "b.txt", "new"}));
  EXPECT_EQ(*ReadAll(target, "a.txt"), "newer a");
  EXPECT_EQ(*ReadAll(target, "b.txt"), "kept b");
  EXPECT_EQ(*ReadAll(target, "new/d.txt"), "d");
  EXPECT_LE(std::llabs(target.Lookup("a.txt")->modified.seconds - kTime), 2);

  // Each name is stored once.
  LzhReader reader;
  ASSERT_TRUE(reader.Open(Archive()).Ok());
  std::vector<std::string> stored;
  for (const LzhEntry& entry : reader.Entries()) stored.push_back(entry.relative_path);
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<std::string>{"/new/d.txt", "a.txt", "b.txt"}));
}

TEST_F(LzhTargetTest, SessionThatChangesNothingLeavesTheArchiveAlone) {
  MakeArchive({{"a.txt", "a"}});
  const stdfs::file_time_type written = stdfs::last_write_time(Archive());
  {
    LzhTarget target(Archive());
    EXPECT_EQ(*ReadAll(target, "a.txt"), "a");
    EXPECT_TRUE(target.MakeFolder(""));
    EXPECT_FALSE(target.RemoveFile("missing.txt"));
    // An abandoned write adds nothing.
    auto writer = target.OpenWrite("b.txt", {});
    ASSERT_TRUE(writer);
    ASSERT_TRUE((*writer)->Write("never committed"));
    writer->reset();
    ASSERT_TRUE(target.Finish());
  }
  EXPECT_EQ(stdfs::last_write_time(Archive()), written);
  ExpectNoLeftovers();

  // A missing archive lists as an empty root and is not made by a session without writes.
  stdfs::remove(Archive());
  LzhTarget missing(Archive());
  EXPECT_TRUE(Names(missing, "").empty());
  EXPECT_EQ(missing.Lookup("")->type, TargetEntryType::kFolder);
  ASSERT_TRUE(missing.Finish());
  EXPECT_FALSE(stdfs::exists(Archive()));
}

TEST_F(LzhTargetTest, AFileThatIsNotAnArchiveIsNeitherListedNorWritten) {
  for (const std::string& bytes : {std::string("a text file, no archive"),
                                   std::string("\x20\x00-lh5-", 8) + std::string(30, 'x')}) {
    SCOPED_TRACE(bytes);
    test::WriteBytes(Archive(), bytes);
    LzhTarget target(Archive());
    const auto root = target.Lookup("");
    ASSERT_FALSE(root);
    EXPECT_EQ(root.Error().kind, TargetErrorKind::kDamaged);
    EXPECT_NE(root.Error().text.find(Archive()), std::string::npos) << root.Error().text;
    EXPECT_EQ(target.List("").Error().kind, TargetErrorKind::kDamaged);
    EXPECT_FALSE(Put(target, "a.txt", "a"));
    (void)target.Finish();
    EXPECT_EQ(test::ReadBytes(Archive()), bytes);
  }
}

TEST_F(LzhTargetTest, UnsafeNamesAreReportedInTheRootAndNeverRead) {
  LzhTarget target(test::LzhData("hostile.lzh").string());
  const auto listed = target.List("");
  ASSERT_TRUE(listed) << listed.Error().Describe();
  std::vector<std::string> readable;
  std::vector<std::string> refused;
  for (const TargetEntry& entry : *listed) {
    if (entry.type != TargetEntryType::kUnreadable) {
      readable.push_back(entry.name);
      continue;
    }
    refused.push_back(entry.name);
    ASSERT_NE(entry.problem, nullptr);
    EXPECT_EQ(entry.problem->kind, TargetErrorKind::kBadPath);
    EXPECT_NE(entry.problem->text.find(entry.name), std::string::npos) << entry.problem->text;
  }
  EXPECT_EQ(readable, std::vector<std::string>{"ok.txt"});
  EXPECT_EQ(refused, (std::vector<std::string>{"../x", "/etc/x", "C:/x", "a/../../x"}));
  EXPECT_EQ(*ReadAll(target, "ok.txt"), "hello\n");
  // The absolute name is no entry etc/x, and the refused names are found by no path.
  EXPECT_EQ(target.Lookup("etc/x").Error().kind, TargetErrorKind::kNotFound);
  EXPECT_EQ(target.OpenRead("etc/x").Error().kind, TargetErrorKind::kNotFound);
  EXPECT_EQ(target.Lookup("x").Error().kind, TargetErrorKind::kNotFound);
}

TEST_F(LzhTargetTest, DamagedEntryIsRefusedNamingIt) {
  MakeArchive({{"a.txt", test::CompressibleBytes(5000, 1)}});
  std::string bytes = test::ReadBytes(Archive());
  // The last byte of the compressed data, before the archive's end mark.
  bytes[bytes.size() - 2] ^= 0x5A;
  test::WriteBytes(Archive(), bytes);
  LzhTarget target(Archive());
  const auto read = ReadAll(target, "a.txt");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.Error().kind, TargetErrorKind::kDamaged);
  EXPECT_NE(read.Error().text.find("a.txt"), std::string::npos) << read.Error().text;
}

TEST_F(LzhTargetTest, NameWithoutCp932FormIsNotWrittenAndSaysWhy) {
  LzhTarget target(Archive());
  const TargetStatus written = Put(target, "한글.txt", "hangul");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.Error().kind, TargetErrorKind::kBadPath);
  EXPECT_NE(written.Error().text.find("CP932"), std::string::npos) << written.Error().text;
  EXPECT_FALSE(target.MakeFolder("한글"));
  ASSERT_TRUE(Put(target, "表.txt", "hyou"));
  ASSERT_TRUE(target.Finish());
  EXPECT_EQ(Names(target, ""), std::vector<std::string>{"表.txt"});
}

TEST_F(LzhTargetTest, ArchivesOfOtherToolsListWithTheirFolders) {
  const struct {
    const char* file;
    const char* folder;
    std::vector<std::string> names;
  } cases[] = {
      {"level0_cp932.lzh", "sub", {"表.txt"}},
      {"level2_utf16.lzh", "フォルダ", {"한글 ü.txt"}},
      {"level1_cp932.lzh", "sub", {"表.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    LzhTarget target(test::LzhData(c.file).string());
    EXPECT_EQ(target.Lookup(c.folder)->type, TargetEntryType::kFolder);
    EXPECT_EQ(Names(target, c.folder), c.names);
    const auto read = ReadAll(target, std::string(c.folder) + "/" + c.names.front());
    ASSERT_TRUE(read) << read.Error().Describe();
  }
}

// The rewrite replaces the archive a link points to; the link stays a link.
TEST_F(LzhTargetTest, ArchiveBehindALinkIsRewrittenWhereItLies) {
  MakeArchive({{"a.txt", "a"}});
  const stdfs::path link = tree_.Path("link.lzh");
  stdfs::create_symlink(Archive(), link);
  LzhTarget target(link.string());
  ASSERT_TRUE(Put(target, "b.txt", "b"));
  ASSERT_TRUE(target.Finish());
  EXPECT_TRUE(stdfs::is_symlink(link));
  LzhTarget real(Archive());
  EXPECT_EQ(Names(real, ""), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Two runs change one archive at once: the one that finishes second writes its changes into
// the archive the first put in place, never over it.
TEST_F(LzhTargetTest, TwoSessionsOnOneArchiveBothKeepTheirChanges) {
  MakeArchive({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
  LzhTarget first(Archive());
  LzhTarget second(Archive());
  ASSERT_TRUE(Put(first, "x.txt", "first's x"));
  ASSERT_TRUE(first.RemoveFile("a.txt"));
  ASSERT_TRUE(Put(second, "y.txt", "second's y"));
  ASSERT_TRUE(Put(second, "b.txt", "second's b"));
  ASSERT_TRUE(first.Finish());
  ASSERT_TRUE(second.Finish());
  ExpectNoLeftovers();
  LzhTarget after(Archive());
  EXPECT_EQ(Names(after, ""), (std::vector<std::string>{"b.txt", "c.txt", "x.txt", "y.txt"}));
  EXPECT_EQ(*ReadAll(after, "x.txt"), "first's x");
  EXPECT_EQ(*ReadAll(after, "b.txt"), "second's b");
}

}  // namespace
}  // namespace kovalt
