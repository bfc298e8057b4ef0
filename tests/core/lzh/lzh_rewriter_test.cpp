#include "core/backends/lzh/lzh_rewriter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/backends/lzh/lzh_crc.h"
#include "core/base/copy_temp_name.h"
#include "core/base/path_join.h"
#include "core/lzh/lzh_test_support.h"
#include "platform/text/japanese_codec.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

using test::EntryData;
using test::FindEntry;

constexpr char kLhasa[] = "/usr/bin/lhasa";
constexpr std::int64_t kTime = 1704164645;  // 2024-01-02 03:04:05 UTC

struct Source {
  std::string relative_path;
  std::string content;  // none for a folder record
  bool folder = false;
};

class LzhRewriterTest : public ::testing::Test {
 protected:
  std::filesystem::path Archive() const { return tree_.Path("out/arc.lzh"); }

  // Writes every source into the archive through one rewrite.
  void WriteArchive(const std::vector<Source>& sources) {
    std::filesystem::create_directories(Archive().parent_path());
    std::filesystem::create_directories(tree_.Path("src"));
    LzhRewriter rewriter;
    ASSERT_TRUE(rewriter.Open(Archive()).Ok());
    int n = 0;
    for (const Source& source : sources) {
      if (source.folder) {
        ASSERT_TRUE(rewriter.AddFolder(source.relative_path, kTime).Ok());
        continue;
      }
      const auto file = tree_.Path("src/" + std::to_string(n++));
      test::WriteBytes(file, source.content);
      const LzhStatus added = rewriter.AddFile(source.relative_path, file, kTime);
      ASSERT_TRUE(added.Ok()) << added.error;
    }
    const LzhStatus committed = rewriter.Commit();
    ASSERT_TRUE(committed.Ok()) << committed.error;
  }

  // What a file holds, short enough to show: its size and CRC.
  static std::string Digest(std::string_view bytes) {
    return std::to_string(bytes.size()) + "/" + std::to_string(LzhCrc16(bytes));
  }

  // The contents of a folder tree: relative paths (folders end with '/') and file digests.
  static std::map<std::string, std::string> TreeOf(const std::filesystem::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
      const std::string relative = item.path().lexically_relative(root).string();
      tree[item.is_directory() ? relative + "/" : relative] =
          item.is_directory() ? "" : Digest(test::ReadBytes(item.path()));
    }
    return tree;
  }

  std::vector<std::string> FolderNames(const std::filesystem::path& folder) const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
      names.push_back(item.path().filename().string());
    }
    return names;
  }

  test::TreeBuilder tree_;
};

