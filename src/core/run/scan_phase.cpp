#include "core/run/scan_phase.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "core/archive/own_archives.h"
#include "core/archive/run_archive_check.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/param/run_question.h"
#include "core/param/run_roots.h"
#include "core/remote/connect_target.h"
#include "core/rows/gather.h"
#include "core/run/helper_front_end.h"
#include "core/run/overlapping_roots.h"
#include "core/scan/pool_fname.h"

namespace kovalt {

namespace {

struct HelperScan {
  HelperScan(std::size_t i, const CSyncParam& param)
      : index(i), context(param), front_end(param.front_end) {
    context.front_end = &front_end;
    context.log_text.clear();
  }
  std::size_t index;
  CSyncParam context;
  HelperFrontEnd front_end;
};

// The open root a local folder entry is listed from.
std::optional<int> ListingRoot(const CSyncParam& p, std::size_t i) {
  if (!p.roots || !p.roots->Has(i)) return std::nullopt;
  return p.roots->Fd(i);
}

bool ListsConcurrently(int kind) { return !IsFtpKind(kind); }

std::string FilledWithTwo(std::string_view format, std::string_view first,
                          std::string_view second) {
  std::string text(format);
  const std::size_t at = text.find("%s");
  text.replace(at, 2, first);
  text.replace(text.find("%s", at + first.size()), 2, second);
  return text;
}

// Folder entries that contain one another: a run that changes files is refused, a compare
// goes on after a warning. Returns whether the run may go on.
bool AcceptOverlaps(CSyncParam& p) {
  const std::optional<RootOverlap> overlap = FindOverlappingRoots(*p.roots);
  if (!overlap) return true;
  const bool refused = p.execute != 0;
  const std::string text =
      FilledWithTwo(refused ? kOverlapRefusedFormat : kOverlapWarningFormat,
                    p.roots->Folder(overlap->outer), p.roots->Folder(overlap->inner));
  LogLine(p.log_text, text);
  if (p.front_end) {
    AskInRun(p, text, "", QuestionButtons::kOk,
             refused ? QuestionIcon::kExclamation : QuestionIcon::kInformation);
  }
  return !refused;
}

// Lists the helper scans on up to `threads` threads. Returns when all are done.
// Each scan leaves out the places of its own entry in exclusions.
void RunHelperScans(std::vector<std::unique_ptr<HelperScan>>& scans, std::vector<ScanMap>& maps,
                    std::vector<ScanExclusions>& exclusions, CSyncParam& base_param,
                    std::size_t threads, const std::function<void()>& base_scan) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < scans.size();) {
      HelperScan& scan = *scans[k];
      ScanFolderTarget(maps[scan.index], scan.context.folders[scan.index], scan.context,
                       ListingRoot(scan.context, scan.index), &exclusions[scan.index]);
    }
  };
  std::vector<std::thread> pool;
  try {
    for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than hoped: the calling thread takes the rest after the base.
  }
  base_scan();
  work();
  for (std::thread& t : pool) t.join();
  // The helpers' log lines follow the base's, in folder order.
  for (const auto& scan : scans) base_param.log_text += scan->context.log_text;
}

}  // namespace

bool ConnectAllFolders(CSyncParam& p, std::vector<int>& kinds) {
  const std::size_t n = p.folders.size();
  kinds.assign(n, 0);
  p.roots = std::make_shared<RunRoots>(n);
  p.targets.assign(n, {});
  std::string home_directory;
  // Every entry is connected before anything is listed: folders that overlap are refused
  // before the run has read or changed anything.
  for (std::size_t i = 0; i < n; ++i) {
    CChkString& entry = p.folders[i];
    const int kind = ConnectTarget(static_cast<int>(i), p.folders, entry, home_directory, p);
    if (kind < 0) return false;
    kinds[i] = kind;
    entry.target_kind = kind;
  }
  p.case_sensitive = AllTargetsCaseSensitive(p);
  if (!AcceptOverlaps(p)) return false;
  return CheckRunArchives(p);
}

bool ScanAllFolders(CSyncParam& p, std::vector<ScanMap>& maps, std::vector<int>& kinds,
                    const std::function<void(std::size_t, int)>& before_scan) {
  PrepareScanFilters(p);
  const std::size_t n = p.folders.size();
  if (!ConnectAllFolders(p, kinds)) return false;
  // The run's own archives in the folders are not files of the sync set.
  std::vector<ScanExclusions> exclusions = OwnArchiveExclusions(p);

  std::vector<std::unique_ptr<HelperScan>> helpers;
  bool base_deferred = false;
  bool base_case_sensitive = false;
  for (std::size_t i = 0; i < n && !p.Stopped(); ++i) {
    const int kind = kinds[i];
    if (kind == 0) continue;
    if (before_scan) before_scan(i, kind);
    if (!ListsConcurrently(kind)) {
      const std::int64_t count =
          ScanFolderTarget(maps[i], p.folders[i], p, ListingRoot(p, i), &exclusions[i]);
      if (i == 0) {
        p.base_file_count = count;
        if (p.progress) p.progress->BaseListed();
      }
    } else if (i == 0) {
      base_deferred = true;
      base_case_sensitive = p.case_sensitive;
    } else {
      helpers.push_back(std::make_unique<HelperScan>(i, p));
    }
  }

  const bool last_case_sensitive = p.case_sensitive;
  auto base_scan = [&] {
    if (!base_deferred) return;
    p.case_sensitive = base_case_sensitive;
    p.base_file_count =
        ScanFolderTarget(maps[0], p.folders[0], p, ListingRoot(p, 0), &exclusions[0]);
    if (p.progress) p.progress->BaseListed();
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min(helpers.size(), cores > 1 ? cores - 1 : std::size_t{1});
  RunHelperScans(helpers, maps, exclusions, p, threads, base_scan);
  p.case_sensitive = last_case_sensitive;
  if (const std::string line = OwnArchivesLeftOutLine(exclusions, p); !line.empty()) {
    LogLine(p.log_text, line);
  }
  return true;
}

}  // namespace kovalt
