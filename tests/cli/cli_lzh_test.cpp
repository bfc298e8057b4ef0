// LZH archives as folders of a run, driven through kovalt-cli: extraction from a base archive,
// additions and removals inside a comparison archive (read back by lhasa and 7z), hostile
// names that never leave the destination, and files that are no archive stopping the run.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_process.h"
#include "core/lzh/lzh_test_support.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using test::CliResult;
using test::RunCli;

constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;
constexpr char kLhasa[] = "/usr/bin/lhasa";

class CliLzhTest : public ::testing::Test {
 protected:
  std::string ArchivePath() const { return files_.Path("set.lzh").string(); }

  // Writes the archive with the given files (name, bytes, time) through the format layer.
  void MakeArchive(const std::vector<std::tuple<std::string, std::string, std::int64_t>>& files) {
    LzhRewriter rewriter;
    ASSERT_TRUE(rewriter.Open(ArchivePath()).Ok());
    int n = 0;
    for (const auto& [name, bytes, time] : files) {
      const auto source = scratch_.Path(std::to_string(n++));
      test::WriteBytes(source, bytes);
      ASSERT_TRUE(rewriter.AddFile(name, source, time).Ok());
    }
    ASSERT_TRUE(rewriter.Commit().Ok());
  }

  // The archive's file entries: relative path to contents.
  std::map<std::string, std::string> ArchiveContents() const {
    std::map<std::string, std::string> contents;
    LzhReader reader;
    EXPECT_TRUE(reader.Open(ArchivePath()).Ok());
    for (const LzhEntry& entry : reader.Entries()) {
      if (entry.folder) continue;
      EXPECT_FALSE(contents.contains(entry.relative_path)) << "twice: " << entry.relative_path;
      contents[entry.relative_path] = test::EntryData(reader, entry);
    }
    return contents;
  }

  test::TempHome home_;
  test::TreeBuilder base_, comp_, files_, scratch_;
};

TEST_F(CliLzhTest, BaseArchiveIsExtractedWithTimesAndContents) {
  MakeArchive({{"a.txt", "alpha", kT},
               {"sub/deep/b.txt", test::CompressibleBytes(200000, 3), kT - 7200},
               {"日本語.txt", "nihongo", kT + 3600}});
  const CliResult result = RunCli({"sync", "--base", ArchivePath(), "--compare",
                                   comp_.Root().string(), "--subfolders", "--subfolder-ops",
                                   "--yes"});
  ASSERT_EQ(result.status, 0) << result.err << result.out;
  const struct {
    const char* path;
    std::string bytes;
    std::int64_t time;
  } expected[] = {{"a.txt", "alpha", kT},
                  {"sub/deep/b.txt", test::CompressibleBytes(200000, 3), kT - 7200},
                  {"日本語.txt", "nihongo", kT + 3600}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.path);
    EXPECT_TRUE(test::ReadBytes(comp_.Path(e.path)) == e.bytes);
    struct stat st {};
    ASSERT_EQ(::stat(comp_.Path(e.path).c_str(), &st), 0);
    EXPECT_LE(std::llabs(st.st_mtime - e.time), 2);
  }
  // A second run finds everything equal and changes nothing.
  const CliResult again = RunCli({"sync", "--base", ArchivePath(), "--compare",
                                  comp_.Root().string(), "--subfolders", "--yes", "--json"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out.find("コピー完了。"), std::string::npos) << again.out;
}

TEST_F(CliLzhTest, ComparisonArchiveGetsTheNewFilesAndKeepsTheRest) {
  MakeArchive({{"a.txt", "old a", kT - 3600}, {"b.txt", "kept b", kT}});
  base_.File("a.txt", kT, "new a").File("c.txt", kT, "new c").File("sub/d.txt", kT, "new d");
  const CliResult result = RunCli({"sync", "--base", base_.Root().string(), "--compare",
                                   ArchivePath(), "--subfolders", "--subfolder-ops", "--yes"});
  ASSERT_EQ(result.status, 0) << result.err << result.out;
  EXPECT_EQ(ArchiveContents(), (std::map<std::string, std::string>{{"/sub/d.txt", "new d"},
                                                                    {"a.txt", "new a"},
                                                                    {"b.txt", "kept b"},
                                                                    {"c.txt", "new c"}}));
  // Nothing but the archive is left beside it.
  EXPECT_EQ(test::Names(files_.Root()), std::vector<std::string>{"set.lzh"});

  // The other tools read it whole.
  const test::ToolResult lhasa = test::RunTool({kLhasa, "t", ArchivePath()});
  EXPECT_EQ(lhasa.status, 0) << lhasa.output;
  const test::ToolResult seven = test::RunTool({test::kSevenZip, "t", ArchivePath()});
  EXPECT_EQ(seven.status, 0) << seven.output;
  const test::ToolResult extracted = test::RunTool(
      {test::kSevenZip, "x", "-o" + scratch_.Path("7z").string(), ArchivePath()});
  ASSERT_EQ(extracted.status, 0) << extracted.output;
  EXPECT_EQ(test::ReadBytes(scratch_.Path("7z/sub/d.txt")), "new d");
  EXPECT_EQ(test::ReadBytes(scratch_.Path("7z/a.txt")), "new a");

  // A run with nothing to copy leaves the archive as it is.
  const stdfs::file_time_type written = stdfs::last_write_time(ArchivePath());
  const CliResult idle = RunCli({"sync", "--base", base_.Root().string(), "--compare",
                                 ArchivePath(), "--subfolders", "--subfolder-ops", "--yes"});
  EXPECT_EQ(idle.status, 0) << idle.err;
  EXPECT_EQ(stdfs::last_write_time(ArchivePath()), written);
}

