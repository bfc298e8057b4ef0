#include "core/run/compare_thread.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/compare/compare_pair.h"
#include "core/log/log_header.h"
#include "core/param/run_front_end.h"
#include "core/param/run_roots.h"
#include "core/run/apply_folder_finishes.h"
#include "core/run/helper_front_end.h"
#include "core/run/listing_run.h"
#include "core/run/local_transfer.h"
#include "core/run/pairing_parts.h"
#include "core/run/part_rows.h"
#include "core/run/target_transfer.h"
#include "core/run/unread_rows.h"
#include "core/scan/scan_map.h"
#include "core/syncset/result_list.h"

namespace kovalt {

namespace {

// Below this many base records more pairing threads cost more than they save.
inline constexpr std::size_t kSplitMinimum = 8192;

struct PairingInput {
  const std::vector<ScanMap>& maps;
  const std::vector<int>& kinds;
  // The base map when nothing reads it after the pairing: its records are freed as the
  // pairing passes them, since a row keeps what it needs of them (the path store lives on).
  ScanMap* consumed_base = nullptr;
};

// Base records are freed in runs of this many.
inline constexpr ScanMap::Position kReleaseRun = 1 << 16;

// Classifies the base records [first, last) against every checked comparison folder and hands
// each row to emit(row, found) in the order of the sequential design. after_record runs after
// every base record; the run's progress counts the pairs and the files changed.
template <typename Emit, typename AfterRecord>
void PairRange(CSyncParam& p, const PairingInput& in, ScanMap::Position first,
               ScanMap::Position last, Emit&& emit, AfterRecord&& after_record) {
  const ScanMap& base_map = in.maps[0];
  const std::size_t n = in.maps.size();
  CGather base;
  CGather comp;
  ScanMap::Position released = first;
  RunProgress* progress = p.progress.get();
  const auto counted = [&](CResultRow&& row, bool found) {
    if (progress && p.execute != 0 && row.folder_flag == 0 &&
        (row.action_code & kOutcomeDone) != 0) {
      progress->Changed();
    }
    emit(std::move(row), found);
  };
  for (ScanMap::Position pos = first; pos < last && !p.Stopped(); ++pos) {
    if (in.consumed_base != nullptr && pos - released >= kReleaseRun) {
      in.consumed_base->ReleaseRecords(released, pos);
      released = pos;
    }
    base_map.Load(pos, base);
    const bool base_unread = base_map.IsUnread(base.relative_path, p.case_sensitive);
    std::int64_t pairs = 0;
    for (std::size_t b = 1; b < n; ++b) {
      if (!p.folders[b].check) continue;
      ++pairs;
      const ScanMap& comp_map = in.maps[b];
      const ScanMap::Position found = comp_map.Find(base, p.case_sensitive);
      // Where either side could not be read wholly, nothing is compared or copied: what the
      // listing missed is unknown, not missing.
      if (base_unread || comp_map.IsUnread(base.relative_path, p.case_sensitive)) {
        if (found != ScanMap::kNotFound) {
          comp_map.Load(found, comp);
          comp.present = 1;
        } else {
          comp = base;
          comp.size = 0;
          comp.present = 0;
        }
        CResultRow row;
        UnreadPairRow(static_cast<int>(b), base, comp, base_unread, row, p);
        counted(std::move(row), found != ScanMap::kNotFound);
        continue;
      }
      const bool cab_target = IsCabKind(in.kinds[b]) && p.execute != 0;
      if (found != ScanMap::kNotFound && base.folder == 0) {
        comp_map.Load(found, comp);
        comp.present = 1;
        CResultRow row;
        ComparePair(static_cast<int>(b), base, comp, row, p);
        counted(std::move(row), true);
      }
      if (found == ScanMap::kNotFound || cab_target) {
        comp = base;
        comp.size = 0;
        comp.kind = static_cast<std::uint16_t>(in.kinds[b]);
        comp.present = 0;
        CResultRow row;
        ComparePair(static_cast<int>(b), base, comp, row, p);
        counted(std::move(row), false);
      }
    }
    if (p.Stopped()) break;
    if (progress) progress->Paired(pairs, base.folder != 0 ? 0 : base.size);
    after_record();
  }
  if (in.consumed_base != nullptr) in.consumed_base->ReleaseRecords(released, last);
}

// True when an entry of the run is reached only through its target: its copies go through
// that target, which the helper threads' own copiers do not reach.
bool AnyThroughTarget(const CSyncParam& p) {
  return std::any_of(p.targets.begin(), p.targets.end(),
                     [](const ConnectedTarget& t) { return t.target && t.through_target; });
}

// True when the base folder is reached through its target and the comparison folders are not.
bool OnlyBaseThroughTarget(const CSyncParam& p) {
  for (std::size_t i = 1; i < p.targets.size(); ++i) {
    if (p.targets[i].target && p.targets[i].through_target) return false;
  }
  const ConnectedTarget* base = ConnectedTargetOf(p, 0);
  return base != nullptr && base->target && base->through_target;
}

// Whether the pairing may run on several threads: into an empty list, with enough records to be
// worth a thread. A synchronise copies on every thread, so it qualifies only into local folders
// (each thread has its own copier), from a local folder or from a base whose target each
// thread can read on its own, and without a backup archive (it has one writer).
bool MayPairInParts(const CSyncParam& p, const PairingInput& in, std::size_t checked) {
  if (p.rows_existed || in.maps[0].Size() < kSplitMinimum || checked == 0 ||
      std::thread::hardware_concurrency() < 2) {
    return false;
  }
  if (p.execute == 0) return true;
  if (p.compressed_backup != 0) return false;
  const bool local_base = IsFolderKind(in.kinds[0]) && !AnyThroughTarget(p);
  if (!local_base && !OnlyBaseThroughTarget(p)) return false;
  for (std::size_t b = 1; b < in.kinds.size(); ++b) {
    if (p.folders[b].check && !IsFolderKind(in.kinds[b])) return false;
  }
  return true;
}

// True when a helper thread needs a target of its own for a connected entry: the run reaches
// the entry only through its target (copies, contents compared), and that target is not for
// several threads at once.
bool NeedsTwin(const ConnectedTarget& connected) {
  return connected.target && connected.through_target &&
         !connected.traits.Has(TargetAbility::kParallelParts);
}

// The share of the base records one helper thread classifies, with its own context: its own
// front end for questions and status texts, its own copier (through targets where the run's
// entries are reached so), its own log.
struct PairingPart {
  PairingPart(const CSyncParam& p, std::size_t first_record, std::size_t last_record)
      : param(p), front_end(p.front_end), first(first_record), last(last_record) {
    param.front_end = &front_end;
    param.transfer = AnyThroughTarget(p) ? static_cast<FileTransfer*>(&target_transfer)
                                         : &transfer;
    param.backup = nullptr;
    param.log_text.clear();
  }
  // Gives the part its own instance of each target it may not share; false when one has none.
  bool TakeTwins(const CSyncParam& p) {
    for (std::size_t i = 0; i < p.targets.size(); ++i) {
      if (!NeedsTwin(p.targets[i])) continue;
      std::unique_ptr<FolderTarget> twin = p.targets[i].target->OpenReadingTwin();
      if (!twin) return false;
      param.targets[i].target = std::move(twin);
    }
    return true;
  }

