// The backup driver with the ZIP format: where the archive goes and what it is called, what
// each method stores, that the archive appears only complete at the end of the run, the log
// hand-over, the old versions kept until the archive is in place, and the cases that save
// nothing.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/archive/backup_messages.h"
#include "core/archive/backup_names.h"
#include "core/archive/kept_versions.h"
#include "core/archive/zip_reader.h"
#include "core/log/log_file.h"
#include "zip_run_fixture.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

class ZipBackupTest : public test::ZipRunTest {
 protected:
  void SetUp() override {
    ZipRunTest::SetUp();
    base_ = root_.Path("Projects");
    comp_ = root_.Path("backup/Projects");
    stdfs::create_directories(base_);
    stdfs::create_directories(comp_);
    Folders(base_, comp_);
    set_.form.compressed_backup = 1;
  }

  // Writes a file of the base folder (newer) and of the comparison folder (older).
  void Changed(const std::string& relative, const std::string& new_content,
               const std::string& old_content) {
    Write(base_ / relative, new_content, kT + 600);
    Write(comp_ / relative, old_content, kT);
  }
  static void Write(const stdfs::path& path, const std::string& content, std::int64_t time) {
    stdfs::create_directories(path.parent_path());
    test::WriteBytes(path, content);
    const timespec times[2] = {{time, 0}, {time, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }

  stdfs::path base_;
  stdfs::path comp_;
};

TEST_F(ZipBackupTest, OverwrittenFilesGoIntoOneArchiveThatAppearsWhenTheRunEnds) {
  Changed("a.txt", "new a", "old a");
  Changed("sub/b.txt", "new b", "old b");
  const stdfs::path archive = comp_ / "Projects.zip";
  std::vector<bool> seen_during_run;
  // The run's end puts the archive in place before the file count is shown.
  front_end_.on_status = [&](std::string_view text) {
    if (!text.ends_with(" File(s)")) seen_during_run.push_back(stdfs::exists(archive));
  };
  ASSERT_EQ(Run(1), 0);
  EXPECT_TRUE(released_);
  EXPECT_FALSE(seen_during_run.empty());
  EXPECT_EQ(std::count(seen_during_run.begin(), seen_during_run.end(), true), 0);

  EXPECT_TRUE(ToolsAccept(archive));
  auto read = test::ReadWithPython(archive);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 2u);
  std::sort(read->begin(), read->end(),
            [](const test::PyEntry& x, const test::PyEntry& y) { return x.name < y.name; });
  EXPECT_EQ((*read)[0], (test::PyEntry{"a.txt", "old a", 0, test::DosLocalText(kT)}));
  EXPECT_EQ((*read)[1], (test::PyEntry{"b.txt", "old b", 0, test::DosLocalText(kT)}));
  EXPECT_EQ(test::ReadBytes(comp_ / "sub/b.txt"), "new b");  // the copy went ahead

  // The next run extends the same archive; an entry of the same name is there twice.
  Changed("a.txt", "newer a", "new a");
  ASSERT_EQ(Run(1), 0);
  EXPECT_EQ(Entries(archive).size(), 3u);
  EXPECT_TRUE(ToolsAccept(archive));
}

// What a run killed before its archive was in place leaves: the old c.txt kept (a link to it,
// then c.txt replaced by a rename, as a copy does) and a record whose file never came.
TEST_F(ZipBackupTest, VersionsKeptByAKilledRunAreSavedByTheNextRunAndLetGo) {
  Write(base_ / "c.txt", "new c", kT);
  Write(comp_ / "c.txt", "old c", kT);
  {
    const fs::UniqueFd root(::open(comp_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    KeepFolder keep;
    ASSERT_TRUE(keep.Open(root.Get(), true));
    KeptVersion version{{}, (comp_ / "Projects.zip").string(), "c.txt", kT};
    ASSERT_EQ(keep.Keep(root.Get(), "c.txt", version, false), 0);
    // Of a process long gone (no process has such a number).
    test::WriteBytes(comp_ / kKeepFolderName / "99999999-1-1.rec", "cut short");
  }
  Write(comp_ / "c.tmp", "new c", kT);
  stdfs::rename(comp_ / "c.tmp", comp_ / "c.txt");

  ASSERT_EQ(Run(1), 0);  // nothing to copy: the run only saves what was kept
  EXPECT_TRUE(released_);
  EXPECT_EQ(Entries(comp_ / "Projects.zip"),
            (std::vector<std::pair<std::string, std::string>>{{"c.txt", "old c"}}));
  EXPECT_EQ(test::CountOf(param_.log_text, kKeptVersionsAddedLog), 1) << param_.log_text;
  EXPECT_FALSE(stdfs::exists(comp_ / kKeepFolderName));
  EXPECT_EQ(test::ReadBytes(comp_ / "c.txt"), "new c");
  const CResultRow* row = Row("c.txt");
  ASSERT_NE(row, nullptr);  // the kept file is no row of its own
  EXPECT_EQ(set_.doc.rows.size(), 1u);
}

// A record is a file of the user's folder like any other: one naming an archive outside the
// run's places, or a user's file, has its version added to the run's own archive, and what it
// names is never written, created or set aside.
TEST_F(ZipBackupTest, KeptVersionsGoOnlyIntoTheRunsOwnArchive) {
  Write(base_ / "c.txt", "new c", kT + 600);
  Write(comp_ / "c.txt", "old c", kT);
  Write(comp_ / "notes.txt", "the user's notes", kT);
  Write(base_ / "notes.txt", "the user's notes", kT);
  const stdfs::path elsewhere = root_.Path("elsewhere/evil.zip");
  stdfs::create_directories(elsewhere.parent_path());
  {
    const fs::UniqueFd root(::open(comp_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    KeepFolder keep;
    ASSERT_TRUE(keep.Open(root.Get(), true));
    for (const stdfs::path& named : {elsewhere, comp_ / "notes.txt"}) {
      KeptVersion version{{}, named.string(), "c.txt", kT};
      ASSERT_EQ(keep.Keep(root.Get(), "c.txt", version, false), 0);
    }
  }
  ASSERT_EQ(Run(1), 0);
  EXPECT_FALSE(stdfs::exists(elsewhere));
  EXPECT_EQ(test::ReadBytes(comp_ / "notes.txt"), "the user's notes");
  EXPECT_EQ(test::Names(comp_),
            (std::vector<std::string>{"Projects.zip", "c.txt", "notes.txt"}));
  EXPECT_EQ(Entries(comp_ / "Projects.zip"),
            (std::vector<std::pair<std::string, std::string>>{
                {"c.txt", "old c"}, {"c.txt", "old c"}, {"c.txt", "old c"}}));
  EXPECT_EQ(test::CountOf(param_.log_text, kKeptForOtherArchiveLog), 2) << param_.log_text;
}

// A backup that cannot be added (a full disk; here the file size limit) does not stop the
// overwrite, but its old version stays kept, the run's archive step fails, and the next run
// saves it.
TEST_F(ZipBackupTest, AnOldVersionTheArchiveCouldNotTakeStaysKeptForTheNextRun) {
  std::string old_content(300000, '\0');
  unsigned state = 7;
  for (char& c : old_content) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  Changed("c.txt", "new c", old_content);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int result = Run(1);
    const bool reported = !released_ && test::CountOf(param_.log_text, kBackupNotSavedLog) == 1 &&
                          param_.log_text.find((comp_ / "c.txt").string()) != std::string::npos;
    ::_exit(result == 0 && reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(test::ReadBytes(comp_ / "c.txt"), "new c");
  EXPECT_FALSE(stdfs::exists(comp_ / "Projects.zip"));
  EXPECT_TRUE(stdfs::exists(comp_ / kKeepFolderName));

  ASSERT_EQ(Run(1), 0);
  EXPECT_TRUE(released_);
  EXPECT_EQ(Entries(comp_ / "Projects.zip"),
            (std::vector<std::pair<std::string, std::string>>{{"c.txt", old_content}}));
  EXPECT_FALSE(stdfs::exists(comp_ / kKeepFolderName));
}

// A deleted file is kept until the end like an overwritten one, and its folder still goes.
TEST_F(ZipBackupTest, DeleteRunKeepsNothingOnceTheArchiveIsInPlace) {
  set_.form.subfolder_operation = 1;
  Write(base_ / "a.txt", "a", kT);
  Write(comp_ / "a.txt", "a", kT);
  Write(comp_ / "sub/gone.txt", "gone", kT);
  ASSERT_EQ(Run(1, /*delete_run=*/true), 0) << param_.log_text;
  EXPECT_TRUE(released_);
  EXPECT_FALSE(stdfs::exists(comp_ / "sub"));
  EXPECT_FALSE(stdfs::exists(comp_ / kKeepFolderName));
  EXPECT_EQ(Entries(comp_ / "Projects.zip"),
            (std::vector<std::pair<std::string, std::string>>{{"gone.txt", "gone"}}));
}

TEST_F(ZipBackupTest, DateGroupMethodStoresUnderTheGroupAndLeavesItsEmptyFolder) {
  std::tm tm{};
  tm.tm_year = 122;
  tm.tm_mon = 11;
  tm.tm_mday = 1;
  tm.tm_hour = 10;
  tm.tm_isdst = -1;
  start_ = std::mktime(&tm);
  set_.doc.backup_method = 1;
  set_.form.log_settings = "30000";  // rule '3': YYYYMMDD
  Changed("sub/a.txt", "new", "old");
  ASSERT_EQ(Run(1), 0);
  EXPECT_EQ(Entries(comp_ / "Projects.zip"),
            (std::vector<std::pair<std::string, std::string>>{{"20221201/sub/a.txt", "old"}}));
  EXPECT_TRUE(stdfs::is_directory(comp_ / "20221201"));
  EXPECT_TRUE(stdfs::is_empty(comp_ / "20221201"));
}

TEST_F(ZipBackupTest, ArchiveFolderByLocationModeAndTheFixedName) {
  const stdfs::path fixed = root_.Path("fixed");
  stdfs::create_directories(fixed);
  struct Case {
    int location_mode;
    int name_mode;
    std::string fixed_name;
    stdfs::path expected;
  } cases[] = {
      {0, 0, "", comp_ / "Projects.zip"},
      {1, 0, "", base_ / "Projects.zip"},
      {2, 0, "", fixed / "Projects.zip"},
      {2, 1, "mine", fixed / "mine.zip"},
      {2, 1, "mine.ZIP", fixed / "mine.ZIP"},
      {2, 1, "../out", fixed / "Projects.zip"},  // not a file name: the stem instead
  };
  for (const Case& c : cases) {
    set_.doc.archive_location_mode = c.location_mode;
    set_.doc.fixed_archive_folder = fixed.string();
    set_.doc.archive_name_mode = c.name_mode;
    set_.doc.fixed_archive_name = c.fixed_name;
    Changed("a.txt", "new", "old");
    ASSERT_EQ(Run(1), 0);
    EXPECT_EQ(Entries(c.expected).size(), 1u) << c.expected;
    stdfs::remove(c.expected);
  }
}

TEST_F(ZipBackupTest, RootBaseFolderGivesKovaltBackupZipZip) {
  Write(comp_ / "a.txt", "old", kT);
  param_.folders = {{true, kKindLocal, "/*.*"}, {true, kKindLocal, comp_.string() + "/*.*"}};
  RunArchives archives;
  archives.Attach(param_);
  param_.backup->BackupToCompressFile("/*.*", 0, param_.folders[1].address, "a.txt", param_);
  ASSERT_TRUE(archives.Release(param_));
  EXPECT_EQ(Entries(comp_ / "kovaltBackup.zip.zip").size(), 1u);
}

TEST_F(ZipBackupTest, FtpFolderInvalidMethodAndTooFewKindsSaveNothing) {
  Write(comp_ / "a.txt", "old", kT);
  param_.folders = {{true, kKindLocal, base_.string()}, {true, kKindLocal, comp_.string()}};
  RunArchives archives;
  archives.Attach(param_);
  param_.compressed_backup = 1;
  param_.backup->BackupToCompressFile(base_.string(), 0, "ftp://server/dir/", "a.txt", param_);
  EXPECT_TRUE(param_.log_text.empty());  // silently: files on FTP sites are never saved
  param_.backup->BackupToCompressFile(base_.string(), 2, comp_.string(), "a.txt", param_);
  EXPECT_EQ(param_.log_text, "不正パラメータ vecFolderRes.size=2 compindex=2\r\n");
  ASSERT_TRUE(archives.Release(param_));
  EXPECT_EQ(test::Names(comp_), std::vector<std::string>{"a.txt"});

  // Method -1: one message, and backups stay off for the rest of the run.
  set_.doc.backup_method = -1;
  Changed("a.txt", "new a", "old a");
  Changed("b.txt", "new b", "old b");
  ASSERT_EQ(Run(1), 0);
  EXPECT_EQ(test::CountOf(param_.log_text, kInvalidBackupMethodMessage), 1);
  EXPECT_EQ(param_.compressed_backup, 0);
  EXPECT_FALSE(stdfs::exists(comp_ / "Projects.zip"));
  EXPECT_EQ(test::ReadBytes(comp_ / "b.txt"), "new b");
}

TEST_F(ZipBackupTest, LogFileJoinsTheRunsArchive) {
  set_.doc.create_log = 1;
  set_.form.log_settings = "30100";  // position 2: the log goes into the archive
  Changed("a.txt", "new", "old");
  ASSERT_EQ(Run(1), 0);
  const auto entries = Entries(comp_ / "Projects.zip");
  ASSERT_EQ(entries.size(), 2u) << param_.log_text;
  EXPECT_EQ(entries[0].first, "a.txt");
  EXPECT_EQ(entries[1].first, LogFileName('3', "", start_));
  EXPECT_EQ(entries[1].second, test::ReadBytes(param_.log_folder / entries[1].first));
}

TEST_F(ZipBackupTest, DateGroupLogIsAddedFromItsGroupFolder) {
  set_.doc.backup_method = 1;
  set_.doc.create_log = 1;
  set_.form.log_settings = "30100";
  Changed("a.txt", "new", "old");
  FillSyncParam(param_, set_, settings_, data_, start_);
  param_.execute = 1;
  param_.stop = &stop_;
  param_.idle = &idle_;
  RunArchives archives;
  archives.Attach(param_);
  // The run's end writes its log into the date group and hands it to the backup.
  ASSERT_EQ(CompareThread(param_), 0);
  const std::string group = DateGroupName('3', start_);
  ASSERT_TRUE(archives.Release(param_));
  // Into the run's archive, from the group folder of the log folder, with no second copy.
  const auto entries = Entries(comp_ / "Projects.zip");
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().first.substr(0, group.size() + 1), group + "/");
  EXPECT_EQ(entries.back().second, param_.log_text);
  EXPECT_TRUE(entries.back().second.starts_with("-------同期処理開始"));
  EXPECT_EQ(test::Names(param_.log_folder / group).size(), 1u);
}

TEST_F(ZipBackupTest, FileOfAComparisonArchiveIsStagedAndTheBackupAvoidsTheTarget) {
  // The target is named like the backup archive would be: the backup takes a numbered name.
  const stdfs::path target = root_.Path("backup/Projects.zip");
  test::WriteBytes(target, test::BuildZip({{.name = "a.txt", .data = "old a"},
                                           {.name = "b.txt", .data = "b"}}));
  Write(base_ / "a.txt", "new a", kT + 600);
  Folders(base_, target);
  ASSERT_EQ(Run(1), 0);
  EXPECT_TRUE(released_) << param_.log_text;
  const std::vector<std::pair<std::string, std::string>> backup = {{"a.txt", "old a"}};
  EXPECT_EQ(Entries(root_.Path("backup/Projects0.zip")), backup);
  auto now = Entries(target);
  std::sort(now.begin(), now.end());
  const std::vector<std::pair<std::string, std::string>> expected = {{"a.txt", "new a"},
                                                                     {"b.txt", "b"}};
  EXPECT_EQ(now, expected);
}

}  // namespace
}  // namespace kovalt
