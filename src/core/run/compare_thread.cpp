#include "core/run/compare_thread.h"

#include <string>
#include <vector>

#include "core/compare/compare_pair.h"
#include "core/compare/result_list.h"
#include "core/compare/result_sort.h"
#include "core/log/log_file.h"
#include "core/log/log_header.h"
#include "core/log/log_texts.h"
#include "core/log/run_log.h"
#include "core/run/local_transfer.h"
#include "core/run/run_front_end.h"
#include "core/run/scan_phase.h"
#include "core/scan/scan_map.h"

namespace kovalt {

namespace {

inline constexpr std::string_view kCollecting = "データ収集中";
inline constexpr int kScanShare = 40;  // points of the progress bar the scan phase owns

}  // namespace

int CompareThread(CSyncParam& p) {
  p.idle->store(0);
  const std::size_t n = p.folders.size();
  if (n == 0 || p.doc == nullptr) {
    p.idle->store(1);
    return 1;
  }
  RunFrontEnd* fe = p.front_end;
  std::vector<ScanMap> maps(n);
  std::vector<int> kinds(n, 0);
  if (fe) {
    fe->ShowStatus(kCollecting);
    fe->SetProgress(0);
  }
  p.progress_position = 0;
  p.progress_step_per_folder = static_cast<int>(kScanShare / n);
  p.base_file_count = 0;

  if (!ScanAllFolders(p, maps, kinds)) {
    p.idle->store(1);
    return 1;
  }

  CKovaltDoc& doc = *p.doc;
  if (p.execute == 0) doc.rows.clear();
  doc.row_index.clear();
  p.rows_existed = !doc.rows.empty();

  // Copies go to local folders and share paths; other targets bring their own transfer.
  LocalTransfer local_transfer;
  if (p.transfer == nullptr) p.transfer = &local_transfer;

  const ScanMap& base_map = maps[0];
  const std::int64_t total = static_cast<std::int64_t>(base_map.Size());
  const int span = 100 - p.progress_position;

  LogCompareStart(p);

  std::int64_t processed = 0;
  int shown_progress = -1;
  CGather base;
  CGather comp;
  for (ScanMap::Position pos = 0; pos < base_map.Size() && !p.Stopped(); ++pos) {
    base_map.Load(pos, base);
    for (std::size_t b = 1; b < n; ++b) {
      if (!p.folders[b].check) continue;
      ScanMap& comp_map = maps[b];
      const ScanMap::Position found = comp_map.Find(base, p.case_sensitive);
      const bool cab_target = (kinds[b] & 0xF0) == 0x20 && p.execute != 0;
      if (found != ScanMap::kNotFound && base.folder == 0) {
        comp_map.Load(found, comp);
        comp.present = 1;
        CResultRow row;
        ComparePair(static_cast<int>(b), base, comp, row, p);
        const std::size_t index = RegisterRow(doc, std::move(row), p.rows_existed);
        if (p.execute != 0 && p.pending_rows && fe) {
          fe->SendRunResult(index, p.pending_rows->Append(index));
        }
      }
      if (found == ScanMap::kNotFound || cab_target) {
        comp = base;
        comp.size = 0;
        comp.kind = static_cast<std::uint16_t>(kinds[b]);
        comp.present = 0;
        CResultRow row;
        ComparePair(static_cast<int>(b), base, comp, row, p);
        const std::size_t index = RegisterRow(doc, std::move(row), p.rows_existed);
        if (p.execute != 0 && p.pending_rows && fe) {
          fe->PostRunResult(index, p.pending_rows->Append(index));
        }
      }
    }
    if (p.Stopped()) break;
    ++processed;
    const int position = static_cast<int>(processed * span / total) + kScanShare;
    if (fe && position != shown_progress) {
      fe->SetProgress(position);
      shown_progress = position;
    }
  }

  if (p.transfer == &local_transfer) p.transfer = nullptr;
  bool second_direction = false;
  FinishListingRun(p, processed, second_direction);
  return 0;
}

void FinishListingRun(CSyncParam& p, std::int64_t processed, bool& sort_second_direction) {
  RunFrontEnd* fe = p.front_end;
  if (fe) fe->SetProgress(100);
  if (processed == 0) LogLine(p.log_text, kNothingProcessedLine);

  // The date-group backup of method 1 is finished by the backup work; without it the log file
  // is written as usual.
  WriteLogFileIfWanted(p);

  p.idle->store(1);
  if (p.execute == 0 || !p.rows_existed) {
    SortAfterRun(*p.doc, p.sort_after_run, sort_second_direction);
    if (fe) fe->PostRunEnd();
  }
  if (!p.Stopped() && fe) fe->SetProgress(0);
  if (fe) fe->ShowStatus(std::to_string(processed) + " File(s)");
  if (p.completion) p.completion->Set();
}

}  // namespace kovalt