TEST_F(LzhRewriterTest, LhasaAnd7zReadWhatKovaltWrites) {
  const std::vector<Source> sources = {
      {"a.txt", "plain text\n"},
      {"empty.txt", ""},
      {"日本語フォルダ", "", true},
      {"/日本語フォルダ/名前.txt", "名前\n"},
      {"/sub/表ソ能.txt", "each ends in the byte of '\\'\n"},
      {"/sub/deeper", "", true},
      {"/sub/deeper/compressible.bin", test::CompressibleBytes(1 << 20, 11)},
      {"/sub/random.bin", test::RandomBytes(1 << 20, 12)},
  };
  WriteArchive(sources);

  // Kovalt's own reader.
  LzhReader reader;
  ASSERT_TRUE(reader.Open(Archive()).Ok());
  ASSERT_EQ(reader.Entries().size(), sources.size());
  for (const Source& source : sources) {
    const LzhEntry* entry = FindEntry(reader, source.relative_path);
    ASSERT_NE(entry, nullptr) << source.relative_path;
    EXPECT_EQ(entry->folder, source.folder);
    EXPECT_EQ(entry->time, kTime);
    EXPECT_EQ(entry->attributes, source.folder ? 0x10 : 0x20);
    if (!source.folder) {
      EXPECT_EQ(EntryData(reader, *entry), source.content);
    }
  }
  EXPECT_EQ(FindEntry(reader, "/sub/deeper/compressible.bin")->method, "-lh5-");
  EXPECT_EQ(FindEntry(reader, "/sub/random.bin")->method, "-lh0-");
  EXPECT_EQ(FindEntry(reader, "empty.txt")->method, "-lh0-");

  // What the tools extract. Both write the stored CP932 bytes as the names. 7z splits names at
  // every byte 5C, also where it ends a CP932 character (表, ソ, 能), as it does with the
  // archives of Windows tools: it is not asked to extract those names right.
  std::map<std::string, std::string> expected_lhasa;
  std::map<std::string, std::string> expected_7z;
  for (const Source& source : sources) {
    const std::string path(WithoutLeadingSeparator(source.relative_path));
    const std::string cp932 = *text::Utf8ToCp932(source.folder ? path + "/" : path);
    const std::string digest = source.folder ? "" : Digest(source.content);
    expected_lhasa[cp932] = digest;
    if (cp932.find('\\') == std::string::npos) expected_7z[cp932] = digest;
    // Folders that hold entries are made by the tools even without a record.
    for (std::size_t slash = cp932.find('/');
         slash != std::string::npos && slash + 1 < cp932.size();
         slash = cp932.find('/', slash + 1)) {
      expected_lhasa[cp932.substr(0, slash + 1)] = "";
      expected_7z[cp932.substr(0, slash + 1)] = "";
    }
  }

  const std::string archive = Archive().string();
  const test::ToolResult lhasa_test = test::RunTool({kLhasa, "t", archive});
  EXPECT_EQ(lhasa_test.status, 0) << lhasa_test.output;
  const auto lhasa_out = tree_.Path("lhasa");
  std::filesystem::create_directories(lhasa_out);
  const test::ToolResult lhasa_x = test::RunTool({kLhasa, "xq", archive}, lhasa_out);
  EXPECT_EQ(lhasa_x.status, 0) << lhasa_x.output;
  EXPECT_EQ(TreeOf(lhasa_out), expected_lhasa);

  const test::ToolResult seven_test = test::RunTool({test::kSevenZip, "t", archive});
  EXPECT_EQ(seven_test.status, 0) << seven_test.output;
  const auto seven_out = tree_.Path("7z");
  const test::ToolResult seven_x =
      test::RunTool({test::kSevenZip, "x", "-y", "-o" + seven_out.string(), archive});
  EXPECT_EQ(seven_x.status, 0) << seven_x.output;
  std::filesystem::remove_all(seven_out / "sub" / "\x95");  // where 7z put 表ソ能.txt
  EXPECT_EQ(TreeOf(seven_out), expected_7z);
}

// The bytes an entry takes in its archive: header and compressed data.
std::string StoredBytes(const std::filesystem::path& archive, const LzhEntry& entry) {
  return test::ReadBytes(archive).substr(entry.header_offset,
                                         entry.data_offset + entry.compressed_size -
                                             entry.header_offset);
}

TEST_F(LzhRewriterTest, KeptEntriesAreCopiedAsStoredAndLaterAddsWin) {
  WriteArchive({{"keep.txt", test::CompressibleBytes(50000, 21)},
                {"/sub/replace.txt", "old"},
                {"/sub/delete.txt", "gone"},
                {"sub", "", true}});
  LzhReader before;
  ASSERT_TRUE(before.Open(Archive()).Ok());
  const std::string kept_bytes = StoredBytes(Archive(), *FindEntry(before, "keep.txt"));

  std::filesystem::create_directories(tree_.Path("src"));
  test::WriteBytes(tree_.Path("src/first"), "first new");
  test::WriteBytes(tree_.Path("src/second"), "second new");
  LzhRewriter rewriter;
  ASSERT_TRUE(rewriter.Open(Archive()).Ok());
  ASSERT_TRUE(rewriter.AddFile("/sub/replace.txt", tree_.Path("src/first"), kTime).Ok());
  ASSERT_TRUE(rewriter.AddFile("sub/replace.txt", tree_.Path("src/second"), kTime + 2).Ok());
  ASSERT_TRUE(rewriter.AddFile("added.txt", tree_.Path("src/first"), kTime).Ok());
  EXPECT_EQ(rewriter.Delete("/sub/delete.txt"), 1);
  EXPECT_EQ(rewriter.Delete("added.txt"), 1);  // an add, dropped again
  EXPECT_EQ(rewriter.Delete("/sub/missing.txt"), 0);
  ASSERT_TRUE(rewriter.Commit().Ok());

  LzhReader after;
  ASSERT_TRUE(after.Open(Archive()).Ok());
  std::vector<std::string> names;
  for (const LzhEntry& entry : after.Entries()) names.push_back(entry.relative_path);
  EXPECT_EQ(names, (std::vector<std::string>{"keep.txt", "sub", "/sub/replace.txt"}));
  EXPECT_EQ(StoredBytes(Archive(), *FindEntry(after, "keep.txt")), kept_bytes);
  const LzhEntry* replaced = FindEntry(after, "/sub/replace.txt");
  EXPECT_EQ(EntryData(after, *replaced), "second new");
  EXPECT_EQ(replaced->time, kTime + 2);
  EXPECT_EQ(test::RunTool({kLhasa, "t", Archive().string()}).status, 0);
}

