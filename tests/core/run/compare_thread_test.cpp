#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/kept_versions.h"
#include "core/base/copy_temp_name.h"
#include "core/run/compare_thread.h"
#include "core/run/fill_sync_param.h"
#include "core/run/run_driver.h"
#include "core/scan/scan_messages.h"
#include "core/settings/global_settings.h"
#include "support/run_fixture.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

// A base folder and two comparison folders with a small difference each.
class CompareThreadTest : public test::RunFixture {
 protected:
  CompareThreadTest() {
    base_.File("a.txt", kT).File("sub/b.txt", kT).File("new.txt", kT);
    comp_a_.File("a.txt", kT - 60).File("sub/b.txt", kT).File("only_a.txt", kT);
    comp_b_.File("a.txt", kT + 60);
    set_.doc.folders = {{true, 0, base_.Root().string()},
                        {true, 0, comp_a_.Root().string()},
                        {true, 0, comp_b_.Root().string()}};
    set_.form.include_subfolders = 1;
  }

  int Run(int execute) {
    return RunWorkerWith([](CSyncParam& p) { return CompareThread(p); }, execute, kT);
  }

  const CResultRow* Row(char letter, std::string_view path) const {
    for (const CResultRow& r : set_.doc.rows) {
      if (r.folder_letter == letter && r.relative_path == path) return &r;
    }
    return nullptr;
  }

  test::TreeBuilder base_, comp_a_, comp_b_;
};

TEST_F(CompareThreadTest, CompareClassifiesEveryPairOfEveryCheckedFolder) {
  ASSERT_EQ(Run(0), 0);
  // Base entries in scan order, each against A then B.
  struct Expected {
    char letter;
    const char* path;
    std::uint32_t code;
  } expected[] = {
      {'A', "a.txt", 1}, {'B', "a.txt", 8}, {'A', "new.txt", 5},
      {'B', "new.txt", 5}, {'A', "/sub/b.txt", 2}, {'B', "/sub/b.txt", 5},
  };
  ASSERT_EQ(set_.doc.rows.size(), std::size(expected));
  for (const Expected& e : expected) {
    const CResultRow* row = Row(e.letter, e.path);
    ASSERT_NE(row, nullptr) << e.letter << e.path;
    EXPECT_EQ(row->action_code, e.code) << e.letter << e.path;
  }
  EXPECT_EQ(Row('A', "only_a.txt"), nullptr);  // a compare lists what the base holds
  EXPECT_EQ(front_end_.run_ends, 1);
  EXPECT_TRUE(front_end_.run_results.empty());  // checking runs announce rows only at the end
  EXPECT_EQ(front_end_.statuses.back().first, "3 File(s)");
  EXPECT_EQ(idle_.load(), 1);
  EXPECT_NE(param_.log_text.find("-------同期処理開始"), std::string::npos);
  EXPECT_EQ(param_.log_text.find("Even one file was not processed."), std::string::npos);
  EXPECT_EQ(front_end_.progress.back(), 0);
}

TEST_F(CompareThreadTest, NamesThatDifferOnlyByCaseAreTwoFiles) {
  base_.File("Case.txt", kT).File("case.txt", kT);
  comp_a_.File("case.txt", kT);
  ASSERT_EQ(Run(0), 0);
  EXPECT_EQ(Row('A', "Case.txt")->action_code, 5u);  // missing at A: it will be copied
  EXPECT_EQ(Row('A', "case.txt")->action_code, 2u);
}

TEST_F(CompareThreadTest, ABadPatternIsReportedOnceThoughFoldersAreListedAtOnce) {
  set_.form.file_name_mode = 1;
  set_.doc.name_only = {"^((", "a"};
  ASSERT_EQ(Run(0), 0);
  EXPECT_EQ(front_end_.questions.size(), 1u);
  EXPECT_NE(Row('A', "a.txt"), nullptr);  // the plain entry still admits its files
  EXPECT_EQ(Row('A', "new.txt"), nullptr);
}