TEST_F(CliLzhTest, IncrementalDeleteRemovesEntriesInsideTheArchive) {
  MakeArchive({{"a.txt", "a", kT}, {"gone.txt", "g", kT}, {"old/x.txt", "x", kT}});
  base_.File("a.txt", kT, "a");
  const CliResult result = RunCli({"delete", "--base", base_.Root().string(), "--compare",
                                   ArchivePath(), "--subfolders", "--subfolder-ops", "--yes"});
  ASSERT_EQ(result.status, 0) << result.err << result.out;
  EXPECT_EQ(ArchiveContents(), (std::map<std::string, std::string>{{"a.txt", "a"}}));
  EXPECT_EQ(test::RunTool({kLhasa, "t", ArchivePath()}).status, 0);
}

// The content method reads LZH entries through the archive: equal bytes are the same file,
// one changed byte makes an update target.
TEST_F(CliLzhTest, ContentMethodReadsTheArchiveEntries) {
  const std::string big = test::CompressibleBytes(300 * 1024, 5);  // past every size exception
  std::string changed = big;
  changed.back() ^= 1;
  MakeArchive({{"same.bin", big, kT}, {"sub/other.bin", big, kT}});
  base_.File("same.bin", kT, big).File("sub/other.bin", kT, changed);
  const CliResult result = RunCli({"compare", "--base", base_.Root().string(), "--compare",
                                   ArchivePath(), "--subfolders", "--method", "3",
                                   "--hash-limit", "off", "--json"});
  ASSERT_EQ(result.status, 0) << result.err << result.out;
  EXPECT_NE(result.out.find("SHA256CSが一致しました。"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("SHA256CSが異なりました。"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("SHA256ハッシュ ERROR"), std::string::npos) << result.out;
}

TEST_F(CliLzhTest, HostileBaseArchiveWritesNothingOutsideTheDestination) {
  const stdfs::path destination = comp_.Path("out");
  const CliResult result =
      RunCli({"sync", "--base", test::LzhData("hostile.lzh").string(), "--compare",
              destination.string(), "--subfolders", "--subfolder-ops", "--yes"});
  EXPECT_NE(result.status, 3) << result.err;
  EXPECT_EQ(test::Names(comp_.Root()), std::vector<std::string>{"out"});
  EXPECT_EQ(test::Names(destination), std::vector<std::string>{"ok.txt"});
  EXPECT_EQ(test::ReadBytes(destination / "ok.txt"), "hello\n");
  // The refused names are told.
  EXPECT_NE((result.out + result.err).find("../x"), std::string::npos) << result.out << result.err;
}

// The rewrite of a comparison archive fails at the end of the run (here the file size limit
// stops it): the archive stays as it was, and the run says so and ends with status 1.
TEST_F(CliLzhTest, ArchiveThatCannotBeRewrittenFailsTheRun) {
  MakeArchive({{"keep.bin", test::RandomBytes(400000, 7), kT}});
  base_.File("new.bin", kT, test::RandomBytes(20000, 8));
  const std::string before = test::ReadBytes(ArchivePath());
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit limit = old_limit;
  limit.rlim_cur = before.size() + 10000;  // the entry fits, the new archive does not
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const CliResult result = RunCli({"sync", "--base", base_.Root().string(), "--compare",
                                   ArchivePath(), "--yes"});
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result.status, 1) << result.err << result.out;
  EXPECT_NE(result.err.find("could not be completed"), std::string::npos) << result.err;
  // The copy was only staged: its row does not say it was done.
  EXPECT_NE(result.out.find("コピー失敗。"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("コピー完了。"), std::string::npos) << result.out;
  EXPECT_TRUE(test::ReadBytes(ArchivePath()) == before);
  EXPECT_EQ(test::Names(files_.Root()), std::vector<std::string>{"set.lzh"});
}

TEST_F(CliLzhTest, FileThatIsNoArchiveStopsTheRunWithStatus3) {
  base_.File("a.txt", kT, "a");
  comp_.File("a.txt", kT - 60, "old");
  const std::string text = "-lh5- but no archive";
  test::WriteBytes(ArchivePath(), text);
  const std::vector<std::vector<std::string>> runs = {
      {"sync", "--base", ArchivePath(), "--compare", comp_.Root().string(), "--yes"},
      {"delete", "--base", ArchivePath(), "--compare", comp_.Root().string(), "--yes"},
      {"sync", "--base", base_.Root().string(), "--compare", ArchivePath(), "--yes"},
      {"compare", "--base", ArchivePath(), "--compare", comp_.Root().string()},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0] + " " + args[2]);
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.status, 3) << result.err << result.out;
    EXPECT_NE(result.err.find(ArchivePath()), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("not an LZH archive"), std::string::npos) << result.err;
    EXPECT_EQ(test::ReadBytes(ArchivePath()), text);
    EXPECT_EQ(test::ReadBytes(comp_.Path("a.txt")), "old");
  }
  // A base archive that is not there stops the run too: listed empty, it would make every
  // comparison file a delete target.
  stdfs::remove(ArchivePath());
  const CliResult missing = RunCli(
      {"delete", "--base", ArchivePath(), "--compare", comp_.Root().string(), "--yes"});
  EXPECT_EQ(missing.status, 3) << missing.err;
  EXPECT_NE(missing.err.find(ArchivePath() + "のパスが見つかりません。"), std::string::npos)
      << missing.err;
  EXPECT_EQ(test::ReadBytes(comp_.Path("a.txt")), "old");
}

}  // namespace
}  // namespace kovalt
