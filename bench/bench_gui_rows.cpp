// The desktop program's result list at a million rows: the time from a run's end message to
// the list being shown, a sort by a column click, paging through the list, and the memory of
// the program holding the rows. Runs on the offscreen platform; prints one line per figure.
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/rows/result_row.h"
#include "core/settings/settings_stores.h"
#include "gui/app_context.h"
#include "gui/flist_ctrl.h"
#include "gui/kovalt_view.h"
#include "gui/main_frame.h"
#include "gui/result_table_model.h"

namespace {

constexpr std::size_t kRows = 1'000'000;

class NoQuestions : public kovalt::Questioner {
 public:
  kovalt::Answer Ask(std::string_view, std::string_view, kovalt::QuestionButtons,
                     kovalt::QuestionIcon) override {
    return kovalt::Answer::kOk;
  }
};

// Returns the resident set size in MiB.
double RssMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// Rows as a compare of a large tree makes them: a path per file, both stamps, sizes.
void FillRows(std::vector<kovalt::CResultRow>& rows) {
  rows.reserve(kRows);
  std::uint64_t x = 88172645463325252ULL;
  for (std::size_t i = 0; i < kRows; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    kovalt::CResultRow row;
    row.array_index = static_cast<std::int32_t>(i);
    row.relative_path = "/Folder" + std::to_string(x % 2000) + "/資料_" +
                        std::to_string(x % 99991) + ".TXT";
    const auto seconds = static_cast<std::int64_t>(x % 100'000'000);
    row.base_stamp = kovalt::FormatRowStamp(1'600'000'000 + seconds);
    row.comp_stamp = kovalt::FormatRowStamp(1'600'000'000 + seconds * 9 / 10);
    row.base_size = x % 1'000'000;
    row.comp_size = x % 900'000;
    row.folder_letter = 'A';
    const std::uint32_t codes[] = {1, 2, 4, 5, 8};
    row.action_code = codes[x % 5];
    row.result_text = "更新対象です。";
    row.action_text = "上書きコピーします。";
    rows.push_back(std::move(row));
  }
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::string home = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                           "/kovalt-bench-gui.conf";
  kovalt::SettingsStores stores(home);
  NoQuestions questions;
  kovalt::gui::AppContext app(stores, questions, 1600, 1000);
  kovalt::gui::CMainFrame frame(app);
  frame.resize(1280, 900);
  frame.show();
  kovalt::gui::CKovaltView* view = frame.NewDocument();
  QApplication::processEvents();
  const double rss_empty = RssMiB();

  // The run: the list is empty while the worker fills the rows.
  view->Results()->BeginRun(false);
  FillRows(view->Set().doc.rows);
  const double rss_rows = RssMiB();

  // The end message: rebuild through the display filter, and paint the first page.
  auto start = std::chrono::steady_clock::now();
  view->OnRunEnd();
  view->ResultList()->viewport()->repaint();
  const double shown = Seconds(start);
  const double rss_shown = RssMiB();

  // A click on the name column: sort a million rows and show them again.
  start = std::chrono::steady_clock::now();
  QHeaderView* header = view->ResultList()->horizontalHeader();
  emit header->sectionClicked(0);
  view->ResultList()->viewport()->repaint();
  const double sorted = Seconds(start);

  // Paging: 200 jumps spread over the whole list, each painted.
  QScrollBar* bar = view->ResultList()->verticalScrollBar();
  start = std::chrono::steady_clock::now();
  constexpr int kPages = 200;
  for (int i = 0; i < kPages; ++i) {
    bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * i / (kPages - 1)));
    view->ResultList()->viewport()->repaint();
  }
  const double per_page = Seconds(start) / kPages;

  std::printf("rows: %zu shown: %d\n", view->Set().doc.rows.size(), view->Results()->rowCount());
  std::printf("end of run to list shown: %.1f ms\n", shown * 1000);
  std::printf("column click sort and show: %.1f ms\n", sorted * 1000);
  std::printf("page jump and paint: %.2f ms per page\n", per_page * 1000);
  std::printf("memory: %.0f MiB with an empty window, %.0f MiB with the rows, %.0f MiB shown "
              "(%.0f bytes per row for the list)\n",
              rss_empty, rss_rows, rss_shown, (rss_shown - rss_rows) * 1048576.0 / kRows);
  std::remove(home.c_str());
  return 0;
}
