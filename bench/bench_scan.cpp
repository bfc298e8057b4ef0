// The folder scan beside find: PoolFname over a tree of N files, and
// `find DIR -printf '%s %T@ %p\n' > /dev/null` over the same tree, medians of interleaved
// runs with a warm cache; then the memory two scan maps of a million entries each take.
//
//   bench_scan [--files N] [--folders M] [--runs R] [--map-entries E] [DIR]
//
// Without DIR a tree of N files in M folders (two levels, deterministic names, sizes and
// times, sparse files) is made in /tmp/kovalt-bench-scan-N-M once and kept for later runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/param/sync_param.h"
#include "core/scan/pool_fname.h"
#include "core/scan/scan_address.h"
#include "core/scan/scan_map.h"

extern char** environ;

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Folders are d000/e000 .. as a square-ish two-level grid; file i lies in folder i % M.
std::string FolderName(long folder, long per_top) {
  char name[48];
  std::snprintf(name, sizeof name, "d%03ld/e%03ld", folder / per_top, folder % per_top);
  return name;
}

void MakeTree(const stdfs::path& root, long files, long folders) {
  const stdfs::path done = root.string() + ".complete";  // beside the tree, not in it
  if (stdfs::exists(done)) return;
  std::printf("making %ld files in %ld folders below %s\n", files, folders, root.c_str());
  const long per_top = std::max(1L, static_cast<long>(std::sqrt(static_cast<double>(folders))));
  for (long f = 0; f < folders; ++f) stdfs::create_directories(root / FolderName(f, per_top));
  for (long i = 0; i < files; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "/file_%07ld.dat", i);
    const std::string path = (root / FolderName(i % folders, per_top)).string() + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::perror(path.c_str());
      std::exit(1);
    }
    const std::uint64_t mix = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL;
    if (::ftruncate(fd, static_cast<off_t>(mix % 65536)) != 0) std::perror("ftruncate");
    const timespec times[2] = {{1704067200 + static_cast<time_t>(mix % 31536000), 0},
                               {1704067200 + static_cast<time_t>(mix % 31536000), 0}};
    ::futimens(fd, times);
    ::close(fd);
  }
  std::FILE* marker = std::fopen(done.c_str(), "w");
  if (marker) std::fclose(marker);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double TimeFind(const stdfs::path& root) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string dir = root.string();
  const char* argv[] = {"find", dir.c_str(), "-printf", "%s %T@ %p\n", nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::fprintf(stderr, "cannot start find\n");
    std::exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return seconds;
}

double TimeScan(const stdfs::path& root, std::size_t* entries) {
  kovalt::CSyncParam param;
  std::atomic<int> stop{0};
  param.stop = &stop;
  param.include_subfolders = 1;
  const kovalt::CChkString entry{true, 1, kovalt::SearchAddress(root.string())};
  const auto start = Clock::now();
  kovalt::ScanMap map;
  kovalt::ScanFolderTarget(map, entry, param);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  *entries = map.Size();
  return seconds;
}

long PeakRssKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Two maps of `entries` records each, with paths shaped like a generated tree's and added
// folder by folder (50 files each) as a scan adds them.
void MeasureMaps(long entries) {
  const long before = PeakRssKiB();
  kovalt::ScanMap maps[2];
  const auto start = Clock::now();
  for (kovalt::ScanMap& map : maps) {
    for (long i = 0; i < entries; ++i) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "/d%03ld/e%03ld/file_%07ld.dat", i / 50 / 141,
                    i / 50 % 141, i);
      map.Add(kovalt::ScanEntry{buffer, 1704067200 + i, static_cast<std::uint64_t>(i), 1, false},
              false);
    }
  }
  const double fill = std::chrono::duration<double>(Clock::now() - start).count();
  const auto look_start = Clock::now();
  std::size_t found = 0;
  for (long i = 0; i < entries; ++i) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "/D%03ld/e%03ld/FILE_%07ld.dat", i / 50 / 141,
                  i / 50 % 141, i);
    found += maps[1].Find(buffer, false, false) != kovalt::ScanMap::kNotFound;
  }
  const double look = std::chrono::duration<double>(Clock::now() - look_start).count();
  std::printf("scan maps: 2 x %ld entries: %.1f MB held (%.1f bytes per entry), peak RSS "
              "+%.1f MB; filled in %.3f s, %zu case-blind lookups in %.3f s\n",
              entries, (maps[0].MemoryBytes() + maps[1].MemoryBytes()) / 1e6,
              static_cast<double>(maps[0].MemoryBytes()) / static_cast<double>(entries),
              (PeakRssKiB() - before) / 1024.0, fill, found, look);
}

}  // namespace

int main(int argc, char** argv) {
  long files = 100000;
  long folders = 2000;
  int runs = 7;
  long map_entries = 1000000;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() { return i + 1 < argc ? std::atol(argv[++i]) : 0L; };
    if (arg == "--files") {
      files = value();
    } else if (arg == "--folders") {
      folders = value();
    } else if (arg == "--runs") {
      runs = static_cast<int>(value());
    } else if (arg == "--map-entries") {
      map_entries = value();
    } else {
      dir = arg;
    }
  }
  stdfs::path root = dir;
  if (dir.empty()) {
    root = "/tmp/kovalt-bench-scan-" + std::to_string(files) + "-" + std::to_string(folders);
    MakeTree(root, files, folders);
  }

  std::size_t entries = 0;
  TimeScan(root, &entries);  // warm the cache
  TimeFind(root);
  std::vector<double> scans, finds;
  for (int r = 0; r < runs; ++r) {
    scans.push_back(TimeScan(root, &entries));
    finds.push_back(TimeFind(root));
  }
  const double scan = Median(scans);
  const double find = Median(finds);
  std::printf("PoolFname: %zu entries in %.3f s (median of %d)\n", entries, scan, runs);
  std::printf("find -printf '%%s %%T@ %%p\\n': %.3f s (median of %d)\n", find, runs);
  std::printf("ratio PoolFname / find: %.2f\n", scan / find);
  std::printf("peak RSS after the scans: %.1f MB\n", PeakRssKiB() / 1024.0);
  if (map_entries > 0) MeasureMaps(map_entries);
  return 0;
}