TEST_F(LzhRewriterTest, KeptEntriesOfOtherToolsKeepTheirHeaders) {
  // Level-0 and level-1 entries are copied, not rewritten as level 2.
  std::filesystem::create_directories(Archive().parent_path());
  const std::string level0 = test::ReadBytes(test::LzhData("level0_cp932.lzh"));
  test::WriteBytes(Archive(), level0);
  std::filesystem::create_directories(tree_.Path("src"));
  test::WriteBytes(tree_.Path("src/a"), "a");
  LzhRewriter rewriter;
  ASSERT_TRUE(rewriter.Open(Archive()).Ok());
  ASSERT_TRUE(rewriter.AddFile("a.txt", tree_.Path("src/a"), kTime).Ok());
  ASSERT_TRUE(rewriter.Commit().Ok());
  const std::string written = test::ReadBytes(Archive());
  EXPECT_EQ(written.substr(0, level0.size() - 1), level0.substr(0, level0.size() - 1));
  LzhReader reader;
  ASSERT_TRUE(reader.Open(Archive()).Ok());
  ASSERT_EQ(reader.Entries().size(), 2u);
  EXPECT_EQ(reader.Entries()[0].relative_path, "/sub/表.txt");
  EXPECT_EQ(EntryData(reader, reader.Entries()[1]), "a");
}

TEST_F(LzhRewriterTest, AddsThatCannotBeStoredFailAlone) {
  std::filesystem::create_directories(Archive().parent_path());
  std::filesystem::create_directories(tree_.Path("src"));
  test::WriteBytes(tree_.Path("src/a"), "a");
  LzhRewriter rewriter;
  ASSERT_TRUE(rewriter.Open(Archive()).Ok());
  const LzhStatus korean = rewriter.AddFile("한글.txt", tree_.Path("src/a"), kTime);
  EXPECT_NE(korean.error.find("한글.txt"), std::string::npos) << korean.error;
  EXPECT_FALSE(rewriter.AddFile("../a", tree_.Path("src/a"), kTime).Ok());
  EXPECT_FALSE(rewriter.AddFile("a.txt", tree_.Path("src/missing"), kTime).Ok());
  EXPECT_FALSE(rewriter.HasChanges());
  ASSERT_TRUE(rewriter.AddFile("ok.txt", tree_.Path("src/a"), kTime).Ok());
  ASSERT_TRUE(rewriter.Commit().Ok());
  LzhReader reader;
  ASSERT_TRUE(reader.Open(Archive()).Ok());
  ASSERT_EQ(reader.Entries().size(), 1u);
  EXPECT_EQ(reader.Entries()[0].relative_path, "ok.txt");
}

