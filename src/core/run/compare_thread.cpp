#include "core/run/compare_thread.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/compare/compare_pair.h"
#include "core/compare/result_list.h"
#include "core/log/log_header.h"
#include "core/run/helper_front_end.h"
#include "core/run/listing_run.h"
#include "core/run/local_transfer.h"
#include "core/run/run_front_end.h"
#include "core/scan/scan_map.h"

namespace kovalt {

namespace {

inline constexpr int kScanShare = 40;  // points of the progress bar the scan phase owns
// Below this many base records a second pairing thread costs more than it saves.
inline constexpr std::size_t kSplitMinimum = 8192;

struct PairingInput {
  const std::vector<ScanMap>& maps;
  const std::vector<int>& kinds;
};

// Classifies the base records [first, last) against every checked comparison folder and hands
// each row to emit(row, found) in the order of the sequential design. after_record runs after
// every base record.
template <typename Emit, typename AfterRecord>
void PairRange(CSyncParam& p, const PairingInput& in, ScanMap::Position first,
               ScanMap::Position last, Emit&& emit, AfterRecord&& after_record) {
  const ScanMap& base_map = in.maps[0];
  const std::size_t n = in.maps.size();
  CGather base;
  CGather comp;
  for (ScanMap::Position pos = first; pos < last && !p.Stopped(); ++pos) {
    base_map.Load(pos, base);
    for (std::size_t b = 1; b < n; ++b) {
      if (!p.folders[b].check) continue;
      const ScanMap& comp_map = in.maps[b];
      const ScanMap::Position found = comp_map.Find(base, p.case_sensitive);
      const bool cab_target = (in.kinds[b] & 0xF0) == 0x20 && p.execute != 0;
      if (found != ScanMap::kNotFound && base.folder == 0) {
        comp_map.Load(found, comp);
        comp.present = 1;
        CResultRow row;
        ComparePair(static_cast<int>(b), base, comp, row, p);
        emit(std::move(row), true);
      }
      if (found == ScanMap::kNotFound || cab_target) {
        comp = base;
        comp.size = 0;
        comp.kind = static_cast<std::uint16_t>(in.kinds[b]);
        comp.present = 0;
        CResultRow row;
        ComparePair(static_cast<int>(b), base, comp, row, p);
        emit(std::move(row), false);
      }
    }
    if (p.Stopped()) break;
    after_record();
  }
}

bool IsLocalKind(int kind) { return kind == kKindLocal || kind == kKindShare; }

// Whether the pairing may run on two threads: into an empty list, with enough records to be
// worth a thread. A synchronise copies on both threads, so it qualifies only between local
// folders (each thread has its own copier) and without a backup archive (it has one writer).
bool MayPairInTwoHalves(const CSyncParam& p, const PairingInput& in, std::size_t checked) {
  if (p.rows_existed || in.maps[0].Size() < kSplitMinimum || checked == 0 ||
      std::thread::hardware_concurrency() < 2) {
    return false;
  }
  if (p.execute == 0) return true;
  if (p.compressed_backup != 0 || !IsLocalKind(in.kinds[0])) return false;
  for (std::size_t b = 1; b < in.kinds.size(); ++b) {
    if (p.folders[b].check && !IsLocalKind(in.kinds[b])) return false;
  }
  return true;
}

// Classifies the second half of the base records on a helper thread. Each half writes its rows
// into its own stretch of the list (a base record gives at most one row per checked folder),
// and the stretches are closed up afterwards, so the rows, their order and the log are those
// of one thread. The first half's rows are announced as they come, the second half's once
// they have their places.
bool PairInTwoHalves(CSyncParam& p, const PairingInput& in, std::size_t checked,
                     std::atomic<std::int64_t>& processed, const std::function<void()>& progress) {
  if (!MayPairInTwoHalves(p, in, checked)) return false;
  const std::size_t total = in.maps[0].Size();
  std::vector<CResultRow>& rows = p.doc->rows;
  const auto middle = static_cast<ScanMap::Position>(total / 2);
  const std::size_t second_start = middle * checked;
  rows.resize(total * checked);
  std::vector<std::uint8_t> second_found(rows.size() - second_start);
  RunFrontEnd* fe = p.front_end;
  const bool announce = p.execute != 0 && p.pending_rows != nullptr && fe != nullptr;

  CSyncParam helper_param = p;
  HelperFrontEnd helper_front_end(fe);
  LocalTransfer helper_transfer;
  helper_param.front_end = &helper_front_end;
  helper_param.transfer = &helper_transfer;
  helper_param.backup = nullptr;
  helper_param.log_text.clear();
  std::size_t second_count = 0;
  std::thread helper;
  try {
    helper = std::thread([&] {
      PairRange(
          helper_param, in, middle, static_cast<ScanMap::Position>(total),
          [&](CResultRow&& row, bool found) {
            second_found[second_count] = found ? 1 : 0;
            rows[second_start + second_count++] = std::move(row);
          },
          [&] { processed.fetch_add(1, std::memory_order_relaxed); });
    });
  } catch (const std::system_error&) {
    rows.clear();
    return false;
  }
  std::size_t first_count = 0;
  const auto announce_row = [&](std::size_t index, bool found) {
    rows[index].array_index = static_cast<std::int32_t>(index);
    if (!announce) return;
    const std::size_t pending = p.pending_rows->Append(index);
    if (found) {
      fe->SendRunResult(index, pending);
    } else {
      fe->PostRunResult(index, pending);
    }
  };
  PairRange(
      p, in, 0, middle,
      [&](CResultRow&& row, bool found) {
        rows[first_count] = std::move(row);
        announce_row(first_count++, found);
      },
      [&] {
        processed.fetch_add(1, std::memory_order_relaxed);
        progress();
      });
  helper.join();

  std::move(rows.begin() + static_cast<std::ptrdiff_t>(second_start),
            rows.begin() + static_cast<std::ptrdiff_t>(second_start + second_count),
            rows.begin() + static_cast<std::ptrdiff_t>(first_count));
  rows.resize(first_count + second_count);
  for (std::size_t k = 0; k < second_count; ++k) {
    announce_row(first_count + k, second_found[k] != 0);
  }
  p.log_text += helper_param.log_text;
  return true;
}

}  // namespace

int CompareThread(CSyncParam& p, FolderListing* keep) {
  FolderListing listing;
  if (!BeginListingRun(p, kScanShare, listing)) return 1;
  const std::vector<ScanMap>& maps = listing.maps;
  const std::size_t n = maps.size();
  CKovaltDoc& doc = *p.doc;
  RunFrontEnd* fe = p.front_end;

  // Copies go to local folders and share paths; other targets bring their own transfer.
  LocalTransfer local_transfer;
  if (p.transfer == nullptr) p.transfer = &local_transfer;

  const ScanMap& base_map = maps[0];
  const std::int64_t total = static_cast<std::int64_t>(base_map.Size());
  const int span = 100 - p.progress_position;

  // Every base record gives at most one row per checked comparison folder: room for them all
  // up front spares the copies of a growing list.
  std::size_t checked = 0;
  for (std::size_t b = 1; b < n; ++b) checked += p.folders[b].check ? 1 : 0;
  if (!p.rows_existed) doc.rows.reserve(base_map.Size() * checked);

  LogCompareStart(p);

  std::atomic<std::int64_t> processed{0};
  int shown_progress = -1;
  const auto progress = [&] {
    const std::int64_t done = processed.load(std::memory_order_relaxed);
    const int position = static_cast<int>(done * span / total) + kScanShare;
    if (fe && position != shown_progress) {
      fe->SetProgress(position);
      shown_progress = position;
    }
  };
  const PairingInput in{maps, listing.kinds};
  if (!PairInTwoHalves(p, in, checked, processed, progress)) {
    PairRange(
        p, in, 0, static_cast<ScanMap::Position>(base_map.Size()),
        [&](CResultRow&& row, bool found) {
          const std::size_t index = RegisterRow(doc, std::move(row), p.rows_existed);
          if (p.execute != 0 && p.pending_rows && fe) {
            const std::size_t pending = p.pending_rows->Append(index);
            if (found) {
              fe->SendRunResult(index, pending);
            } else {
              fe->PostRunResult(index, pending);
            }
          }
        },
        [&] {
          processed.fetch_add(1, std::memory_order_relaxed);
          progress();
        });
  }

  if (p.transfer == &local_transfer) p.transfer = nullptr;
  if (keep != nullptr && !p.Stopped()) {
    *keep = std::move(listing);
    keep->handed_over = true;
  }
  FinishListingRun(p, processed.load());
  return 0;
}

}  // namespace kovalt
