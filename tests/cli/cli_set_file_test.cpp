/*
 * Drives the CLI's set-file commands: new writes a settings file for a base folder and two
 * comparison folders, and show reads it back as JSON or as text. The fixture keeps the set file in
 * files_, outside the base folder. Each test either checks the values stored in the file, or
 * damages or replaces the file and checks that every command refuses it with status 2, names it,
 * and leaves its bytes as they were.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli_process.h"
#include "json_reader.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

using test::CliResult;
using test::Json;
using test::RunCli;

// Reads the whole file as bytes; used to prove that a refused command left the set file untouched.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// are on disk before the next run. An empty string leaves an empty file.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class CliSetFileTest : public ::testing::Test {
 protected:
  // The base gets the folder x, so it is not empty when a set file points at it.
  CliSetFileTest() {
    base_.Dir("x");
    set_ = (files_.Root() / "job.kvt").string();
  }

  // Writes job.kvt over the base folder and comparison folders C1 and C2.
  CliResult New(std::vector<std::string> more) {
    std::vector<std::string> args = {"new",       set_,
                                     "--base",    base_.Root().string(),
                                     "--compare", (files_.Root() / "C1").string(),
                                     "--compare", (files_.Root() / "C2/").string()};
    args.insert(args.end(), more.begin(), more.end());
    return RunCli(args);
  }

  test::TempHome home_;
  test::TreeBuilder base_, files_;
  std::string set_;
};

TEST_F(CliSetFileTest, NewStoresEverySetOptionAndShowReadsThemBack) {
  // --unchecked b leaves the second comparison folder unchecked, and --backup-folder passes
  // through "arc/.." to check that the stored path is resolved.
  ASSERT_EQ(New({"--subfolders", "--subfolder-ops", "--no-duplicate-copy", "--attributes",
                 "--ext-only", ".txt,md", "--name-except", "tmp,~", "--folder-only", "src/",
                 "--method", "2", "--hash-limit", "off", "--log", "41111", "--log-name",
                 "run.txt", "--backup", "--backup-location", "2", "--backup-folder",
                 (files_.Root() / "arc/../archive").string(), "--backup-method", "1",
                 "--unchecked", "b"})
                .status,
            0);
  const CliResult shown = RunCli({"show", set_, "--json"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::optional<Json> json = test::JsonReader::Parse(shown.out);
  ASSERT_TRUE(json) << shown.out;
  const Json& s = *json;

  const Json& folders = s["folder_list"];
  ASSERT_EQ(folders.items.size(), 3u);
  EXPECT_EQ(folders.items[0]["address"].text, base_.Root().string());
  EXPECT_EQ(folders.items[2]["address"].text, (files_.Root() / "C2").string());  // no '/' kept
  EXPECT_TRUE(folders.items[1]["check"].boolean);
  EXPECT_FALSE(folders.items[2]["check"].boolean);
  EXPECT_EQ(s["folder_check_boxes"].Int(), 1);  // how the check mark is kept in the file

  // The leading dot of ".txt" is dropped when stored. The "only" lists read back as mode 1 and the
  // "except" list as mode 2.
  ASSERT_EQ(s["extensions_only_list"].items.size(), 2u);
  EXPECT_EQ(s["extensions_only_list"].items[0].text, "txt");
  EXPECT_EQ(s["extension_mode"].Int(), 1);
  EXPECT_EQ(s["file_names_except_list"].items[1].text, "~");
  EXPECT_EQ(s["file_name_mode"].Int(), 2);
  EXPECT_EQ(s["folder_names_only_list"].items[0].text, "src/");
  EXPECT_EQ(s["folder_name_mode"].Int(), 1);

  // Each switch passed to new reads back as 1, --no-duplicate-copy reads back as duplicate_copy 0,
  // and --backup-location 2 and --backup-method 1 are stored as given.
  const struct {
    const char* key;
    std::int64_t value;
  } numbers[] = {
      {"include_subfolders", 1},   {"subfolder_operation", 1}, {"duplicate_copy", 0},
      {"attribute_operation", 1},  {"compressed_backup", 1},   {"archive_location_mode", 2},
      {"backup_method", 1},        {"create_log", 1},
  };
  for (const auto& n : numbers) EXPECT_EQ(s[n.key].Int(), n.value) << n.key;
  EXPECT_EQ(s["fixed_archive_folder"].text, (files_.Root() / "archive").string());
  EXPECT_EQ(s["log_settings_string"].text, "41111");
  EXPECT_EQ(s["fixed_log_name"].text, "run.txt");
  const Json& block = s["per_set_comparison_block"];
  EXPECT_EQ(block["method"].Int(), 2);
  // --hash-limit off reads back as exception 0.
  EXPECT_EQ(block["exception"].Int(), 0);
  EXPECT_EQ(block["embedded"].Int(), 1);
  // No list is saved by new.
  EXPECT_TRUE(s["result_rows"].items.empty());

  // The text form prints the base as "基: " with its path on its own line, marks the unchecked
  // folder, and shows the extension list in its comma form.
  const CliResult text = RunCli({"show", set_});
  EXPECT_NE(text.out.find("基: " + base_.Root().string() + "\n"), std::string::npos);
  EXPECT_NE(text.out.find("(unchecked)"), std::string::npos);
  EXPECT_NE(text.out.find("拡張子: 指定のみ: txt,md"), std::string::npos);
}

// An existing file is kept, and new ends with status 2 naming --force; with --force the file is
// replaced by one that show can read.
TEST_F(CliSetFileTest, NewReplacesAnExistingFileOnlyWithForce) {
  WriteBytes(set_, "keep me");
  const CliResult refused = New({});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--force"), std::string::npos);
  EXPECT_EQ(ReadBytes(set_), "keep me");
  EXPECT_EQ(New({"--force"}).status, 0);
  EXPECT_EQ(RunCli({"show", set_}).status, 0);
}

// A good file is saved first so the damage cases can cut it: to its first nine bytes, or to one
// byte short of its end.
TEST_F(CliSetFileTest, DamagedSettingsFileIsNamedAndLeftAsItWas) {
  ASSERT_EQ(New({"--subfolders", "--ext-only", "txt"}).status, 0);
  const std::string good = ReadBytes(set_);
  const struct {
    const char* what;
    std::string bytes;
  } damages[] = {
      {"empty", ""},
      {"not a settings file", "[Settings]\nleft=10\n"},
      {"cut inside an item", good.substr(0, 9)},
      {"cut before its end marker", good.substr(0, good.size() - 1)},
  };
  for (const auto& damage : damages) {
    WriteBytes(set_, damage.bytes);
    // Each damaged file goes to a reading, a saving, a running and a list command. All must end
    // with status 2, name the set file on stderr and leave its bytes exactly as written, so
    // compare --save must not rewrite it.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"show", set_}, {"compare", set_, "--save"}, {"sync", set_, "--yes"},
             {"list-sync", set_, "--yes"}}) {
      const CliResult result = RunCli(args);
      EXPECT_EQ(result.status, 2) << damage.what << " " << args[0];
      EXPECT_NE(result.err.find(set_), std::string::npos) << damage.what << " " << result.err;
      EXPECT_EQ(ReadBytes(set_), damage.bytes) << damage.what << " " << args[0];
    }
  }
  // A path that does not exist is refused with status 2 and named on stderr.
  const CliResult missing = RunCli({"compare", set_ + ".absent"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find(set_ + ".absent"), std::string::npos);
}

// show must refuse a FIFO and a directory with status 2. Opening a FIFO for reading blocks until a
// writer appears, so a CLI that opened it would hang this test instead of failing it.
TEST_F(CliSetFileTest, FolderOrFifoGivenAsTheSettingsFileIsRefusedAtOnce) {
  const std::string fifo = (files_.Root() / "pipe.kvt").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, files_.Root().string()}) {
    const CliResult result = RunCli({"show", path});
    EXPECT_EQ(result.status, 2) << path;
    EXPECT_NE(result.err.find(path), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace kovalt
