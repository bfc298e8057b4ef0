// The backup driver with the LZH format: the old versions of overwritten and deleted files go
// into Base.lzh in one rewrite at the end of the run (lhasa and 7z read it, with the old
// contents), an entry of a name the archive holds is replaced, versions kept by a killed run
// are added by the next, and a file whose name LZH cannot store stays kept.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/archive/backup_archive_writer.h"
#include "core/archive/backup_messages.h"
#include "core/archive/backup_names.h"
#include "core/archive/kept_versions.h"
#include "core/archive/run_archive_check.h"
#include "core/backends/lzh/lzh_reader.h"
#include "core/backends/lzh/lzh_rewriter.h"
#include "core/log/log_file.h"
#include "zip_run_fixture.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using Files = std::map<std::string, std::string>;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;
constexpr char kLhasa[] = "/usr/bin/lhasa";

void Write(const stdfs::path& path, const std::string& content, std::int64_t time) {
  stdfs::create_directories(path.parent_path());
  test::WriteBytes(path, content);
  const timespec times[2] = {{time, 0}, {time, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The files below root, by relative path.
Files FilesBelow(const stdfs::path& root) {
  Files files;
  for (const auto& item : stdfs::recursive_directory_iterator(root)) {
    if (item.is_regular_file()) {
      files[item.path().lexically_relative(root).string()] = test::ReadBytes(item.path());
    }
  }
  return files;
}

class LzhBackupTest : public test::ZipRunTest {
 protected:
  void SetUp() override {
    ZipRunTest::SetUp();
    if (::access(kLhasa, X_OK) != 0) GTEST_SKIP() << "lhasa missing";
    Place("");
    set_.form.compressed_backup = 1;
    set_.doc.archive_format = 1;
  }

  // Puts the base folder ("Base") and the comparison folder below root_/under.
  void Place(const std::string& under) {
    const stdfs::path folder = under.empty() ? root_.Root() : root_.Root() / under;
    base_ = folder / "Base";
    comp_ = folder / "comp";
    stdfs::create_directories(base_);
    stdfs::create_directories(comp_);
    Folders(base_, comp_);
  }

  void Changed(const std::string& relative, const std::string& new_content,
               const std::string& old_content) {
    Write(base_ / relative, new_content, kT + 600);
    Write(comp_ / relative, old_content, kT);
  }

  // The files of an archive as lhasa extracts them, once lhasa and 7z have both tested it.
  Files Extracted(const stdfs::path& archive) {
    const test::ToolResult lhasa = test::RunTool({kLhasa, "t", archive.string()});
    EXPECT_EQ(lhasa.status, 0) << lhasa.output;
    const test::ToolResult seven = test::RunTool({test::kSevenZip, "t", archive.string()});
    EXPECT_EQ(seven.status, 0) << seven.output;
    const stdfs::path out = root_.Path("extracted" + std::to_string(++extractions_));
    stdfs::create_directories(out);
    const test::ToolResult x = test::RunTool({kLhasa, "xq", archive.string()}, out.string());
    EXPECT_EQ(x.status, 0) << x.output;
    return FilesBelow(out);
  }

  stdfs::path base_;
  stdfs::path comp_;
  int extractions_ = 0;
};

// Overwritten and deleted files by both methods; a second run adds to the archive, and its
// version of a name replaces the first. Until a run's end the archive on disk stays the one
// from before.
TEST_F(LzhBackupTest, OldVersionsGoIntoBaseLzhInOneRewriteAtTheEndOfEachRun) {
  set_.form.log_settings = "30000";  // date groups "YYYYMMDD"
  const std::string g = DateGroupName('3', start_) + "/";
  const struct Case {
    int method;
    Files first;   // after the synchronise and the delete
    Files second;  // after a second synchronise
  } cases[] = {
      {0,
       {{"a.txt", "old a"}, {"b.txt", "old b"}, {"gone.txt", "gone"}},
       {{"a.txt", "new a"}, {"b.txt", "old b"}, {"gone.txt", "gone"}}},
      {1,
       {{g + "a.txt", "old a"}, {g + "sub/b.txt", "old b"}, {g + "gone.txt", "gone"}},
       {{g + "a.txt", "new a"}, {g + "sub/b.txt", "old b"}, {g + "gone.txt", "gone"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Place("m" + std::to_string(c.method));
    set_.doc.backup_method = c.method;
    set_.form.subfolder_operation = 1;
    const stdfs::path archive = comp_ / "Base.lzh";
    Changed("a.txt", "new a", "old a");
    Changed("sub/b.txt", "new b", "old b");
    Write(comp_ / "gone.txt", "gone", kT);

    ASSERT_EQ(Run(1), 0) << param_.log_text;
    ASSERT_TRUE(released_) << param_.log_text;
    EXPECT_EQ(test::ReadBytes(comp_ / "a.txt"), "new a");
    ASSERT_EQ(Run(1, /*delete_run=*/true), 0) << param_.log_text;
    ASSERT_TRUE(released_) << param_.log_text;
    EXPECT_FALSE(stdfs::exists(comp_ / "gone.txt"));
    EXPECT_EQ(Extracted(archive), c.first);

    Changed("a.txt", "newer a", "new a");
    const std::string before = test::ReadBytes(archive);
    int statuses = 0;
    int changed_during_run = 0;
    front_end_.on_status = [&](std::string_view text) {
      if (text.ends_with(" File(s)")) return;
      ++statuses;
      if (test::ReadBytes(archive) != before) ++changed_during_run;
    };
    ASSERT_EQ(Run(1), 0) << param_.log_text;
    front_end_.on_status = nullptr;
    EXPECT_GT(statuses, 0);
    EXPECT_EQ(changed_during_run, 0);
    EXPECT_EQ(Extracted(archive), c.second);
    EXPECT_FALSE(stdfs::exists(comp_ / kKeepFolderName));
    if (c.method == 1) {
      EXPECT_TRUE(stdfs::is_empty(comp_ / DateGroupName('3', start_)));
    }
  }
}

// What a run killed before its archive was in place leaves: kept versions with their records,
// one of the LZH format and one of a record written before records named a format (a ZIP
// archive's). The next LZH run adds both to its own archive.
TEST_F(LzhBackupTest, VersionsKeptByAKilledRunGoIntoTheNextRunsArchive) {
  Write(base_ / "c.txt", "new c", kT);
  Write(comp_ / "c.txt", "old c", kT);
  Write(base_ / "d.txt", "new d", kT);
  Write(comp_ / "d.txt", "old d", kT);
  {
    const fs::UniqueFd root(::open(comp_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    KeepFolder keep;
    ASSERT_TRUE(keep.Open(root.Get(), true));
    KeptVersion version{{}, (comp_ / "Base.lzh").string(), "c.txt", kT, 1};
    ASSERT_EQ(keep.Keep(root.Get(), "c.txt", version, false), 0);
    KeptVersion old_form{{}, (comp_ / "Base.zip").string(), "d.txt", kT, 0};
    ASSERT_EQ(keep.Keep(root.Get(), "d.txt", old_form, false), 0);
    const std::string record = std::string("kovalt-kept-1\0", 14) + (comp_ / "Base.zip").string() +
                               std::string("\0d.txt\0", 7) + std::to_string(kT) +
                               std::string("\0end\0", 5);
    test::WriteBytes(comp_ / kKeepFolderName / (old_form.id + ".rec"), record);
  }
  for (const char* name : {"c.txt", "d.txt"}) {
    Write(comp_ / "new.tmp", std::string("new ") + name[0], kT);
    stdfs::rename(comp_ / "new.tmp", comp_ / name);
  }

  ASSERT_EQ(Run(1), 0) << param_.log_text;
  EXPECT_TRUE(released_) << param_.log_text;
  EXPECT_EQ(Extracted(comp_ / "Base.lzh"), (Files{{"c.txt", "old c"}, {"d.txt", "old d"}}));
  EXPECT_EQ(test::CountOf(param_.log_text, kKeptForOtherArchiveLog), 1) << param_.log_text;
  EXPECT_EQ(test::CountOf(param_.log_text, kKeptVersionsAddedLog), 1) << param_.log_text;
  EXPECT_FALSE(stdfs::exists(comp_ / kKeepFolderName));
  EXPECT_FALSE(stdfs::exists(comp_ / "Base.zip"));
}

// A name without a CP932 form cannot be stored: that backup is not saved and says so, the
// overwrite goes ahead, the run's archive step reports the failure, and the old version stays
// kept; the run's other backups are saved.
TEST_F(LzhBackupTest, ANameLzhCannotStoreIsNotSavedAndItsOldVersionStaysKept) {
  const std::string name = "smile \xF0\x9F\x98\x80.txt";
  Changed(name, "new", "old smile");
  Changed("a.txt", "new a", "old a");
  ASSERT_EQ(Run(1), 0) << param_.log_text;
  EXPECT_FALSE(released_);
  EXPECT_EQ(test::CountOf(param_.log_text, kBackupNotSavedLog), 1) << param_.log_text;
  EXPECT_NE(param_.log_text.find((comp_ / name).string()), std::string::npos);
  EXPECT_EQ(test::ReadBytes(comp_ / name), "new");
  EXPECT_EQ(Extracted(comp_ / "Base.lzh"), (Files{{"a.txt", "old a"}}));
  const Files kept = FilesBelow(comp_ / kKeepFolderName);
  int old_versions = 0;
  for (const auto& [file, content] : kept) old_versions += content == "old smile" ? 1 : 0;
  EXPECT_EQ(old_versions, 1);
}

// A file of an LZH comparison archive is staged out of it; the backup archive, named like the
// comparison archive, takes a numbered name.
TEST_F(LzhBackupTest, FileOfAnLzhComparisonArchiveIsStagedAndTheBackupAvoidsTheTarget) {
  const stdfs::path target = root_.Path("Base.lzh");
  {
    Write(root_.Path("src/a"), "old a", kT);
    Write(root_.Path("src/b"), "b", kT);
    LzhRewriter writer;
    ASSERT_TRUE(writer.Open(target.string()).Ok());
    ASSERT_TRUE(writer.AddFile("sub/a.txt", root_.Path("src/a").string(), kT).Ok());
    ASSERT_TRUE(writer.AddFile("b.txt", root_.Path("src/b").string(), kT).Ok());
    ASSERT_TRUE(writer.Commit().Ok());
  }
  Write(base_ / "sub/a.txt", "new a", kT + 600);
  Write(base_ / "b.txt", "b", kT);
  Folders(base_, target);
  ASSERT_EQ(Run(1), 0) << param_.log_text;
  EXPECT_TRUE(released_) << param_.log_text;
  EXPECT_EQ(Extracted(root_.Path("Base0.lzh")), (Files{{"sub/a.txt", "old a"}}));
  EXPECT_EQ(Extracted(target), (Files{{"b.txt", "b"}, {"sub/a.txt", "new a"}}));
}

// The run's log file follows its backups into the same archive, in the same rewrite.
TEST_F(LzhBackupTest, LogFileJoinsTheRunsArchive) {
  set_.doc.create_log = 1;
  set_.form.log_settings = "30100";  // position 2: the log goes into the archive
  Changed("a.txt", "new", "old");
  ASSERT_EQ(Run(1), 0) << param_.log_text;
  const std::string log_name = LogFileName('3', "", start_);
  EXPECT_EQ(Extracted(comp_ / "Base.lzh"),
            (Files{{"a.txt", "old"}, {log_name, test::ReadBytes(param_.log_folder / log_name)}}));
}

// A file in the backup archive's place that is not an LZH archive stops the run before any
// file is overwritten.
TEST_F(LzhBackupTest, AnUnreadableFileInTheArchivesPlaceStopsTheRun) {
  Changed("a.txt", "new a", "old a");
  test::WriteBytes(comp_ / "Base.lzh", "not an archive at all, but long enough to be read");
  EXPECT_NE(Run(1), 0);
  EXPECT_EQ(test::ReadBytes(comp_ / "a.txt"), "old a");
  EXPECT_NE(param_.log_text.find("LZH書庫として読み取れない"), std::string::npos)
      << param_.log_text;
}

// Another run that puts its rewrite in place while this one's adds wait keeps its entries:
// this run's adds go into that archive, replacing only their own names.
TEST(LzhBackupWriterTest, AnotherRunsRewriteInBetweenIsKept) {
  test::TreeBuilder tree;
  tree.File("x", kT, "x first").File("a", kT, "a mine").File("b", kT, "b theirs");
  const std::string archive = tree.Path("Base.lzh").string();
  const auto add = [&](const std::vector<std::pair<std::string, std::string>>& entries) {
    LzhRewriter writer;
    ASSERT_TRUE(writer.Open(archive).Ok());
    for (const auto& [name, file] : entries) {
      ASSERT_TRUE(writer.AddFile(name, tree.Path(file).string(), kT).Ok());
    }
    ASSERT_TRUE(writer.Commit().Ok());
  };
  add({{"x.txt", "x"}});
  const std::unique_ptr<BackupArchiveWriter> mine =
      OpenBackupArchive(kBackupFormatLzh, archive, 0);
  std::string reason;
  ASSERT_TRUE(mine->Add(tree.Path("a").string(), "a.txt", kT, reason)) << reason;
  ASSERT_TRUE(mine->Add(tree.Path("a").string(), "x.txt", kT, reason)) << reason;
  add({{"b.txt", "b"}});  // another run's, in between
  ASSERT_TRUE(mine->Close(reason)) << reason;

  LzhReader reader;
  ASSERT_TRUE(reader.Open(archive).Ok());
  Files now;
  for (const LzhEntry& entry : reader.Entries()) {
    std::string data;
    ASSERT_TRUE(reader.Extract(entry, [&](std::string_view bytes) {
      data += bytes;
      return true;
    }).Ok());
    now[entry.relative_path] = data;
  }
  EXPECT_EQ(now, (Files{{"a.txt", "a mine"}, {"b.txt", "b theirs"}, {"x.txt", "a mine"}}));
}

}  // namespace
}  // namespace kovalt