TEST_F(LzhRewriterTest, TheArchiveOnDiskIsOldOrNew) {
  WriteArchive({{"a.txt", "alpha"}, {"b.txt", test::RandomBytes(3000, 31)}});
  ::chmod(Archive().c_str(), 0640);
  const auto folder = Archive().parent_path();
  std::filesystem::create_directories(tree_.Path("src"));
  test::WriteBytes(tree_.Path("src/c"), "c");

  {  // Nothing changed: nothing is written.
    struct stat st_before {};
    ::stat(Archive().c_str(), &st_before);
    LzhRewriter rewriter;
    ASSERT_TRUE(rewriter.Open(Archive()).Ok());
    EXPECT_EQ(rewriter.Delete("missing"), 0);
    ASSERT_TRUE(rewriter.Commit().Ok());
    struct stat st_after {};
    ::stat(Archive().c_str(), &st_after);
    EXPECT_EQ(st_after.st_ino, st_before.st_ino);
  }
  {  // A rewrite keeps the permission bits and leaves no temporary file: neither its own nor
     // that of a writer killed before it.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    test::WriteBytes(folder / (std::string(kCopyTempPrefix) + CopyTempHostTag() + "-" +
                               std::to_string(gone) + "-0123456789ab"),
                     "half an archive");
    LzhRewriter rewriter;
    ASSERT_TRUE(rewriter.Open(Archive()).Ok());
    ASSERT_TRUE(rewriter.AddFile("c.txt", tree_.Path("src/c"), kTime).Ok());
    ASSERT_TRUE(rewriter.Commit().Ok());
    struct stat st {};
    ::stat(Archive().c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"arc.lzh"});
  }
  {  // The old archive loses its tail while the rewrite runs: the copy fails, and what is on
     // disk stays as it is.
    LzhRewriter rewriter;
    ASSERT_TRUE(rewriter.Open(Archive()).Ok());
    ASSERT_TRUE(rewriter.AddFile("d.txt", tree_.Path("src/c"), kTime).Ok());
    std::filesystem::resize_file(Archive(), 100);
    const std::string cut = test::ReadBytes(Archive());
    const LzhStatus status = rewriter.Commit();
    EXPECT_NE(status.error.find("stays as it was"), std::string::npos) << status.error;
    EXPECT_EQ(test::ReadBytes(Archive()), cut);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"arc.lzh"});
  }
  {  // A damaged or foreign file is never overwritten.
    test::WriteBytes(Archive(), "not an archive at all, but someone's file");
    LzhRewriter rewriter;
    EXPECT_FALSE(rewriter.Open(Archive()).Ok());
    EXPECT_FALSE(rewriter.AddFile("e.txt", tree_.Path("src/c"), kTime).Ok());
    EXPECT_FALSE(rewriter.Commit().Ok());
    EXPECT_EQ(test::ReadBytes(Archive()), "not an archive at all, but someone's file");
  }
}

// A run killed during a rewrite leaves its temporary archive beside the archive: the next
// rewrite there removes it. A temporary of a live process is left alone.
TEST_F(LzhRewriterTest, ARewriteRemovesTheTemporaryArchiveOfAKilledRun) {
  WriteArchive({{"a.txt", "alpha"}});
  const auto folder = Archive().parent_path();
  const std::string dead =
      std::string(kCopyTempPrefix) + CopyTempHostTag() + "-4194303-0123456789ab";
  const std::string live = std::string(kCopyTempPrefix) + CopyTempHostTag() + "-" +
                           std::to_string(::getpid()) + "-0123456789ab";
  test::WriteBytes(folder / dead, "half an archive");
  test::WriteBytes(folder / live, "another rewrite in progress");
  WriteArchive({{"b.txt", "beta"}});
  auto names = FolderNames(folder);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{live, "arc.lzh"}));
}

// A level-2 header whose length ends in a 0 byte would read as the end of the archive: such
// a header is made longer. A 217-byte name makes a 256-byte header.
TEST_F(LzhRewriterTest, HeadersOfEveryLengthRead) {
  std::vector<Source> sources;
  for (const std::size_t length : {216u, 217u, 218u}) {
    sources.push_back({std::string(length - 4, 'n') + ".txt", std::to_string(length)});
  }
  sources.push_back({"last.txt", "last"});
  WriteArchive(sources);
  LzhReader reader;
  ASSERT_TRUE(reader.Open(Archive()).Ok());
  ASSERT_EQ(reader.Entries().size(), sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const LzhEntry& entry = reader.Entries()[i];
    EXPECT_EQ(entry.relative_path, sources[i].relative_path);
    // Through a file descriptor, as an extraction into a file does.
    const auto out = tree_.Path("extracted" + std::to_string(i));
    const fs::UniqueFd fd(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    ASSERT_TRUE(reader.ExtractToFd(entry, fd.Get()).Ok());
    EXPECT_EQ(test::ReadBytes(out), sources[i].content);
  }
  for (const char* tool : {kLhasa, test::kSevenZip}) {
    const test::ToolResult checked = test::RunTool({tool, "t", Archive().string()});
    EXPECT_EQ(checked.status, 0) << checked.output;
  }
}

}  // namespace
}  // namespace kovalt