  CSyncParam param;
  HelperFrontEnd front_end;
  LocalTransfer transfer;
  TargetTransfer target_transfer{&transfer};
  std::size_t first;
  std::size_t last;
  PartRows rows;
  std::thread thread;
};

// Splits the base records into parts: the first is classified on the calling thread, the
// others on helper threads. The first part's rows go into the list (and are announced) as they
// come; each other part keeps its rows until the parts before it are in, so the rows, their
// order and the log are those of one thread. A synchronise between local folders takes more
// parts than cores: its threads spend much of their time waiting on the file system. Where
// parts read through twins of targets, each twin lists its whole target again: one part a
// core, fewer for a large target (PairingPartCount). A target that cannot be shared and has no
// twin keeps the run on one thread.
bool PairInParts(CSyncParam& p, const PairingInput& in, std::size_t checked,
                 std::atomic<std::int64_t>& processed,
                 std::vector<std::vector<FolderFinish>>& finishes) {
  if (!MayPairInParts(p, in, checked)) return false;
  const std::size_t total = in.maps[0].Size();
  const bool twins = std::any_of(p.targets.begin(), p.targets.end(), NeedsTwin);
  const std::size_t part_count =
      PairingPartCount(total, std::thread::hardware_concurrency(), p.execute != 0, twins);
  std::vector<CResultRow>& rows = p.doc->rows;
  RunFrontEnd* fe = p.front_end;
  const bool announce = p.execute != 0 && p.pending_rows != nullptr && fe != nullptr;

  std::vector<std::unique_ptr<PairingPart>> parts;
  for (std::size_t k = 1; k < part_count; ++k) {
    parts.push_back(std::make_unique<PairingPart>(p, total * k / part_count,
                                                  total * (k + 1) / part_count));
    if (!parts.back()->TakeTwins(p)) return false;
  }
  const auto classify = [&in, &processed](PairingPart& pp) {
    PairRange(
        pp.param, in, static_cast<ScanMap::Position>(pp.first),
        static_cast<ScanMap::Position>(pp.last),
        [&](CResultRow&& row, bool found) { pp.rows.Push(std::move(row), found); },
        [&] { processed.fetch_add(1, std::memory_order_relaxed); });
  };
  for (auto& part : parts) {
    PairingPart& pp = *part;
    try {
      pp.thread = std::thread([&classify, &pp] { classify(pp); });
    } catch (const std::system_error&) {
      // Fewer threads than hoped: this part is classified after the first.
    }
  }

  const auto add_row = [&](CResultRow&& row, bool found) {
    const std::size_t index = rows.size();
    row.array_index = static_cast<std::int32_t>(index);
    rows.push_back(std::move(row));
    if (!announce) return;
    const std::size_t pending = p.pending_rows->Append(index);
    if (found) {
      fe->SendRunResult(index, pending);
    } else {
      fe->PostRunResult(index, pending);
    }
  };
  PairRange(p, in, 0, static_cast<ScanMap::Position>(total / part_count), add_row,
            [&] { processed.fetch_add(1, std::memory_order_relaxed); });

  for (auto& part : parts) {
    PairingPart& pp = *part;
    if (pp.thread.joinable()) {
      pp.thread.join();
    } else {
      classify(pp);
    }
    pp.rows.HandOver(add_row);
    p.log_text += pp.param.log_text;
    finishes.push_back(pp.transfer.TakeFolderFinishes());
  }
  return true;
}

}  // namespace

int CompareThread(CSyncParam& p, FolderListing* keep) {
  FolderListing listing;
  if (!BeginListingRun(p, /*delete_run=*/false, listing)) return 1;
  const std::vector<ScanMap>& maps = listing.maps;
  const std::size_t n = maps.size();
  CKovaltDoc& doc = *p.doc;
  RunFrontEnd* fe = p.front_end;

  // Copies go to local folders and share paths; other targets bring their own transfer.
  LocalTransfer local_transfer;
  if (p.transfer == nullptr) p.transfer = &local_transfer;
  // Entries reached only through their targets get their copies from the targets' transfer.
  FileTransfer* const given = p.transfer;
  TargetTransfer target_transfer(given);
  if (AnyThroughTarget(p)) p.transfer = &target_transfer;

  const ScanMap& base_map = maps[0];

  // Every base record gives at most one row per checked comparison folder: room for them all
  // up front spares the copies of a growing list.
  std::size_t checked = 0;
  for (std::size_t b = 1; b < n; ++b) checked += p.folders[b].check ? 1 : 0;
  if (!p.rows_existed) doc.rows.reserve(base_map.Size() * checked);
  if (p.progress) p.progress->BeginWork(static_cast<std::int64_t>(base_map.Size() * checked));

  LogCompareStart(p);

  std::atomic<std::int64_t> processed{0};
  // A plain compare's listing ends with the run: the base map is walked once and never
  // searched.
  ScanMap* consumed_base = nullptr;
  if (keep == nullptr) {
    consumed_base = &listing.maps[0];
    consumed_base->ReleaseLookup();
  }
  const PairingInput in{maps, listing.kinds, consumed_base};
  std::vector<std::vector<FolderFinish>> finishes;
  if (!PairInParts(p, in, checked, processed, finishes)) {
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
        [&] { processed.fetch_add(1, std::memory_order_relaxed); });
  }

  // Folders get their times (and bits) once everything inside them is written.
  if (p.execute != 0 && p.transfer != nullptr) {
    finishes.push_back(p.transfer->TakeFolderFinishes());
  }
  p.transfer = given == &local_transfer ? nullptr : given;
  if (p.execute != 0) {
    std::vector<FolderFinish> all;
    for (std::size_t b = 1; p.roots && b < p.roots->Count(); ++b) {
      FolderFinish root;
      if (p.roots->Created(b) &&
          ReadFolderFinish(RootFd(p.roots, 0), static_cast<int>(b), "", false, root)) {
        all.push_back(std::move(root));
      }
    }
    for (auto& part : finishes) {
      for (FolderFinish& finish : part) all.push_back(std::move(finish));
    }
    ApplyFolderFinishes(std::move(all), p);
  }
  if (keep != nullptr && !p.Stopped()) {
    *keep = std::move(listing);
    keep->handed_over = true;
    keep->list_holds_its_rows_only = !p.rows_existed;
  }
  FinishListingRun(p, processed.load());
  return 0;
}

}  // namespace kovalt
