// The run's own archives: the backup archive, its rotation files and the date-group folders
// stay out of every run's rows wherever the location setting puts them, and survive deletes;
// what the end-of-run archive step says reaches the log file.
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/archive/backup_names.h"
#include "core/archive/own_archives.h"
#include "core/log/log_file.h"
#include "core/log/log_settings.h"
#include "zip_run_fixture.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

void Write(const stdfs::path& path, const std::string& content, std::int64_t time) {
  stdfs::create_directories(path.parent_path());
  test::WriteBytes(path, content);
  const timespec times[2] = {{time, 0}, {time, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

class OwnArchivesTest : public test::ZipRunTest {
 protected:
  // The paths of the rows that name one of the run's own archives or a group folder.
  std::vector<std::string> OwnRows(const std::string& group) const {
    std::vector<std::string> found;
    for (const CResultRow& row : set_.doc.rows) {
      const std::string path = row.relative_path.String();
      if (path.find("Projects") != std::string::npos || path.find(group) != std::string::npos ||
          path.starts_with("/kept/")) {
        found.push_back(path);
      }
    }
    return found;
  }
};

TEST_F(OwnArchivesTest, ArchiveRotationFilesAndGroupFoldersAreInNoRowAndSurviveEveryRun) {
  const struct {
    int location;
    int method;
  } cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
  for (const auto& c : cases) {
    const std::string name = "l" + std::to_string(c.location) + "m" + std::to_string(c.method);
    SCOPED_TRACE(name);
    const stdfs::path base = root_.Path(name + "/Projects");
    const stdfs::path comp = root_.Path(name + "/comp");
    // Location 2 puts the archive in a folder inside the comparison folder.
    const stdfs::path archive_folder =
        c.location == 0 ? comp : c.location == 1 ? base : comp / "kept";
    Write(base / "a.txt", "new a", kT + 600);
    Write(base / "b.txt", "b", kT);
    Write(comp / "a.txt", "old a", kT);
    Write(comp / "gone.txt", "gone", kT);
    // Rotation files of earlier runs.
    Write(archive_folder / "Projects-sav0.zip", "saved", kT);
    Write(archive_folder / "Projects-new1.zip", "new", kT);
    Folders(base, comp);
    set_.form.compressed_backup = 1;
    set_.doc.archive_location_mode = c.location;
    set_.doc.fixed_archive_folder = (comp / "kept").string() + "/";
    set_.doc.backup_method = c.method;
    set_.form.log_settings = "30000";  // date groups "YYYYMMDD"
    const std::string group = DateGroupName('3', start_);

    set_.doc.rows.clear();
    ASSERT_EQ(Run(1), 0) << param_.log_text;
    ASSERT_TRUE(released_) << param_.log_text;
    const stdfs::path archive = archive_folder / "Projects.zip";
    ASSERT_TRUE(stdfs::exists(archive)) << param_.log_text;
    EXPECT_TRUE(OwnRows(group).empty());
    if (c.method == 1) {
      EXPECT_TRUE(stdfs::is_directory(comp / group));
    }

    const struct {
      const char* run;
      int execute;
      bool delete_run;
    } runs[] = {{"delete-check", 0, true}, {"delete", 1, true}, {"compare", 0, false}};
    for (const auto& run : runs) {
      SCOPED_TRACE(run.run);
      set_.doc.rows.clear();
      ASSERT_EQ(Run(run.execute, run.delete_run), 0) << param_.log_text;
      EXPECT_TRUE(OwnRows(group).empty()) << ::testing::PrintToString(OwnRows(group));
      EXPECT_EQ(test::CountOf(param_.log_text, kOwnArchivesLeftOutLog), 1) << param_.log_text;
      EXPECT_TRUE(stdfs::exists(archive));
      EXPECT_TRUE(stdfs::exists(archive_folder / "Projects-sav0.zip"));
      EXPECT_TRUE(stdfs::exists(archive_folder / "Projects-new1.zip"));
      if (c.method == 1) {
        EXPECT_TRUE(stdfs::is_directory(comp / group));
      }
    }
    EXPECT_FALSE(stdfs::exists(comp / "gone.txt"));  // the delete did delete
    EXPECT_TRUE(ToolsAccept(archive));
    // The compare finds nothing left to do: every file of the base is at the comparison.
    for (const CResultRow& row : set_.doc.rows) {
      EXPECT_EQ(row.action_code & kActionBit, 0u) << row.relative_path.String();
    }
  }
}

// With the LZH format the .lzh backup archive is the run's own, and so is a .zip one an
// earlier run wrote before the format was changed: neither is in a row or deleted.
TEST_F(OwnArchivesTest, LzhBackupArchiveAndAnEarlierZipOneAreInNoRowAndSurviveADelete) {
  for (const int location : {0, 1, 2}) {
    const std::string name = "l" + std::to_string(location);
    SCOPED_TRACE(name);
    const stdfs::path base = root_.Path(name + "/Projects");
    const stdfs::path comp = root_.Path(name + "/comp");
    const stdfs::path archive_folder =
        location == 0 ? comp : location == 1 ? base : comp / "kept";
    Write(base / "a.txt", "new a", kT + 600);
    Write(comp / "a.txt", "old a", kT);
    Write(comp / "gone.txt", "gone", kT);
    Write(archive_folder / "Projects.zip", "an earlier run's archive", kT);
    Folders(base, comp);
    set_.form.compressed_backup = 1;
    set_.doc.archive_format = 1;
    set_.doc.archive_location_mode = location;
    set_.doc.fixed_archive_folder = (comp / "kept").string() + "/";

    for (const bool delete_run : {false, true}) {
      set_.doc.rows.clear();
      ASSERT_EQ(Run(1, delete_run), 0) << param_.log_text;
      ASSERT_TRUE(released_) << param_.log_text;
      EXPECT_TRUE(OwnRows("Projects").empty()) << ::testing::PrintToString(OwnRows("Projects"));
      EXPECT_TRUE(stdfs::exists(archive_folder / "Projects.lzh"));
      EXPECT_EQ(test::ReadBytes(archive_folder / "Projects.zip"), "an earlier run's archive");
    }
    EXPECT_FALSE(stdfs::exists(comp / "gone.txt"));
  }
}

TEST_F(OwnArchivesTest, WhatTheArchiveStepSaysIsInTheLogFile) {
  const stdfs::path base = root_.Path("Projects");
  const stdfs::path comp = root_.Path("comp");
  Write(base / "a.txt", "new a", kT + 600);
  Write(comp / "a.txt", "old a", kT);
  // An archive behind a stub is copied whole, and an entry with a NUL in its name cannot be
  // carried over: the archive is completed with a note.
  test::WriteBytes(comp / "Projects.zip",
                   "stub" + test::BuildZip({{.name = std::string("x\0y", 3), .data = "1"},
                                            {.name = "kept.txt", .data = "2"}}));
  Folders(base, comp);
  set_.form.compressed_backup = 1;
  set_.doc.create_log = 1;
  set_.form.log_settings = "30000";
  ASSERT_EQ(Run(1), 0) << param_.log_text;
  const std::string note = "Backup archive note: ";
  ASSERT_EQ(test::CountOf(param_.log_text, note), 1) << param_.log_text;
  const std::string log_file =
      test::ReadBytes(param_.log_folder / LogFileName('3', "", start_));
  EXPECT_EQ(test::CountOf(log_file, note), 1) << log_file;
}

}  // namespace
}  // namespace kovalt
