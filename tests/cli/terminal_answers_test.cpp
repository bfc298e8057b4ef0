// Questions answered by the --yes policy while a large run works on several threads: every
// answer reaches the run log once, in the order one thread going through the files would log
// it. Run under ThreadSanitizer with --gtest_repeat to look for races.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/terminal_front_end.h"
#include "core/param/dest_attributes.h"
#include "core/rows/result_row.h"
#include "core/run/compare_thread.h"
#include "fs_fixture.h"
#include "support/run_fixture.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 200;  // 20,000 files: the pairing is split over threads
constexpr std::string_view kAnswerStart = "kovalt-cli answered without asking (--yes): ";

std::string Name(int folder, int file) {
  char name[48];
  std::snprintf(name, sizeof name, "folder-%03d/file-%04d.txt", folder, file);
  return name;
}

std::vector<std::string> LinesStartingWith(const std::string& text, std::string_view start) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, start.size(), start) == 0) lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(TerminalFrontEndTest, NamesInNoticesCannotDriveTheTerminal) {
  // A folder that cannot be read and a question naming a file, both named with escape
  // sequences (write the clipboard, clear the screen): shown, not acted on.
  std::ostringstream err;
  cli::TerminalFrontEnd front_end({.assume_yes = true}, err);
  front_end.ShowStatus("/data/\x1b]52;c;eA==\x07", 1);
  front_end.Ask("two lines\n/data/\x1b[2J", "", QuestionButtons::kOk, QuestionIcon::kNone);
  EXPECT_EQ(err.str(), "kovalt-cli: /data/?]52;c;eA==?\nkovalt-cli: two lines\n/data/?[2J\n");
}

class TerminalAnswersTest : public test::RunFixture {
 protected:
  test::TreeBuilder base_, comp_;
};

TEST_F(TerminalAnswersTest, PolicyAnswersOnHelperThreadsAreLoggedOnceInFileOrder) {
  for (int d = 0; d < kFolders; ++d) {
    for (int f = 0; f < kFilesPerFolder; ++f) {
      base_.File(Name(d, f), kT + 60, "new");
      comp_.File(Name(d, f), kT, "old").Chmod(Name(d, f), 0444);
    }
  }
  set_.doc.folders = {{true, 0, base_.Root().string()}, {true, 0, comp_.Root().string()}};
  set_.form.include_subfolders = 1;
  set_.form.subfolder_operation = 1;
  set_.form.attribute_operation = 1;
  set_.form.log_settings = "00010";
  settings_.ATTRIBUTE = kAttributeAsk;

  std::ostringstream err;
  cli::TerminalFrontEnd terminal({.terminal = false, .assume_yes = true, .progress = false}, err);
  FillSyncParam(param_, set_, settings_, data_, kT + 3600);
  param_.execute = 1;
  param_.front_end = &terminal;
  param_.pending_rows = &pending_;
  param_.stop = &stop_;
  param_.idle = &idle_;
  terminal.BeginRun(param_);
  ASSERT_EQ(CompareThread(param_), 0);
  terminal.EndRun();

  const std::vector<std::string> answers = LinesStartingWith(param_.log_text, kAnswerStart);
  ASSERT_EQ(answers.size(), static_cast<std::size_t>(kFolders * kFilesPerFolder));
  // The lines differ only in the file's path: strictly increasing means each path once, in
  // the order of the scan.
  for (std::size_t i = 1; i < answers.size(); ++i) {
    ASSERT_LT(answers[i - 1], answers[i]) << "line " << i;
  }
  EXPECT_NE(answers.front().find(Name(0, 0)), std::string::npos);
  EXPECT_NE(answers.back().find(Name(kFolders - 1, kFilesPerFolder - 1)), std::string::npos);
  std::size_t done = 0;
  for (const CResultRow& row : set_.doc.rows) done += (row.action_code & kOutcomeDone) != 0;
  EXPECT_EQ(done, static_cast<std::size_t>(kFolders * kFilesPerFolder));
  EXPECT_EQ(test::ReadAll(comp_.Path(Name(kFolders - 1, 7))), "new");
}

}  // namespace
}  // namespace kovalt
