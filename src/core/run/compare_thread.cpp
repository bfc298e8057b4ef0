#include "core/run/compare_thread.h"

#include <string>
#include <vector>

#include "core/compare/compare_pair.h"
#include "core/compare/result_list.h"
#include "core/log/log_header.h"
#include "core/run/listing_run.h"
#include "core/run/local_transfer.h"
#include "core/run/run_front_end.h"
#include "core/scan/scan_map.h"

namespace kovalt {

namespace {

inline constexpr int kScanShare = 40;  // points of the progress bar the scan phase owns

}  // namespace

int CompareThread(CSyncParam& p) {
  std::vector<ScanMap> maps;
  std::vector<int> kinds;
  if (!BeginListingRun(p, kScanShare, maps, kinds)) return 1;
  const std::size_t n = maps.size();
  CKovaltDoc& doc = *p.doc;
  RunFrontEnd* fe = p.front_end;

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
  FinishListingRun(p, processed);
  return 0;
}

}  // namespace kovalt
