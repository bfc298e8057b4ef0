// A backup archive whose fixed folder was left empty: the run is refused, with a message,
// before it writes anything, whichever way it was started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/archive/archive_place_check.h"
#include "core/run/compare_thread.h"
#include "core/run/delete_thread.h"
#include "core/run/run_driver.h"
#include "support/run_fixture.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

class ArchivePlaceCheckTest : public test::RunFixture {
 protected:
  ArchivePlaceCheckTest() {
    base_.File("a.txt", kT + 60, "new");
    comp_.File("a.txt", kT, "old").File("only-here.txt", kT, "kept");
    set_.doc.folders = {{true, 0, base_.Root().string()}, {true, 0, comp_.Root().string()}};
    set_.form.compressed_backup = 1;
    set_.doc.archive_location_mode = 2;
    set_.doc.fixed_archive_folder = "";
  }
  std::string Read(const char* relative) const {
    std::ifstream in(comp_.Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void ExpectUntouchedAndTold() const {
    EXPECT_EQ(Read("a.txt"), "old");
    EXPECT_EQ(Read("only-here.txt"), "kept");
    ASSERT_EQ(front_end_.questions.size(), 1u);
    EXPECT_EQ(front_end_.questions[0].text, kFixedArchiveFolderEmptyText);
    EXPECT_EQ(front_end_.questions[0].icon, QuestionIcon::kStop);
  }

  test::TreeBuilder base_, comp_;
};

TEST_F(ArchivePlaceCheckTest, WorkersRefuseTheRunWithAMessage) {
  // The workers check for themselves: a batch starts them without the interactive start.
  EXPECT_EQ(RunWorkerWith([](CSyncParam& p) { return CompareThread(p); }, 1, kT), 1);
  ExpectUntouchedAndTold();
  front_end_.questions.clear();
  EXPECT_EQ(RunWorkerWith([](CSyncParam& p) { return DeleteThread(p); }, 1, kT), 1);
  ExpectUntouchedAndTold();
  EXPECT_EQ(idle_.load(), 1);
}

TEST_F(ArchivePlaceCheckTest, TheRunDriverRefusesBeforeTheConfirmation) {
  param_.front_end = &front_end_;
  RunDriver run(param_);
  EXPECT_EQ(run.Prepare(kRunSynchronise, set_, settings_, data_, kT), RunStartResult::kRefused);
  EXPECT_EQ(run.RefusalText(), kFixedArchiveFolderEmptyText);
  EXPECT_EQ(run.Start(), RunStartResult::kNotStarted);
  EXPECT_EQ(Read("a.txt"), "old");
  EXPECT_EQ(Read("only-here.txt"), "kept");
  EXPECT_TRUE(front_end_.questions.empty());  // nothing asked: the front end tells the refusal
}

TEST_F(ArchivePlaceCheckTest, OnlyAnEmptyFixedFolderOfARunThatWritesBackupsIsRefused) {
  CSyncParam p;
  p.execute = 1;
  p.compressed_backup = 1;
  p.archive_location_mode = 2;
  EXPECT_EQ(ArchivePlaceRefusal(p), kFixedArchiveFolderEmptyText);
  p.fixed_archive_folder = "  ";
  EXPECT_EQ(ArchivePlaceRefusal(p), kFixedArchiveFolderEmptyText);
  p.fixed_archive_folder = "/srv/backups/";
  EXPECT_TRUE(ArchivePlaceRefusal(p).empty());
  p.fixed_archive_folder.clear();
  p.archive_location_mode = 0;  // the comparison folder: no fixed folder needed
  EXPECT_TRUE(ArchivePlaceRefusal(p).empty());
  p.archive_location_mode = 2;
  p.compressed_backup = 0;
  EXPECT_TRUE(ArchivePlaceRefusal(p).empty());
  p.compressed_backup = 1;
  p.execute = 0;
  EXPECT_TRUE(ArchivePlaceRefusal(p).empty());
}

}  // namespace
}  // namespace kovalt
