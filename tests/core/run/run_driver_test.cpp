// The run driver as both programs use it: the archive objects it attaches, a folder that cannot
// be used, how a run ended and what the end-of-run archive step said.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "core/archive/zip_test_support.h"
#include "core/run/run_driver.h"
#include "support/run_fixture.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

class RunDriverTest : public test::RunFixture {
 protected:
  RunDriverTest() {
    param_.front_end = &front_end_;
    param_.pending_rows = &pending_;
    param_.stop = &stop_;
    param_.idle = &idle_;
    settings_.bNoConfirm = 1;
    set_.form.include_subfolders = 1;
    Folders(comp_.Root().string());
  }
  void Folders(const std::string& comparison) {
    set_.doc.folders = {{true, 0, base_.Root().string()}, {true, 0, comparison}};
  }
  stdfs::path BackupArchive() const {
    return comp_.Root() / (base_.Root().filename().string() + ".zip");
  }
  // Prepares, starts and finishes a run of kind.
  RunResult Run(int kind) {
    EXPECT_EQ(run_.Prepare(kind, set_, settings_, data_, kT), RunStartResult::kStarted);
    EXPECT_EQ(run_.Start(nullptr, [this] { ++after_calls_; }), RunStartResult::kStarted);
    return run_.Finish();
  }
  // The archive objects belong to one run: none is left on the context after it.
  void ExpectDetached() const {
    EXPECT_EQ(param_.transfer, nullptr);
    EXPECT_EQ(param_.backup, nullptr);
    EXPECT_FALSE(param_.log_to_backup);
    EXPECT_FALSE(param_.release_archives);
  }

  test::TreeBuilder base_, comp_;
  RunDriver run_{param_};
  std::atomic<int> after_calls_{0};
};

TEST_F(RunDriverTest, ASynchroniseCopiesAndPutsTheBackupArchiveInPlace) {
  base_.File("a.txt", kT + 60, "new");
  comp_.File("a.txt", kT, "old");
  set_.form.compressed_backup = 1;
  const RunResult result = Run(kRunSynchronise);
  EXPECT_EQ(result.end, RunEnd::kDone);
  EXPECT_EQ(result.failed_rows, 0u);
  EXPECT_TRUE(result.archives_complete);
  EXPECT_TRUE(result.archive_lines.empty()) << param_.log_text;
  EXPECT_EQ(test::ReadBytes(comp_.Path("a.txt")), "new");
  EXPECT_EQ(test::ReadBytes(BackupArchive()).substr(0, 2), "PK");
  EXPECT_EQ(after_calls_.load(), 1);
  ExpectDetached();

  // The next run of the same driver has archive objects of its own.
  base_.File("a.txt", kT + 120, "newer");
  EXPECT_EQ(Run(kRunSynchronise).end, RunEnd::kDone);
  EXPECT_EQ(test::ReadBytes(comp_.Path("a.txt")), "newer");
  ExpectDetached();
}

TEST_F(RunDriverTest, WhatTheArchiveStepSaysReachesTheResultAndTheLog) {
  base_.File("a.txt", kT + 60, "new");
  comp_.File("a.txt", kT, "old");
  // An archive behind a stub is copied whole; an entry with a NUL in its name cannot be
  // carried over, so the step completes the archive with a note.
  test::WriteBytes(BackupArchive(),
                   "stub" + test::BuildZip({{.name = std::string("x\0y", 3), .data = "1"}}));
  set_.form.compressed_backup = 1;
  const RunResult result = Run(kRunSynchronise);
  EXPECT_EQ(result.end, RunEnd::kDone);
  EXPECT_TRUE(result.archives_complete);
  ASSERT_EQ(result.archive_lines.size(), 1u) << param_.log_text;
  EXPECT_TRUE(result.archive_lines[0].starts_with("Backup archive note: "));
  EXPECT_NE(param_.log_text.find(result.archive_lines[0]), std::string::npos);
}

TEST_F(RunDriverTest, AFolderThatCannotBeUsedEndsTheRunBeforeAnythingIsWritten) {
  base_.File("a.txt", kT, "new");
  Folders("//nosuchserver/share/dir");
  const RunResult result = Run(kRunSynchronise);
  EXPECT_EQ(result.end, RunEnd::kConnectFailed);
  ASSERT_EQ(front_end_.questions.size(), 1u);
  EXPECT_NE(front_end_.questions[0].text.find("nosuchserver"), std::string::npos);
  EXPECT_TRUE(set_.doc.rows.empty());
  EXPECT_EQ(front_end_.run_ends, 0);
  EXPECT_EQ(after_calls_.load(), 1);
  EXPECT_EQ(idle_.load(), 1);
  ExpectDetached();
}

TEST_F(RunDriverTest, RowsThatCouldNotBeCopiedAreCounted) {
  // Without subfolder operation a file whose folder the comparison lacks is skipped.
  base_.File("sub/deep.txt", kT).File("top.txt", kT);
  const RunResult result = Run(kRunSynchronise);
  EXPECT_EQ(result.end, RunEnd::kDone);
  EXPECT_GE(result.failed_rows, 1u);
  EXPECT_LT(result.failed_rows, set_.doc.rows.size());  // top.txt was copied
  EXPECT_TRUE(stdfs::exists(comp_.Path("top.txt")));
  EXPECT_FALSE(stdfs::exists(comp_.Path("sub/deep.txt")));
}

TEST_F(RunDriverTest, AStopDuringTheRunAndAnEmptyBaseEndTheRunAsSuch) {
  comp_.File("only-here.txt", kT);
  settings_.bNoConfirm = 1;
  // The incremental delete leaves a comparison folder alone when the base lists nothing.
  EXPECT_EQ(Run(kRunIncrementalDelete).end, RunEnd::kGuarded);
  EXPECT_TRUE(stdfs::exists(comp_.Path("only-here.txt")));

  base_.File("a.txt", kT);
  front_end_.on_status = [this](std::string_view) { run_.RequestStop(); };
  EXPECT_EQ(Run(kRunCompare).end, RunEnd::kStopped);
  EXPECT_NE(stop_.load(), 0);
}

TEST_F(RunDriverTest, ARunThatDoesNotStartLeavesNoArchiveObjectsBehind) {
  settings_.bNoConfirm = 0;
  front_end_.answers = {Answer::kCancel};
  base_.File("a.txt", kT + 60, "new");
  comp_.File("a.txt", kT, "old");
  ASSERT_EQ(run_.Prepare(kRunSynchronise, set_, settings_, data_, kT), RunStartResult::kStarted);
  EXPECT_NE(param_.transfer, nullptr);
  EXPECT_EQ(run_.Start(), RunStartResult::kCancelled);
  ExpectDetached();
  EXPECT_EQ(test::ReadBytes(comp_.Path("a.txt")), "old");
  EXPECT_EQ(run_.Prepare(7, set_, settings_, data_, kT), RunStartResult::kUnsupported);
  EXPECT_EQ(run_.Start(), RunStartResult::kNotStarted);
}

}  // namespace
}  // namespace kovalt
