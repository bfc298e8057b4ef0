/*
 * Runs the kovalt command line as a separate process over small folder trees built for each test,
 * then checks its output, exit status and the files left on disk. CliRunTest passes base_ as
 * --base and comp_ as --compare, while files_ holds things outside both folders, such as set
 * files, CSV output and archives named directly. Run and RunJson assemble the command line,
 * RunJson parses standard output as JSON, and Row looks a path up in the parsed "rows". The
 * statuses checked here are 0 for a clean run, 1 when a row was skipped or the archive step left a
 * note, 2 for a command line the CLI rejects, and 3 when a run stops before it changes anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/display_width.h"
#include "cli_process.h"
#include "core/archive/zip_test_support.h"
#include "json_reader.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

using test::CliResult;
using test::Json;
using test::RunCli;
namespace stdfs = std::filesystem;

// Every file gets this shared time unless a test offsets it; kT - 3600 makes a comparison copy one
// hour older than the base copy.
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

// Splits text on '\n' and keeps each line without its newline; text after the last newline is
// dropped and empty lines are kept, so "a\n\nb" gives {"a", ""}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // end is assigned inside the condition, and start moves one past each newline found.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// A base folder and one comparison folder; commands run over them with the folder options.
class CliRunTest : public ::testing::Test {
 protected:
  // Every run gets --subfolders, so subfolder contents are listed; the test's own options go after
  // the folder options.
  std::vector<std::string> Folders(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--base", base_.Root().string(), "--compare",
                                     comp_.Root().string(), "--subfolders"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // The command comes first, then the folder options, then the test's options.
  CliResult Run(const std::string& command, std::vector<std::string> more = {}) {
    std::vector<std::string> args{command};
    for (std::string& arg : Folders(std::move(more))) args.push_back(std::move(arg));
    return RunCli(args);
  }
  // Adds --json and expects status 0 and parseable output; on either failure the test is marked
  // failed but still gets a default Json back instead of stopping.
  Json RunJson(const std::string& command, std::vector<std::string> more = {}) {
    more.push_back("--json");
    const CliResult result = Run(command, more);
    EXPECT_EQ(result.status, 0) << result.err;
    std::optional<Json> json = test::JsonReader::Parse(result.out);
    EXPECT_TRUE(json) << result.out;
    return json.value_or(Json{});
  }
  // Linear search of list["rows"] for the first row whose "path" equals path. The pointer points
  // into list, so list must outlive it; nullptr means there is no such row.
  static const Json* Row(const Json& list, const std::string& path) {
    for (const Json& row : list["rows"].items) {
      if (row["path"].text == path) return &row;
    }
    return nullptr;
  }

  test::TempHome home_;
  // files_ is a third tree for paths outside both folders: set files, CSV output and archives
  // given directly on the command line.
  test::TreeBuilder base_, comp_, files_;
};

// Four base files, one of them also in comp_ an hour older, so the output is a header, four rows,
// the file count and a closing line: seven lines in all. The full-width name checks that columns
// are padded by display width, not by bytes.
TEST_F(CliRunTest, CompareTableHasTheListColumnsAlignedAndTheStatusTexts) {
  base_.File("a.txt", kT).File("報告書.txt", kT).File("tab\tname.txt", kT).File("sub/b.txt", kT);
  comp_.File("a.txt", kT - 3600);
  const CliResult result = Run("compare");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 7u) << result.out;
  EXPECT_NE(lines[0].find("ファイル名"), std::string::npos);
  EXPECT_EQ(lines[5], "4 File(s)");
  EXPECT_EQ(lines[6], "Process end");
  EXPECT_NE(result.out.find("tab?name.txt"), std::string::npos);  // a control shown as '?'
  // The time columns start in the same terminal column on every line, wide names or not.
  const std::size_t column = cli::DisplayWidth(lines[0].substr(0, lines[0].find("基準")));
  const std::size_t comp_column = cli::DisplayWidth(lines[0].substr(0, lines[0].find("比較ﾀ")));
  for (std::size_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(cli::DisplayWidth(lines[i].substr(0, lines[i].find("基-"))), column) << lines[i];
    EXPECT_EQ(cli::DisplayWidth(lines[i].substr(0, lines[i].find("A-"))), comp_column)
        << lines[i];
  }
  EXPECT_NE(result.out.find("更新対象です。"), std::string::npos);
  EXPECT_NE(result.out.find("A-"), std::string::npos);
  EXPECT_NE(result.out.find("上書きコピーします。"), std::string::npos);

  // --sizes adds size columns. The header must hold "サイズ" at two different places, since find and
  // rfind agree when it appears once or not at all.
  const CliResult sizes = Run("compare", {"--sizes"});
  const std::string header = Lines(sizes.out).at(0);
  EXPECT_NE(header.find("サイズ"), header.rfind("サイズ"));  // two size columns
}

// The JSON must have exactly the keys folders, list_kind and rows, in that order. compare gives
// list kind 1, and the comparison folder is named "A".
TEST_F(CliRunTest, JsonIsOneObjectWithTheListShape) {
  const std::string odd_name = "we\"ird\tname 日本.txt";
  // The odd name carries a quote and a tab that the JSON must escape, and "\xff" is a byte that is
  // not valid UTF-8.
  base_.File("a.txt", kT, "12345").File(odd_name, kT, "x").File("bad\xff.txt", kT);
  comp_.File("a.txt", kT - 3600, "12");
  const Json list = RunJson("compare");
  EXPECT_EQ(list.Keys(), (std::vector<std::string>{"folders", "list_kind", "rows"}));
  EXPECT_EQ(list["list_kind"].Int(), 1);
  ASSERT_EQ(list["folders"].items.size(), 2u);
  EXPECT_EQ(list["folders"].items[0]["address"].text, base_.Root().string());
  EXPECT_EQ(list["folders"].items[1]["folder"].text, "A");
  ASSERT_EQ(list["rows"].items.size(), 3u);
  // A name that is not UTF-8 still gives valid JSON.
  EXPECT_NE(Row(list, "bad\xEF\xBF\xBD.txt"), nullptr);

  // a.txt is newer in the base (kT against kT - 3600), so its row has code 1. The sizes come from
  // the contents: "12345" gives 5 and "12" gives 2. The row's keys are checked in order.
  const Json* update = Row(list, "a.txt");
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(update->Keys(),
            (std::vector<std::string>{"path", "folder", "is_folder", "result", "action", "code",
                                      "base_time", "comp_time", "base_time_text",
                                      "comp_time_text", "base_size", "comp_size"}));
  EXPECT_EQ((*update)["folder"].text, "A");
  EXPECT_FALSE((*update)["is_folder"].boolean);
  EXPECT_EQ((*update)["code"].Int(), 1);
  EXPECT_EQ((*update)["result"].text, "更新対象です。");
  EXPECT_EQ((*update)["base_time"].Int(), kT);
  EXPECT_EQ((*update)["comp_time"].Int(), kT - 3600);
  EXPECT_EQ((*update)["base_size"].Int(), 5);
  EXPECT_EQ((*update)["comp_size"].Int(), 2);
  // Only the length of the time text is checked: fourteen characters.
  EXPECT_EQ((*update)["base_time_text"].text.size(), 14u);

  // The odd name exists only in the base, so its row has code 5 and a JSON null for comp_time.
  const Json* missing = Row(list, odd_name);  // escapes read back to the same name
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ((*missing)["code"].Int(), 5);
  EXPECT_EQ((*missing)["comp_time"].type, Json::Type::kNull);
}

// Without --yes, and with no terminal to prompt on, sync and delete both end with status 3, name
// --yes on stderr and print nothing on stdout. sub/b.txt still missing shows that the refused sync
// wrote nothing.
TEST_F(CliRunTest, ChangingRunWithoutTerminalIsRefusedUnlessYes) {
  base_.File("a.txt", kT, "new").File("sub/b.txt", kT, "b");
  comp_.File("a.txt", kT - 60, "old");
  for (const char* command : {"sync", "delete"}) {
    const CliResult refused = Run(command);
    EXPECT_EQ(refused.status, 3) << command;
    EXPECT_NE(refused.err.find("--yes"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty());
  }
  EXPECT_FALSE(stdfs::exists(comp_.Path("sub/b.txt")));

  // --subfolder-ops lets the sync create sub in comp_, so sub/b.txt can be copied.
  const CliResult synced = Run("sync", {"--yes", "--subfolder-ops"});
  EXPECT_EQ(synced.status, 0) << synced.err;
  EXPECT_NE(synced.out.find("コピー完了。"), std::string::npos);
  EXPECT_TRUE(stdfs::exists(comp_.Path("sub/b.txt")));
  // Afterwards a compare finds nothing left to do.
  const Json listed = RunJson("compare");  // kept alive: the loop reads into it
  // Every row, sub/b.txt included, now reports code 2.
  for (const Json& row : listed["rows"].items) {
    EXPECT_EQ(row["code"].Int(), 2) << row["path"].text;
  }
}

TEST_F(CliRunTest, SkippedRowsGiveStatus1) {
  // Without subfolder operation a missing subfolder is not made: the copy is skipped.
  base_.File("a.txt", kT).File("sub/b.txt", kT);
  // sub/b.txt is skipped, and that alone gives status 1 even though a.txt is copied.
  const CliResult result = Run("sync", {"--yes"});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.out.find("スキップされました。"), std::string::npos);
  EXPECT_TRUE(stdfs::exists(comp_.Path("a.txt")));
}

TEST_F(CliRunTest, DeleteCheckListsAndDeleteRemovesWhatTheBaseLacks) {
  base_.File("keep.txt", kT);
  comp_.File("keep.txt", kT - 60).File("old.txt", kT).File("gone/deep/x.txt", kT);
  const Json check = RunJson("delete-check");
  EXPECT_EQ(check["list_kind"].Int(), 2);
  ASSERT_NE(Row(check, "old.txt"), nullptr);
  EXPECT_EQ((*Row(check, "old.txt"))["action"].text, "削除します。");
  EXPECT_EQ(Row(check, "keep.txt"), nullptr);
  EXPECT_TRUE(stdfs::exists(comp_.Path("old.txt")));

  // With --subfolder-ops the delete removes the folder gone together with its nested deep/x.txt.
  // keep.txt, which is present in the base, stays.
  const Json deleted = RunJson("delete", {"--yes", "--subfolder-ops"});
  EXPECT_EQ((*Row(deleted, "old.txt"))["action"].text, "削除完了。");
  EXPECT_FALSE(stdfs::exists(comp_.Path("old.txt")));
  EXPECT_FALSE(stdfs::exists(comp_.Path("gone")));
  EXPECT_TRUE(stdfs::exists(comp_.Path("keep.txt")));
}

// Content comparison in a real run: the connected folders' addresses are search addresses,
// and the files are read from the folders they name.
TEST_F(CliRunTest, ContentMethodReadsTheFilesOfBothFolders) {
  const std::string big(300 * 1024, 'x');  // past every size exception
  base_.File("same.bin", kT, big).File("sub/other.bin", kT, big);
  // sub/other.bin has the same size in both folders, because big.substr(1) drops one 'x' and "y"
  // adds one byte back, but its content differs, so only the content check can tell the two apart.
  comp_.File("same.bin", kT, big).File("sub/other.bin", kT, big.substr(1) + "y");
  // With --method 3 the results report SIZE and SHA256CS checks: equal content gives a match, and
  // the differing file becomes an update target.
  const Json listed = RunJson("compare", {"--method", "3", "--hash-limit", "off"});
  EXPECT_EQ((*Row(listed, "same.bin"))["result"].text, "SHA256CSが一致しました。");
  // Here the subfolder row's path is written with a leading '/', unlike the top-level "same.bin".
  EXPECT_EQ((*Row(listed, "/sub/other.bin"))["result"].text,
            "更新対象です。SIZEが一致しました。SHA256CSが異なりました。");
}

// a.txt is newer in the base, so the sync overwrites "old" with "new" and copies sub/b.txt, then
// the delete half removes old.txt and the whole gone folder, which the base lacks.
TEST_F(CliRunTest, SyncWithDeleteCopiesThenRemovesWhatTheBaseLacks) {
  base_.File("a.txt", kT + 60, "new").File("sub/b.txt", kT, "b");
  comp_.File("a.txt", kT, "old").File("old.txt", kT).File("gone/deep/x.txt", kT);
  const Json both = RunJson("sync", {"--delete", "--yes", "--subfolder-ops"});
  EXPECT_EQ((*Row(both, "a.txt"))["action"].text, "コピー完了。");
  EXPECT_EQ((*Row(both, "old.txt"))["action"].text, "削除完了。");
  // Reads the copied file whole, so the content is checked and not just the action text.
  std::ifstream copied(comp_.Path("a.txt"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "new");
  EXPECT_TRUE(stdfs::exists(comp_.Path("sub/b.txt")));
  EXPECT_FALSE(stdfs::exists(comp_.Path("old.txt")));
  EXPECT_FALSE(stdfs::exists(comp_.Path("gone")));

  // The empty-base guard holds for the delete half too, after a synchronise with nothing to do.
  stdfs::remove_all(base_.Root());
  stdfs::create_directory(base_.Root());
  comp_.File("backup.txt", kT);
  // With the base emptied there is nothing to copy, but the delete half would take every
  // comparison file, backup.txt included. The run must stop with status 3 and keep them.
  const CliResult guarded = Run("sync", {"--delete", "--yes"});
  EXPECT_EQ(guarded.status, 3) << guarded.err;
  EXPECT_NE(guarded.err.find("the synchronise went through"), std::string::npos) << guarded.err;
  EXPECT_TRUE(stdfs::exists(comp_.Path("backup.txt")));
  // --delete given to compare is rejected as a command-line error, status 2.
  EXPECT_EQ(Run("compare", {"--delete"}).status, 2);  // a synchronise's option only
}

TEST_F(CliRunTest, RunsThatCannotGoOnEndWithStatus3AndChangeNothing) {
  comp_.File("backup.txt", kT);
  // An empty base would make every backup a delete target.
  const CliResult guarded = Run("delete", {"--yes"});
  EXPECT_EQ(guarded.status, 3);
  EXPECT_TRUE(stdfs::exists(comp_.Path("backup.txt")));

  // A base path that does not exist stops even a compare, which only reads, with status 3.
  const CliResult absent =
      RunCli({"compare", "--base", "/mnt/kovalt-absent-drive/data", "--compare",
              comp_.Root().string()});
  EXPECT_EQ(absent.status, 3);
  EXPECT_NE(absent.err.find("パスが見つかりません"), std::string::npos) << absent.err;
}

// --backup-location 2 without --backup-folder leaves the fixed archive folder unset. Both sync and
// delete end with status 3 before touching any file, as a.txt still holding "old" and
// only-here.txt still existing show.
TEST_F(CliRunTest, BackupIntoAFixedFolderLeftEmptyIsRefusedBeforeAnythingIsWritten) {
  base_.File("a.txt", kT + 60, "new");
  comp_.File("a.txt", kT, "old").File("only-here.txt", kT, "kept");
  const std::vector<std::string> backup = {"--yes", "--backup", "--backup-location", "2"};
  for (const char* command : {"sync", "delete"}) {
    const CliResult refused = Run(command, backup);
    EXPECT_EQ(refused.status, 3) << command;
    EXPECT_NE(refused.err.find("保存先フォルダ（固定）が指定されていません"), std::string::npos)
        << refused.err;
  }
  std::ifstream in(comp_.Path("a.txt"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_TRUE(stdfs::exists(comp_.Path("only-here.txt")));
  // A checking run writes no archive: nothing to refuse.
  EXPECT_EQ(Run("compare", backup).status, 0);
}

// With --backup, exactly one .zip must exist anywhere under comp_ after the sync, and a.txt must
// hold the base's "new".
TEST_F(CliRunTest, BackupPutsTheOverwrittenFileInAnArchiveBeforeTheCopy) {
  base_.File("a.txt", kT + 60, "new");
  comp_.File("a.txt", kT, "old");
  const CliResult result = Run("sync", {"--yes", "--backup"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<stdfs::path> archives;
  // The search is recursive, so an archive left in a subfolder counts too.
  for (const auto& entry : stdfs::recursive_directory_iterator(comp_.Root())) {
    if (entry.path().extension() == ".zip") archives.push_back(entry.path());
  }
  ASSERT_EQ(archives.size(), 1u);  // released in place when the run ended
  std::ifstream in(comp_.Path("a.txt"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
}

// Each case puts unreadable bytes where the run must read a ZIP: at the backup archive's spot in
// comp_, as a truncated archive given as the comparison, and as a base archive whose bytes are not
// a readable ZIP. Every run must stop with status 3, name that path, and leave both the bad file
// and comp_'s a.txt unchanged.
TEST_F(CliRunTest, ArchiveThatCannotBeReadStopsTheRunWithStatus3AndStaysAsItWas) {
  base_.File("a.txt", kT + 60, "new");
  comp_.File("a.txt", kT, "old");
  // whole is a valid ZIP with one entry; the second case drops its last ten bytes.
  const std::string whole = test::BuildZip({{.name = "a.txt", .data = "zipped"}});
  const struct {
    const char* name;
    stdfs::path archive;  // the file in the way
    std::string bytes;
    std::vector<std::string> args;
  } cases[] = {
      {"not a ZIP where the backup archive goes",
       comp_.Root() / (base_.Root().filename().string() + ".zip"),
       "a text file",
       {"sync", "--base", base_.Root().string(), "--compare", comp_.Root().string(), "--yes",
        "--backup"}},
      {"a truncated ZIP target",
       files_.Path("target.zip"),
       whole.substr(0, whole.size() - 10),
       {"sync", "--base", base_.Root().string(), "--compare", files_.Path("target.zip").string(),
        "--yes"}},
      {"a base archive that cannot be read",
       files_.Path("base.zip"),
       "PK\x03\x04 not really",
       {"delete", "--base", files_.Path("base.zip").string(), "--compare", comp_.Root().string(),
        "--yes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteBytes(c.archive, c.bytes);
    const CliResult result = RunCli(c.args);
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find(c.archive.string() + "はZIP書庫として読み取れないため"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(test::ReadBytes(c.archive), c.bytes);
    EXPECT_EQ(test::ReadBytes(comp_.Path("a.txt")), "old");
    // Each case removes its file, so the next case and the count below see only what the runs
    // wrote; comp_ must end with a.txt alone.
    stdfs::remove(c.archive);
  }
  // Nothing was written beside it either.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(comp_.Root()), stdfs::directory_iterator()),
            1);

  // A folder where the backup archive goes could never be replaced by it: refused as well,
  // before any file is overwritten.
  const stdfs::path folder = comp_.Root() / (base_.Root().filename().string() + ".zip");
  // A directory at the archive path gets the same unreadable-archive message as a bad file, and
  // a.txt stays "old".
  stdfs::create_directory(folder);
  const CliResult result = RunCli({"sync", "--base", base_.Root().string(), "--compare",
                                   comp_.Root().string(), "--yes", "--backup"});
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find(folder.string() + "はZIP書庫として読み取れないため"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(test::ReadBytes(comp_.Path("a.txt")), "old");
}

// A comparison archive that is a symbolic link is read through it, but a run that would write
// stops before anything is written: the rewritten archive would have replaced the link.
TEST_F(CliRunTest, ComparisonArchiveThatIsALinkIsReadButNeverWrittenInItsPlace) {
  // The base holds a.txt only, and the comparison is a link to a ZIP holding a.txt with the
  // content "zipped".
  base_.File("a.txt", kT, "a");
  const std::string archive = test::BuildZip({{.name = "a.txt", .data = "zipped"}});
  test::WriteBytes(files_.Path("real.zip"), archive);
  const stdfs::path link = files_.Path("link.zip");
  stdfs::create_symlink(files_.Path("real.zip"), link);
  const std::vector<std::string> folders = {"--base", base_.Root().string(), "--compare",
                                            link.string()};
  // Inserts the folder options right after the command, at index 1, so args[0] stays the command.
  const auto with = [&](std::vector<std::string> args) {
    args.insert(args.begin() + 1, folders.begin(), folders.end());
    return args;
  };

  // A compare only reads, so it goes through the link and ends with status 0.
  const CliResult compare = RunCli(with({"compare", "--json"}));
  EXPECT_EQ(compare.status, 0) << compare.err;
  const std::optional<Json> list = test::JsonReader::Parse(compare.out);
  ASSERT_TRUE(list) << compare.out;
  const Json* row = Row(*list, "a.txt");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ((*row)["comp_size"].Int(), 6);  // the linked archive's entry

  for (const char* command : {"sync", "delete"}) {
    SCOPED_TRACE(command);
    const CliResult result = RunCli(with({command, "--yes"}));
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find(link.string() + "はシンボリックリンクのため"), std::string::npos)
        << result.err;
    // After both refused runs, link must still be a symbolic link, real.zip must be
    // byte-identical, and files_ must hold only real.zip and link.zip, so no replacement or
    // temporary file was left beside them.
    EXPECT_TRUE(stdfs::is_symlink(link));
    EXPECT_EQ(test::ReadBytes(files_.Path("real.zip")), archive);
    EXPECT_EQ(std::distance(stdfs::directory_iterator(files_.Root()), stdfs::directory_iterator()),
              2);
  }
}

TEST_F(CliRunTest, WhatTheArchiveStepSaysGoesToStderrWithStatus1) {
  base_.File("a.txt", kT + 60, "new");
  comp_.File("a.txt", kT, "old");
  // The backup archive (behind a stub, so copied whole) holds an entry that cannot be
  // carried over: the step notes it.
  test::WriteBytes(comp_.Root() / (base_.Root().filename().string() + ".zip"),
                   "stub" + test::BuildZip({{.name = std::string("x\0y", 3), .data = "1"}}));
  // The sync still copies a.txt, but it ends with status 1 and a stderr line prefixed with the
  // program name.
  const CliResult result = Run("sync", {"--yes", "--backup"});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("kovalt-cli: Backup archive note: "), std::string::npos) << result.err;
  EXPECT_EQ(test::ReadBytes(comp_.Path("a.txt")), "new");
}

// The set file made by new holds no list, so list-compare refuses with status 2. compare --save
// then stores both rows, a.txt and b.txt, which show reports with list kind 1 and list_edited_flag
// 1, and list-sync copies b.txt from that saved list.
TEST_F(CliRunTest, SavedListIsKeptForTheListCommands) {
  base_.File("a.txt", kT).File("b.txt", kT);
  comp_.File("a.txt", kT);
  const std::string set = (files_.Root() / "job.kvt").string();
  ASSERT_EQ(RunCli({"new", set, "--base", base_.Root().string(), "--compare",
                    comp_.Root().string()})
                .status,
            0);
  const CliResult without_list = RunCli({"list-compare", set});
  EXPECT_EQ(without_list.status, 2);
  EXPECT_NE(without_list.err.find("no saved list"), std::string::npos);

  ASSERT_EQ(RunCli({"compare", set, "--save"}).status, 0);
  const CliResult shown = RunCli({"show", set, "--json"});
  const std::optional<Json> json = test::JsonReader::Parse(shown.out);
  ASSERT_TRUE(json) << shown.out;
  EXPECT_EQ((*json)["result_rows"].items.size(), 2u);
  EXPECT_EQ((*json)["list_kind"].Int(), 1);
  EXPECT_EQ((*json)["list_edited_flag"].Int(), 1);

  const CliResult list_sync = RunCli({"list-sync", set, "--yes"});
  EXPECT_EQ(list_sync.status, 0) << list_sync.err;
  EXPECT_TRUE(stdfs::exists(comp_.Path("b.txt")));
}

// A regular expression with a count keeps its comma; a list option given again adds to the
// list; plain entries still go in the comma form.
TEST_F(CliRunTest, ListOptionsTakeRegexesWholeAndAddUpWhenRepeated) {
  // Five base names and an empty comp_, so only the names that the options let through are listed.
  for (const char* name : {"ab.txt", "aab.txt", "aaab.txt", "report.txt", "x.md"}) {
    base_.File(name, kT);
  }
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> listed;
  };
  // Traces: "^a{2,3}b" is taken whole, comma included, and matches aab.txt and aaab.txt but not
  // ab.txt; a second --name-only adds "rep"; in the comma form, "rep,ab" lists report.txt and
  // ab.txt but not aab.txt or aaab.txt; md plus ".txt,zip" accept both extensions, and
  // --name-except a then drops the three names that start with a.
  const Case cases[] = {
      {{"--name-only", "^a{2,3}b"}, {"aaab.txt", "aab.txt"}},
      {{"--name-only", "^a{2,3}b", "--name-only", "rep"}, {"aaab.txt", "aab.txt", "report.txt"}},
      {{"--name-only=rep,ab"}, {"ab.txt", "report.txt"}},
      {{"--ext-only", "md", "--ext-only", ".txt,zip", "--name-except", "a"},
       {"report.txt", "x.md"}},
  };
  for (const Case& c : cases) {
    const Json list = RunJson("compare", c.options);
    std::vector<std::string> listed;
    for (const Json& row : list["rows"].items) listed.push_back(row["path"].text);
    // Rows are sorted before comparing, so row order does not matter; the message prints the first
    // and last option to name the case.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, c.listed) << c.options[0] << " " << c.options.back();
  }
}

// csv writes to the given path and prints nothing. The file carries the comparison folder line "A
// : " with its path, and rows start after a CRLF.
TEST_F(CliRunTest, CsvWritesTheListToTheFile) {
  base_.File("a.txt", kT).File("b.txt", kT);
  comp_.File("a.txt", kT);
  const std::string out = (files_.Root() / "list.csv").string();
  const CliResult result = Run("csv", {out});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.empty());
  std::ifstream in(out, std::ios::binary);
  const std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(csv.find("A : " + comp_.Root().string()), std::string::npos);
  EXPECT_NE(csv.find("\r\nb.txt,"), std::string::npos);
}

// A name that is no UTF-8 (FF FE 80 E9) makes a UTF-8 file with a BOM that Python reads
// strictly, and the escaped form gives every name back, one that looks escaped included.
TEST_F(CliRunTest, CsvOfANameThatIsNotUtf8DecodesAndGivesTheNameBack) {
  const std::string foreign = "\xFF\xFE\x80\xE9";
  const std::string look_alike = "\xEF\xBF\xBD" "FF.txt";  // U+FFFD, "FF.txt"
  base_.File(foreign, kT).File(look_alike, kT).File("表.txt", kT);
  const std::string out = (files_.Root() / "list.csv").string();
  const CliResult result = Run("csv", {out});
  ASSERT_EQ(result.status, 0) << result.err;
  std::ifstream in(out, std::ios::binary);
  const std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The file must start with the UTF-8 byte order mark.
  EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF"));

  // The script reads the file as strict UTF-8 after the BOM and parses it as CSV. back() undoes
  // the name escape: U+FFFD followed by another U+FFFD stands for one literal U+FFFD, and U+FFFD
  // followed by two hex digits stands for one raw byte. So the look-alike, expected as two U+FFFD
  // and then "FF.txt", comes back as its own bytes, while U+FFFD "FF" comes back as the single
  // byte 0xFF. Rows after the "ファイル名" header are printed as hex.
  static constexpr char kScript[] =
      "import csv, io, sys\n"
      "text = open(sys.argv[1], encoding='utf-8-sig', errors='strict', newline='').read()\n"
      "rows = list(csv.reader(io.StringIO(text)))\n"
      "def back(s):\n"
      "    out, i = bytearray(), 0\n"
      "    while i < len(s):\n"
      "        if s[i] != '\\ufffd':\n"
      "            out += s[i].encode(); i += 1\n"
      "        elif s[i + 1] == '\\ufffd':\n"
      "            out += s[i].encode(); i += 2\n"
      "        else:\n"
      "            out.append(int(s[i + 1:i + 3], 16)); i += 3\n"
      "    return bytes(out)\n"
      "first = [r[0] for r in rows].index('ファイル名') + 1\n"
      "for r in rows[first:]: print(back(r[0]).hex())\n";
  // Each output line is one name in hex, turned back into bytes with FromHex; the names are
  // compared with the expected ones after sorting both.
  const test::ToolResult python = test::RunTool({test::kPython, "-c", kScript, out});
  ASSERT_EQ(python.status, 0) << python.output;
  std::vector<std::string> names;
  for (const std::string& hex : Lines(python.output)) names.push_back(test::FromHex(hex));
  std::vector<std::string> expected = {foreign, look_alike, "表.txt"};
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace kovalt
