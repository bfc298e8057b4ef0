// The progress line of a run on the terminal, made from the run's figures.
#include <gtest/gtest.h>

#include <string>

#include "cli/progress_printer.h"

namespace kovalt {
namespace {

// Percentages are cut off rather than rounded (57.9 shows 57%), and seconds left are shown as
// minutes and seconds (6.4 shows 0:06). The speed is bytes over working_seconds: 1.5 GiB over 10 s
// is 153.6 MiB/s. removing changes "copied" to "removed".
TEST(ProgressPrinterTest, LineShowsTheFiguresOfEachPhase) {
  const std::uint64_t gib = 1ull << 30;
  const struct Case {
    const char* phase;
    RunProgressFigures figures;
    bool removing;
    double working_seconds;
    const char* line;
  } cases[] = {
      {"データ収集中: /data", {.phase = RunPhase::kListing, .percent = 12.7, .listed = 12345},
       false, 0, "データ収集中: /data  12%  listed 12,345"},
      {"同期",
       {.phase = RunPhase::kWorking, .percent = 57.9, .seconds_left = 6.4, .pairs_done = 58000,
        .pairs_total = 102000, .changed = 1200, .bytes_copied = 3 * gib / 2},
       false, 10, "同期  57%  0:06 left  pairs 58,000/102,000  1,200 copied  1.5 GiB, 153.6 MiB/s"},
      {"増分削除",
       {.phase = RunPhase::kWorking, .percent = 99.9, .seconds_left = 0.2, .pairs_done = 10,
        .pairs_total = 10, .changed = 4},
       true, 0, "増分削除  99%  0:00 left  pairs 10/10  4 removed"},
      {"同期",
       {.phase = RunPhase::kDone, .percent = 100, .seconds_left = 0, .pairs_done = 3,
        .pairs_total = 3},
       false, 0, "同期  100%  0:00 left  pairs 3/3"},
  };
  // Line is a static function of its arguments, so each case is checked on its own.
  for (const Case& c : cases) {
    EXPECT_EQ(cli::ProgressPrinter::Line(c.phase, c.figures, c.removing, c.working_seconds),
              c.line);
  }
}

TEST(ProgressPrinterTest, FolderNamesCannotDriveTheTerminal) {
  // A folder named with escape sequences (window title, clear screen, an 8-bit CSI) is listed.
  const RunProgressFigures listing{.phase = RunPhase::kListing, .listed = 7};
  // The escape byte, the bell and the newline each become '?', and the two-byte sequence \xC2\x9B
  // becomes a single '?', while the Japanese label is kept. The literal is split before "1m"
  // because otherwise the hex escape would take in the 1.
  EXPECT_EQ(cli::ProgressPrinter::Line("データ収集中: a\x1b]0;x\x07\x1b[2J\xC2\x9B" "1m\nb", listing,
                                       false, 0),
            "データ収集中: a?]0;x??[2J?1m?b  0%  listed 7");
}

}  // namespace
}  // namespace kovalt