// A user's name that begins like a temporary is data; Kovalt's own temporaries (left by a
// killed run) are neither listed nor copied, and the log names each at level 3.
TEST_F(CompareThreadTest, OnlyKovaltsOwnTemporariesAreLeftOutEachLogged) {
  const std::vector<std::string> own = {
      std::string(kCopyTempPrefix) + CopyTempHostTag() + "-4194303-0123456789ab",
      ".set.kvt.kvtmp-0123456789ab", std::string(kKeepFolderName)};
  base_.File(".kvtmp-notes.txt", kT).File("sub/notes.kvtmp-0123456789ab", kT);
  base_.File(own[0], kT).File("sub/" + own[1], kT).File(own[2] + "/1-1-1.rec", kT);
  set_.form.log_settings = "30003";
  ASSERT_EQ(Run(1), 0);

  EXPECT_TRUE(stdfs::exists(comp_a_.Path(".kvtmp-notes.txt")));
  EXPECT_TRUE(stdfs::exists(comp_a_.Path("sub/notes.kvtmp-0123456789ab")));
  EXPECT_NE(Row('A', ".kvtmp-notes.txt"), nullptr);
  for (const std::string& relative : {own[0], "sub/" + own[1], own[2]}) {
    EXPECT_FALSE(stdfs::exists(comp_a_.Path(relative))) << relative;
    EXPECT_NE(param_.log_text.find(std::string(kOwnTempLeftOutLog) +
                                   base_.Path(relative).string() + "\r\n"),
              std::string::npos)
        << relative << "\n" << param_.log_text;
  }
}

TEST_F(CompareThreadTest, UncheckedComparisonFoldersGiveNoRowsButTheListIsRebuilt) {
  set_.doc.folders[1].check = false;
  set_.doc.folders[2].check = false;
  ASSERT_EQ(Run(0), 0);
  EXPECT_TRUE(set_.doc.rows.empty());
  EXPECT_EQ(front_end_.run_ends, 1);
}

TEST_F(CompareThreadTest, StopDuringTheScanSkipsThePairingAndSaysSo) {
  front_end_.on_status = [&](std::string_view text) {
    if (text.starts_with("データ収集中")) stop_ = 1;
  };
  ASSERT_EQ(Run(0), 0);
  EXPECT_TRUE(set_.doc.rows.empty());
  EXPECT_NE(param_.log_text.find("Even one file was not processed."), std::string::npos);
  EXPECT_EQ(front_end_.progress.back(), 100);  // left full: not reset after a stop
  EXPECT_EQ(front_end_.statuses.back().first, "0 File(s)");
}

TEST_F(CompareThreadTest, UnreachableFolderEndsTheRunWithoutAnEndMessage) {
  // Below a removable-media root whose drive is not mounted: "path not found".
  set_.doc.folders[1].address = "/mnt/kovalt-absent-drive/backup";
  EXPECT_EQ(Run(0), 1);
  EXPECT_EQ(front_end_.run_ends, 0);
  EXPECT_EQ(idle_.load(), 1);
  EXPECT_TRUE(set_.doc.rows.empty());
}

TEST_F(CompareThreadTest, SynchroniseAfterACompareUpdatesRowsInPlace) {
  ASSERT_EQ(Run(0), 0);
  const std::size_t rows = set_.doc.rows.size();
  front_end_.run_ends = 0;
  ASSERT_EQ(Run(1), 0);
  EXPECT_EQ(set_.doc.rows.size(), rows);
  EXPECT_EQ(front_end_.run_ends, 0);  // the shown list is updated row by row instead
  // Found pairs are sent, missing entries posted; each names the pending list's new size.
  ASSERT_EQ(front_end_.run_results.size(), rows);
  EXPECT_TRUE(front_end_.run_results[0].sent);
  EXPECT_FALSE(front_end_.run_results[2].sent);
  EXPECT_EQ(front_end_.run_results.back().pending_count, rows);
  EXPECT_EQ(pending_.Size(), rows);

  // The copies happened: A now matches the base, B got what fits without new folders.
  EXPECT_EQ(Row('A', "a.txt")->action_code, 1u | 16u);
  EXPECT_EQ(Row('B', "/sub/b.txt")->action_text, "スキップされました。");
  EXPECT_TRUE(std::filesystem::exists(comp_a_.Path("new.txt")));
  EXPECT_TRUE(std::filesystem::exists(comp_b_.Path("new.txt")));
  set_.doc.rows.clear();
  ASSERT_EQ(Run(0), 0);
  for (const CResultRow& r : set_.doc.rows) {
    if (r.folder_letter == 'A') {
      EXPECT_EQ(r.action_code, 2u) << r.relative_path;
    }
  }
}

