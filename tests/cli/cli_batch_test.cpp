// kovalt-cli batch driven as a user drives it: batch files over settings files made with new,
// each ending of a batch as its exit status, and the --json object.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli_process.h"
#include "core/archive/zip_test_support.h"
#include "core/batch/batch_writer.h"
#include "core/batch/batch_texts.h"
#include "json_reader.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

using test::CliResult;
using test::Json;
using test::RunCli;
namespace stdfs = std::filesystem;

// The test files all get this one modification time.
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

// Each test gets its own home and five fresh folders: files_ holds the settings and batch files,
// and the others are two base/comparison pairs.
class CliBatchTest : public ::testing::Test {
 protected:
  // A settings file over a base folder and a comparison folder of its own, named name.kvt.
  std::string NewSet(const std::string& name, test::TreeBuilder& base, test::TreeBuilder& comp) {
    // Uses EXPECT rather than ASSERT so that a failed new still returns the path, and the test
    // goes on to report what the batch does with it.
    const std::string path = (files_.Root() / (name + ".kvt")).string();
    const CliResult made = RunCli({"new", path, "--base", base.Root().string(), "--compare",
                                   comp.Root().string(), "--subfolders"});
    EXPECT_EQ(made.status, 0) << made.err;
    return path;
  }
  // Builds a settings row: prefixed file name as description, file name, kind, confirm flag and
  // path, in that order. A nonzero confirm makes the run ask before synchronising.
  static BatchRow Settings(std::uint16_t kind, const std::string& path,
                           std::uint16_t confirm = 0) {
    const std::string name = stdfs::path(path).filename().string();
    return {std::string(kBatchDescriptionPrefix) + name, name, kind, confirm, path, {}};
  }
  std::string WriteKvs(std::vector<BatchRow> rows) {
    Batch batch;
    batch.rows = std::move(rows);
    // Always job.kvs, so each call replaces the previous batch; the loop over cases relies on
    // this.
    const std::string path = (files_.Root() / "job.kvs").string();
    std::error_code ec;
    EXPECT_TRUE(SaveBatchFile(path, batch, ec)) << ec.message();
    return path;
  }

  test::TempHome home_;
  test::TreeBuilder files_, base1_, comp1_, base2_, comp2_;
};

