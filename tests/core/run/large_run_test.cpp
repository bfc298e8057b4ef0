// Runs over folders large enough to be worked on several threads: the rows, their order, the
// announcements and the log must be those of one thread going through the entries in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/backends/cab/cab_target.h"
#include "core/backends/lzh/lzh_rewriter.h"
#include "core/cab/cab_test_support.h"
#include "core/rows/pair_texts.h"
#include "core/rows/result_row.h"
#include "core/run/compare_thread.h"
#include "core/run/delete_thread.h"
#include "core/settings/global_settings.h"
#include "support/run_fixture.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;
constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 200;  // 10,000 files: past the point where runs split

// Paths longer than a short string's inline buffer: a row moved onto itself loses such a
// path, where a short one would survive by chance.
std::string Name(int folder, int file) {
  char name[64];
  std::snprintf(name, sizeof name, "folder-%03d/file-number-%04d.txt", folder, file);
  return name;
}

// A target that passes everything to the one it wraps and counts the twins taken of it.
class TwinCountingTarget final : public FolderTarget {
 public:
  TwinCountingTarget(std::unique_ptr<FolderTarget> inner, int& twins)
      : inner_(std::move(inner)), twins_(twins) {}

  const TargetTraits& Traits() const override { return inner_->Traits(); }
  const std::string& Address() const override { return inner_->Address(); }
  TargetResult<std::vector<TargetEntry>> List(std::string_view folder) override {
    return inner_->List(folder);
  }
  TargetResult<TargetEntry> Lookup(std::string_view path) override {
    return inner_->Lookup(path);
  }
  TargetResult<std::unique_ptr<TargetReader>> OpenRead(std::string_view path) override {
    return inner_->OpenRead(path);
  }
  TargetResult<std::unique_ptr<TargetWriter>> OpenWrite(std::string_view path,
                                                        const WriteOptions& options) override {
    return inner_->OpenWrite(path, options);
  }
  TargetStatus MakeFolder(std::string_view path) override { return inner_->MakeFolder(path); }
  TargetStatus RemoveFile(std::string_view path) override { return inner_->RemoveFile(path); }
  TargetStatus RemoveFolder(std::string_view path) override {
    return inner_->RemoveFolder(path);
  }
  TargetStatus SetTime(std::string_view path, TargetTime modified) override {
    return inner_->SetTime(path, modified);
  }
  TargetStatus SetPermissions(std::string_view path, std::uint32_t permissions) override {
    return inner_->SetPermissions(path, permissions);
  }
  std::unique_ptr<FolderTarget> OpenReadingTwin() override {
    std::unique_ptr<FolderTarget> twin = inner_->OpenReadingTwin();
    if (!twin) return nullptr;
    ++twins_;
    return std::make_unique<TwinCountingTarget>(std::move(twin), twins_);
  }
  TargetStatus Finish() override { return inner_->Finish(); }

 private:
  std::unique_ptr<FolderTarget> inner_;
  int& twins_;
};

class LargeRunTest : public test::RunFixture {
 protected:
  LargeRunTest() {
    set_.doc.folders = {{true, 0, base_.Root().string()}, {true, 0, comp_.Root().string()}};
    set_.form.include_subfolders = 1;
    set_.form.subfolder_operation = 1;
    set_.form.log_settings = "00010";  // every compared file logged, no log file
  }

  // Every file of the tree, in scan order: folders and names in byte order.
  static std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (int d = 0; d < kFolders; ++d) {
      for (int f = 0; f < kFilesPerFolder; ++f) paths.push_back("/" + Name(d, f));
    }
    return paths;
  }

  std::vector<std::string> RowPaths() const {
    std::vector<std::string> paths;
    for (const CResultRow& row : set_.doc.rows) {
      if (row.folder_flag == 0) paths.push_back(row.relative_path.String());
    }
    return paths;
  }

  // Checks the rows' own numbers and that each was announced once, in order.
  void ExpectAnnouncedInOrder() const {
    for (std::size_t i = 0; i < set_.doc.rows.size(); ++i) {
      ASSERT_EQ(set_.doc.rows[i].array_index, static_cast<std::int32_t>(i));
    }
    ASSERT_EQ(front_end_.run_results.size(), set_.doc.rows.size());
    for (std::size_t i = 0; i < front_end_.run_results.size(); ++i) {
      EXPECT_EQ(front_end_.run_results[i].row_index, i);
      EXPECT_EQ(front_end_.run_results[i].pending_count, i + 1);
    }
  }

  test::TreeBuilder base_, comp_;
};

