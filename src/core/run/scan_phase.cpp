#include "core/run/scan_phase.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "core/compare/gather.h"
#include "core/remote/connect_target.h"
#include "core/run/helper_front_end.h"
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

bool ListsConcurrently(int kind) { return (kind & 0x0F) != kKindFtp; }

// Lists the helper scans on up to `threads` threads. Returns when all are done.
void RunHelperScans(std::vector<std::unique_ptr<HelperScan>>& scans, std::vector<ScanMap>& maps,
                    CSyncParam& base_param, std::size_t threads,
                    const std::function<void()>& base_scan) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < scans.size();) {
      HelperScan& scan = *scans[k];
      ScanFolderTarget(maps[scan.index], scan.context.folders[scan.index], scan.context);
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

bool ScanAllFolders(CSyncParam& p, std::vector<ScanMap>& maps, std::vector<int>& kinds,
                    const std::function<void(std::size_t, int)>& before_scan) {
  PrepareScanFilters(p);
  const std::size_t n = p.folders.size();
  std::vector<std::unique_ptr<HelperScan>> helpers;
  bool base_deferred = false;
  bool base_case_sensitive = false;
  bool connected = true;
  std::string home_directory;
  for (std::size_t i = 0; i < n; ++i) {
    CChkString& entry = p.folders[i];
    const int kind = ConnectTarget(static_cast<int>(i), p.folders, entry, home_directory, p);
    if (kind < 0) {
      connected = false;
      break;
    }
    kinds[i] = kind;
    entry.target_kind = kind;
    if (kind != 0) {
      if (before_scan) before_scan(i, kind);
      if (!ListsConcurrently(kind)) {
        const std::int64_t count = ScanFolderTarget(maps[i], entry, p);
        if (i == 0) p.base_file_count = count;
      } else if (i == 0) {
        base_deferred = true;
        base_case_sensitive = p.case_sensitive;
      } else {
        helpers.push_back(std::make_unique<HelperScan>(i, p));
      }
    }
    if (p.Stopped()) break;
  }

  if (!connected) return false;
  const bool last_case_sensitive = p.case_sensitive;
  auto base_scan = [&] {
    if (!base_deferred) return;
    p.case_sensitive = base_case_sensitive;
    p.base_file_count = ScanFolderTarget(maps[0], p.folders[0], p);
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min(helpers.size(), cores > 1 ? cores - 1 : std::size_t{1});
  RunHelperScans(helpers, maps, p, threads, base_scan);
  p.case_sensitive = last_case_sensitive;
  return true;
}

}  // namespace kovalt