TEST_F(CompareThreadTest, InteractiveStartRunsOnAWorkerThread) {
  param_.front_end = &front_end_;
  param_.stop = &stop_;
  param_.idle = &idle_;
  stop_ = 1;  // a stale stop request must not end the new run
  set_.form.list_edited = 1;
  RunDriver run(param_);
  ASSERT_EQ(run.Prepare(kRunCompare, set_, settings_, data_), RunStartResult::kStarted);
  ASSERT_EQ(run.Start(), RunStartResult::kStarted);
  EXPECT_EQ(run.Finish().end, RunEnd::kDone);
  EXPECT_EQ(set_.doc.rows.size(), 6u);
  EXPECT_EQ(set_.form.list_edited, 0);
  EXPECT_EQ(set_.form.list_kind, kListUpdate);
}

TEST_F(CompareThreadTest, RefusedSynchroniseConfirmationStartsNothing) {
  param_.front_end = &front_end_;
  front_end_.answers = {Answer::kCancel};
  RunDriver run(param_);
  ASSERT_EQ(run.Prepare(kRunSynchronise, set_, settings_, data_), RunStartResult::kStarted);
  EXPECT_EQ(run.Start(), RunStartResult::kCancelled);
  ASSERT_EQ(front_end_.questions.size(), 1u);
  EXPECT_EQ(front_end_.questions[0].text,
            "比較先フォルダ側ファイルで更新対象は上書きされ、存在しない場合はコピーされます。"
            "よろしいですか？");
  EXPECT_TRUE(set_.doc.rows.empty());
}

// Times before 1970 are negative seconds and compare as the times they are: a 1965 file is
// newer than a 1960 one, is copied, and its copy keeps 1965.
class PreEpochTimesTest : public test::RunFixture {
 protected:
  static constexpr std::int64_t k1965 = -143467200;  // 1965-06-15 12:00:00 UTC
  static constexpr std::int64_t k1960 = -301233600;  // 1960-06-15 12:00:00 UTC

  PreEpochTimesTest() {
    base_.File("old.txt", k1965, "1965 text");
    comp_.File("old.txt", k1960, "1960");
    set_.doc.folders = {{true, 0, base_.Root().string()}, {true, 0, comp_.Root().string()}};
  }

  int Run(int execute) {
    return RunWorkerWith([](CSyncParam& p) { return CompareThread(p); }, execute, kT);
  }

  test::TreeBuilder base_, comp_;
};

TEST_F(PreEpochTimesTest, AnOlderComparisonFileIsAnUpdateTargetAndGetsTheBaseTime) {
  ASSERT_EQ(Run(0), 0);
  ASSERT_EQ(set_.doc.rows.size(), 1u);
  const CResultRow& row = set_.doc.rows[0];
  const std::string_view result = row.result_text;
  EXPECT_TRUE(result.starts_with("更新対象です。")) << result;
  EXPECT_EQ(row.action_code, 1u);
  EXPECT_EQ(row.base_time, k1965);
  EXPECT_EQ(row.base_stamp.SortKey().substr(0, 8), "1965/06/");
  EXPECT_EQ(row.comp_stamp.SortKey().substr(0, 8), "1960/06/");

  ASSERT_EQ(Run(1), 0);
  EXPECT_EQ(set_.doc.rows[0].action_code, 1u | 16u);
  struct stat st {};
  ASSERT_EQ(::lstat(comp_.Path("old.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, k1965);
  std::ifstream copied(comp_.Path("old.txt"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "1965 text");

  set_.doc.rows.clear();
  ASSERT_EQ(Run(0), 0);
  ASSERT_EQ(set_.doc.rows.size(), 1u);
  EXPECT_EQ(set_.doc.rows[0].result_text, "同じタイムスタンプでした。");
}

}  // namespace
}  // namespace kovalt