TEST_F(LargeRunTest, CompareAndSynchroniseKeepTheOrderOfOneThread) {
  // Every third file differs, every seventh is missing from the comparison folder.
  for (int d = 0; d < kFolders; ++d) {
    for (int f = 0; f < kFilesPerFolder; ++f) {
      const int n = d * kFilesPerFolder + f;
      base_.File(Name(d, f), kT + 60, "base");
      if (n % 7 == 0) continue;
      comp_.File(Name(d, f), n % 3 == 0 ? kT : kT + 60, n % 3 == 0 ? "old" : "base");
    }
  }
  ASSERT_EQ(RunWorkerWith([](CSyncParam& p) { return CompareThread(p); }, 0, kT), 0);
  const std::vector<std::string> expected = Paths();
  ASSERT_EQ(RowPaths(), expected);
  std::vector<std::string> logged;
  for (std::size_t i = 0; i < set_.doc.rows.size(); ++i) {
    const CResultRow& row = set_.doc.rows[i];
    if (row.folder_flag != 0) continue;
    const int n = static_cast<int>(logged.size());
    const std::uint32_t code = n % 7 == 0 ? kCodeMissing | kActionBit
                               : n % 3 == 0 ? kActionBit
                                            : kCodeSame;
    ASSERT_EQ(row.action_code, code) << row.relative_path;
    logged.push_back(row.relative_path.String());
  }
  // The log holds a line per compared file, in the rows' order.
  std::size_t at = 0;
  for (const std::string& path : expected) {
    at = param_.log_text.find(path + "[", at);
    ASSERT_NE(at, std::string::npos) << path;
  }

  set_.doc.rows.clear();
  ASSERT_EQ(RunWorkerWith([](CSyncParam& p) { return CompareThread(p); }, 1, kT), 0);
  ASSERT_EQ(RowPaths(), expected);
  ExpectAnnouncedInOrder();
  for (int d = 0; d < kFolders; ++d) {
    for (int f = 0; f < kFilesPerFolder; f += 37) {
      ASSERT_EQ(stdfs::file_size(comp_.Path(Name(d, f))), 4u) << Name(d, f);
    }
  }
  std::size_t done = 0;
  std::size_t to_copy = 0;
  for (const CResultRow& row : set_.doc.rows) done += (row.action_code & kOutcomeDone) != 0;
  for (int n = 0; n < kFolders * kFilesPerFolder; ++n) to_copy += n % 7 == 0 || n % 3 == 0;
  EXPECT_EQ(done, to_copy);
}

TEST_F(LargeRunTest, SynchroniseFromACabinetKeepsTheOrderOfOneThread) {
  // The helper threads read the base cabinet through twins of its target.
  test::ScratchFolder scratch;
  const std::string cab = scratch / "base.cab";
  std::vector<test::MemFile> files;
  for (int d = 0; d < kFolders; ++d) {
    for (int f = 0; f < kFilesPerFolder; ++f) {
      files.push_back({"/" + Name(d, f), "cab " + std::to_string(d * kFilesPerFolder + f),
                       kT + 60, 0644});
    }
  }
  ASSERT_EQ(test::WriteMemSet(cab, files, 0), CabStatus::kOk);
  set_.doc.folders[0].address = cab;
  int twins = 0;
  param_.open_target = [&](const std::string& at) -> std::unique_ptr<FolderTarget> {
    if (at != cab) return nullptr;
    return std::make_unique<TwinCountingTarget>(std::make_unique<CabTarget>(cab, CabTargetOptions{}),
                                                twins);
  };
  ASSERT_EQ(RunWorkerWith([](CSyncParam& p) { return CompareThread(p); }, 1, kT), 0);
  if (std::thread::hardware_concurrency() >= 2) {
    EXPECT_GE(twins, 1);  // the run did split
  }

  const std::vector<std::string> expected = Paths();
  ASSERT_EQ(RowPaths(), expected);
  ExpectAnnouncedInOrder();
  for (const CResultRow& row : set_.doc.rows) {
    if (row.folder_flag != 0) continue;
    ASSERT_NE(row.action_code & kOutcomeDone, 0u) << row.relative_path;
  }
  for (const test::MemFile& file : files) {
    ASSERT_EQ(test::FileText(comp_.Path(file.relative_path.substr(1))), file.content)
        << file.relative_path;
  }
  // One log line per copy, in the rows' order.
  std::size_t at = 0;
  for (const std::string& path : expected) {
    at = param_.log_text.find(path, at);
    ASSERT_NE(at, std::string::npos) << path;
  }
}

