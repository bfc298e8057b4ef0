/*
 * Tests OpenPath, which in these cases sorts a path by its extension, in any letter case. An
 * archive (.zip, .lzh, .cab) becomes a new set whose only folder is the archive, a batch file
 * (.kvs) goes to the context's open_batch hook, and a settings file (.kvt) is read into a set.
 * Each call reports an OpenOutcome, and a failure carries an error text naming the path.
 */
#include "core/syncset/open_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/syncset/settings_writer.h"

namespace kovalt {
namespace {

class OpenPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kovalt_open_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    context_.archive_format = 1;
    // The hook only records the paths, so a test can check that a batch file was handed over and
    // that other kinds never reach it.
    context_.open_batch = [this](const std::filesystem::path& p) { batch_paths_.push_back(p); };
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  OpenPathContext context_;
  std::vector<std::filesystem::path> batch_paths_;
};

TEST_F(OpenPathTest, ArchiveBecomesTheOnlyFolderOfANewSet) {
  for (const char* name : {"x.zip", "Y.LZH", "z.Cab"}) {
    const std::filesystem::path path = dir_ / name;
    const OpenPathResult result = OpenPath(path, context_);
    ASSERT_EQ(result.outcome, OpenOutcome::kNewFromArchive) << name;
    ASSERT_TRUE(result.set.has_value());
    // The archive files are never created: only the path is used, and the new set takes
    // archive_format from the context.
    EXPECT_EQ(result.set->doc.folders, (std::vector<CChkString>{{true, 0, path.string()}}));
    EXPECT_EQ(result.set->doc.archive_format, 1);
    EXPECT_EQ(result.title, name);
  }
  EXPECT_TRUE(batch_paths_.empty());
}

TEST_F(OpenPathTest, BatchFileGoesToTheHookOnly) {
  const OpenPathResult result = OpenPath(dir_ / "night.KVS", context_);
  EXPECT_EQ(result.outcome, OpenOutcome::kHandedToBatch);
  EXPECT_FALSE(result.set.has_value());
  EXPECT_EQ(batch_paths_, std::vector<std::filesystem::path>{dir_ / "night.KVS"});

  // With no hook set, a batch file cannot be handled, so the outcome is kFailed even though the
  // name matches.
  context_.open_batch = nullptr;
  EXPECT_EQ(OpenPath(dir_ / "night.kvs", context_).outcome, OpenOutcome::kFailed);
}

TEST_F(OpenPathTest, SettingsFileIsReadAndPulledIntoTheForm) {
  SyncSet set(1);
  set.doc.folders = {{true, 0, "/a/"}, {true, 0, "/b/"}};
  // These form values and the saved row are written to the file first, so the checks below show
  // what OpenPath reads back.
  set.form.duplicate_copy = 0;
  set.form.list_edited = 1;
  set.doc.rows.emplace_back().relative_path = "x";
  SettingsWriteOptions options;
  options.save_list = true;
  std::error_code ec;
  const std::filesystem::path path = dir_ / "set.kvt";
  ASSERT_TRUE(SaveSettingsFile(path, set, options, ec));

  const OpenPathResult result = OpenPath(path, context_);
  ASSERT_EQ(result.outcome, OpenOutcome::kLoaded) << result.error;
  EXPECT_EQ(result.title, "set.kvt");
  // The row saved with save_list is reported through show_saved_rows, while the set's
  // saved_list_loaded stays false.
  EXPECT_TRUE(result.show_saved_rows);
  EXPECT_FALSE(result.set->doc.saved_list_loaded);
  EXPECT_EQ(result.set->form.duplicate_copy, 0);
  EXPECT_EQ(result.set->doc.folders.size(), 2u);
}

TEST_F(OpenPathTest, UnreadableFileFailsWithItsPath) {
  const std::filesystem::path path = dir_ / "broken.kvt";
  // A four-byte file that does not read as settings must fail, and so must a path that does not
  // exist.
  std::ofstream(path, std::ios::binary) << std::string("\x05\0\0\0", 4);
  const OpenPathResult result = OpenPath(path, context_);
  EXPECT_EQ(result.outcome, OpenOutcome::kFailed);
  EXPECT_FALSE(result.set.has_value());
  EXPECT_NE(result.error.find(path.string()), std::string::npos) << result.error;
  EXPECT_EQ(OpenPath(dir_ / "missing.kvt", context_).outcome, OpenOutcome::kFailed);
}

}  // namespace
}  // namespace kovalt