TEST_F(CliBatchTest, TwoSynchroniseRowsRunOneAfterTheOther) {
  base1_.File("a.txt", kT, "a");
  base2_.File("b.txt", kT, "b");
  const std::string kvs = WriteKvs({Settings(kBatchSynchronise, NewSet("one", base1_, comp1_)),
                                    Settings(kBatchSynchronise, NewSet("two", base2_, comp2_))});
  const CliResult result = RunCli({"batch", kvs});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(test::ReadBytes(comp1_.Path("a.txt")), "a");
  EXPECT_EQ(test::ReadBytes(comp2_.Path("b.txt")), "b");
  // The per-row completion lines on stderr carry the order: row 1's line must come before row 2's.
  const std::size_t first = result.err.find("kovalt-cli: 1行完了\n");
  const std::size_t second = result.err.find("kovalt-cli: 2行完了\n");
  ASSERT_NE(first, std::string::npos) << result.err;
  ASSERT_NE(second, std::string::npos) << result.err;
  EXPECT_LT(first, second);
  // Each run's list is printed as compare prints it.
  EXPECT_NE(result.out.find("a.txt"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("b.txt"), std::string::npos) << result.out;
}

TEST_F(CliBatchTest, EachEndingOfTheBatchHasItsExitStatus) {
  base1_.File("a.txt", kT, "a");
  // Without subfolder operation a missing subfolder is not made: its copy is skipped.
  base2_.File("b.txt", kT, "b").File("sub/c.txt", kT, "c");
  const std::string one = NewSet("one", base1_, comp1_);
  const std::string two = NewSet("two", base2_, comp2_);
  const std::string gone = (files_.Root() / "gone.kvt").string();
  // NetworkManager's command line: "office" cannot be brought up, "home" can.
  const stdfs::path bin = files_.Path("bin");
  stdfs::create_directories(bin);
  test::WriteBytes(bin / "nmcli",
                   "#!/bin/sh\n"
                   "case \"$*\" in\n"
                   "  *'up id office'*) echo 'Error: activation failed' >&2; exit 4 ;;\n"
                   "  *'down id cafe'*) echo 'Error: not active' >&2; exit 10 ;;\n"
                   "esac\n");
  stdfs::permissions(bin / "nmcli", stdfs::perms::owner_all);
  test::CliLaunch with_nmcli;
  // bin comes first in PATH, so the batch finds this script before any real nmcli.
  with_nmcli.env = {"PATH=" + bin.string() + ":/usr/bin:/bin"};
  struct Case {
    const char* what;
    std::vector<BatchRow> rows;
    std::vector<std::string> options;
    int status;
    const char* said;    // on stderr
    bool one_synced;     // whether comp1 got a.txt
  };
  // Status 3 means the batch stopped early (an unopenable file, a refused question, a failed
  // dial), 1 means it ran to the end with a problem (a hang-up error, skipped copies), and 0 means
  // a clean run.
  const Case cases[] = {
      {"a settings file that cannot be opened",
       {Settings(kBatchCompare, gone), Settings(kBatchSynchronise, one)}, {}, 3, "gone.kvt",
       false},
      {"a run that asks, without a terminal or --yes",
       {Settings(kBatchSynchronise, one, 1), Settings(kBatchSynchronise, two)}, {}, 3,
       "一括実行を中止します ", false},
      {"a failed dial",
       {{"", "office", kBatchConnect, 0, std::string(kDialUpPath), {}},
        Settings(kBatchSynchronise, one)}, {}, 3, "Connect Modem/VPN Error!", false},
      {"a line dialled, used and hung up",
       {{"", "home", kBatchConnect, 0, std::string(kDialUpPath), {}},
        Settings(kBatchSynchronise, one),
        {"", std::string(kDisconnectName), kBatchDisconnect, 0, std::string(kDialUpPath), {}}},
       {}, 0, "切断しました", true},
      {"a line that cannot be hung up",
       {{"", "cafe", kBatchConnect, 0, std::string(kDialUpPath), {}},
        Settings(kBatchSynchronise, one),
        {"", std::string(kDisconnectName), kBatchDisconnect, 0, std::string(kDialUpPath), {}}},
       {}, 1, "Error: not active", true},
      {"a run with skipped rows, then one more",
       {Settings(kBatchSynchronise, two), Settings(kBatchSynchronise, one)}, {}, 1,
       "2行完了", true},
      {"a run that asks, answered by --yes",
       {Settings(kBatchSynchronise, one, 1)}, {"--yes"}, 0, "1行完了", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    // Each case starts without comp1's a.txt, so one_synced shows whether the synchronise row for
    // "one" really ran.
    stdfs::remove(comp1_.Path("a.txt"), ec);
    std::vector<std::string> args{"batch", WriteKvs(c.rows)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult result = RunCli(args, with_nmcli);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_EQ(stdfs::exists(comp1_.Path("a.txt")), c.one_synced);
  }
}

TEST_F(CliBatchTest, JsonHasAnEntryPerRowWithTheListOfEachRun) {
  base1_.File("a.txt", kT, "a");
  const std::string one = NewSet("one", base1_, comp1_);
  const std::string kvs =
      WriteKvs({Settings(kBatchCompare, one),
                {"", "WAIT_TIME: 0", kBatchWait, 0, std::string(kDefinedProcessPath), {}},
                Settings(kBatchSynchronise, one, 1), Settings(kBatchCompare, one)});
  const CliResult result = RunCli({"batch", kvs, "--json"});
  // Status 3 because the third row asks and there is neither a terminal nor --yes.
  EXPECT_EQ(result.status, 3) << result.err;
  const std::optional<Json> json = test::JsonReader::Parse(result.out);
  ASSERT_TRUE(json) << result.out;
  EXPECT_EQ((*json)["end"].text, "ended_early");
  const std::vector<Json>& rows = (*json)["rows"].items;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].Keys(), (std::vector<std::string>{"kind", "name", "outcome", "list"}));
  EXPECT_EQ(rows[0]["outcome"].text, "done");
  EXPECT_EQ(rows[0]["name"].text, "one.kvt");
  const Json& list = rows[0]["list"];
  EXPECT_EQ(list.Keys(), (std::vector<std::string>{"folders", "list_kind", "rows"}));
  ASSERT_EQ(list["rows"].items.size(), 1u);
  EXPECT_EQ(list["rows"].items[0]["path"].text, "a.txt");
  // An event row has no list; the refused run made none; the last row was never reached.
  EXPECT_EQ(rows[1].Keys(), (std::vector<std::string>{"kind", "name", "outcome"}));
  EXPECT_EQ(rows[1]["kind"].Int(), 15);
  EXPECT_EQ(rows[1]["outcome"].text, "done");
  EXPECT_EQ(rows[2]["outcome"].text, "ended_early");
  EXPECT_EQ(rows[2]["list"].type, Json::Type::kNull);
  EXPECT_EQ(rows[3]["outcome"].text, "not_reached");
  // The refused synchronise row copied nothing.
  EXPECT_FALSE(stdfs::exists(comp1_.Path("a.txt")));
}

TEST_F(CliBatchTest, ACsvRowWritesTheLastSettingsRowsWholeListToItsPathAndName) {
  base1_.File("a.txt", kT, "a").File("b.txt", kT, "b");
  comp1_.File("b.txt", kT, "b");
  const std::string one = NewSet("one", base1_, comp1_);
  // The CSV row's path is this folder with a trailing slash, and its name is the file name within
  // it.
  const std::string folder = files_.Root().string() + "/";
  const std::string kvs = WriteKvs({Settings(kBatchCompare, one),
                                    {"", "one.csv", kBatchCsvOut, 0, folder, {}}});
  const CliResult result = RunCli({"batch", kvs});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string csv = test::ReadBytes(files_.Path("one.csv"));
  // Every row, the equal one too.
  EXPECT_NE(csv.find("\r\na.txt,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\nb.txt,"), std::string::npos) << csv;
}

TEST_F(CliBatchTest, CtrlCDuringAWaitRowStopsTheBatchWithStatus3) {
  base1_.File("a.txt", kT, "a");
  const std::string one = NewSet("one", base1_, comp1_);
  const std::string kvs =
      WriteKvs({Settings(kBatchCompare, one),
                {"", "WAIT_TIME: 600", kBatchWait, 0, std::string(kDefinedProcessPath), {}},
                Settings(kBatchSynchronise, one)});
  const auto start = std::chrono::steady_clock::now();
  test::CliProcess process({"batch", kvs});
  // The first row's list is out: the batch is in the pause or the wait after it.
  ASSERT_TRUE(process.OutputStarted(20000));
  ::kill(process.Pid(), SIGINT);
  const CliResult result = process.Wait();
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_NE(result.err.find("the batch was stopped"), std::string::npos) << result.err;
  EXPECT_FALSE(stdfs::exists(comp1_.Path("a.txt")));
}

TEST_F(CliBatchTest, ABatchFileThatCannotBeReadIsStatus2) {
  const stdfs::path missing = files_.Root() / "missing.kvs";
  // The NUL byte makes the file unreadable as batch text.
  files_.File("binary.kvs", kT, std::string("a\0b", 3));
  // A missing file, a binary file and a folder: each must fail with status 2, name the path on
  // stderr and print nothing on stdout.
  for (const std::string& path :
       {missing.string(), files_.Path("binary.kvs").string(), files_.Root().string()}) {
    SCOPED_TRACE(path);
    const CliResult result = RunCli({"batch", path});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(path), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
  }
  // No batch file, or two of them, is also status 2.
  EXPECT_EQ(RunCli({"batch"}).status, 2);
  EXPECT_EQ(RunCli({"batch", "a.kvs", "b.kvs"}).status, 2);
}

}  // namespace
}  // namespace kovalt