TEST_F(LargeRunTest, ContentCompareWithAnLzhBaseReadsItOnOneThread) {
  // An LZH target serves one thread at a time (a large entry is staged under a counter of its
  // own) and has no twin: a compare that reads its entries for their contents stays on one
  // thread, and every pair is still compared by its bytes.
  test::ScratchFolder scratch;
  const std::string lzh = scratch / "base.lzh";
  LzhRewriter archive;
  ASSERT_TRUE(archive.Open(lzh).Ok());
  for (int d = 0; d < kFolders; ++d) {
    for (int f = 0; f < kFilesPerFolder; ++f) {
      comp_.File(Name(d, f), kT + 60, "same " + std::to_string(f));
      ASSERT_TRUE(archive.AddFile("/" + Name(d, f), comp_.Path(Name(d, f)).string(), kT + 60).Ok());
    }
  }
  ASSERT_TRUE(archive.Commit().Ok());
  set_.doc.folders[0].address = lzh;
  settings_.ICMP = 3;  // contents decide
  ASSERT_EQ(RunWorkerWith([](CSyncParam& p) { return CompareThread(p); }, 0, kT), 0);
  ASSERT_EQ(RowPaths(), Paths());
  for (const CResultRow& row : set_.doc.rows) {
    if (row.folder_flag != 0) continue;
    ASSERT_EQ(row.action_code, kCodeSame) << row.relative_path;
    ASSERT_EQ(row.result_text.String(), kHashEqual) << row.relative_path;
  }
}

TEST_F(LargeRunTest, IncrementalDeleteKeepsTheOrderOfOneThread) {
  base_.File("keep.txt", kT);
  for (int d = 0; d < kFolders; ++d) {
    for (int f = 0; f < kFilesPerFolder; ++f) comp_.File(Name(d, f), kT);
  }
  ASSERT_EQ(RunWorkerWith([](CSyncParam& p) { return DeleteThread(p); }, 1, kT), 0);
  std::vector<std::string> files = RowPaths();
  ASSERT_EQ(files, Paths());
  ExpectAnnouncedInOrder();
  // The folders come after every file, each removed.
  ASSERT_EQ(set_.doc.rows.size(), files.size() + kFolders);
  for (std::size_t i = files.size(); i < set_.doc.rows.size(); ++i) {
    EXPECT_EQ(set_.doc.rows[i].action_text, "削除完了。") << set_.doc.rows[i].relative_path;
  }
  EXPECT_TRUE(stdfs::is_empty(comp_.Root()));
}

// The figures of a whole run, as a front end receives them: one percentage that only grows and
// ends at 100, pairs counted to their total, and a time left that runs out with the run.
void ExpectProgressOfAWholeRun(const std::vector<RunProgressFigures>& figures,
                               const std::vector<std::chrono::steady_clock::time_point>& times,
                               std::int64_t pairs) {
  ASSERT_EQ(times.size(), figures.size());
  ASSERT_GE(figures.size(), 3u);
  for (std::size_t i = 1; i < figures.size(); ++i) {
    ASSERT_GE(figures[i].percent, figures[i - 1].percent) << i;
    ASSERT_GE(static_cast<int>(figures[i].phase), static_cast<int>(figures[i - 1].phase)) << i;
  }
  const RunProgressFigures& last = figures.back();
  EXPECT_EQ(last.phase, RunPhase::kDone);
  EXPECT_EQ(last.percent, 100);
  EXPECT_EQ(last.seconds_left, 0);
  EXPECT_EQ(last.pairs_done, pairs);
  EXPECT_EQ(last.pairs_total, pairs);
  // The last times left the run gave while it worked were under a second, unless the run
  // itself still took longer than that (a loaded machine slows the end as much as the rest):
  // then they are within twice what was really left.
  int checked = 0;
  for (std::size_t i = figures.size() - 1; i-- > 0 && checked < 3;) {
    if (figures[i].seconds_left < 0) continue;
    const double really_left =
        std::chrono::duration<double>(times.back() - times[i]).count();
    EXPECT_LT(figures[i].seconds_left, std::max(1.0, 2 * really_left + 0.5))
        << figures[i].percent << "%, really left " << really_left << " s";
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(LargeRunTest, SynchroniseOf20000FilesReportsProgressThatOnlyGrows) {
  // 20,000 files: every other one differs, every fifth is missing at the comparison folder.
  constexpr int kFiles = 2 * kFolders * kFilesPerFolder;
  for (int n = 0; n < kFiles; ++n) {
    const std::string name = Name(n % (2 * kFolders), n / (2 * kFolders));
    base_.File(name, kT + 60, std::string(100 + n % 3000, 'b'));
    if (n % 5 == 0) continue;
    comp_.File(name, n % 2 == 0 ? kT : kT + 60,
               n % 2 == 0 ? "old" : std::string(100 + n % 3000, 'b'));
  }
  ASSERT_EQ(RunWorkerWith([](CSyncParam& p) { return CompareThread(p); }, 1, kT), 0);
  // Each of the base folder's entries pairs with the one comparison folder, folders included.
  ExpectProgressOfAWholeRun(front_end_.figures, front_end_.figure_times, kFiles + 2 * kFolders);
  const RunProgressFigures& last = front_end_.figures.back();
  // Copied: the changed ones (even numbers) and the missing ones (multiples of five).
  EXPECT_EQ(last.changed, kFiles / 2 + kFiles / 10);
  // The form's bar was emptied at the start and after the end.
  EXPECT_EQ(front_end_.progress.front(), 0);
  EXPECT_EQ(front_end_.progress.back(), 0);
}

}  // namespace
}  // namespace kovalt
