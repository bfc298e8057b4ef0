// Content comparison beside rsync: comparison method 3 over two identical trees of four
// 512 MiB files, warm cache, against `rsync -a -c -n` on the same trees. Also times the two
// ways of reading a pair (byte comparison, SHA-256 of both sides at once) on their own.
// The trees are made under $TMPDIR (or /tmp) and removed at the end.
//
//   bench_hash [runs]      (default 3 runs; the median is reported)
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "core/compare/compare_pair.h"
#include "core/compare/file_content.h"
#include "core/param/sync_param.h"

namespace {

namespace fs = std::filesystem;
using kovalt::CGather;

// Each tree holds 4 files of 512 MiB, 2 GiB per side; kTime is stamped on every file of both
// trees, so base and comparison sides agree in size and time and only the contents decide.
constexpr int kFiles = 4;
constexpr std::size_t kFileSize = std::size_t{512} << 20;
constexpr std::int64_t kTime = 1700000000;

using kovalt::bench::Median;
using kovalt::bench::Seconds;

// Writes the same pseudo-random file into both trees.
void WritePair(const fs::path& a, const fs::path& b, std::uint64_t seed) {
  // The file is written in 1 MiB blocks, 512 of them for 512 MiB, and each block goes to both
  // files before the next is made, so the pair is byte for byte identical.
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::vector<std::uint64_t> block(kBlock / sizeof(std::uint64_t));
  const int fa = ::open(a.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int fb = ::open(b.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The seed is mixed into the start state, so seeds 0 to 3 give four different files; each word
  // is the next state of a shift-and-xor generator.
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL + 1;
  for (std::size_t done = 0; done < kFileSize; done += kBlock) {
    for (std::uint64_t& word : block) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      word = x;
    }
    // A short write on either side ends the program, since a pair written only in part would not
    // be identical.
    if (::write(fa, block.data(), kBlock) != static_cast<ssize_t>(kBlock) ||
        ::write(fb, block.data(), kBlock) != static_cast<ssize_t>(kBlock)) {
      std::perror("write");
      std::exit(1);
    }
  }
  // Access and modification times are both set to kTime, on both files of the pair.
  const timespec times[2] = {{kTime, 0}, {kTime, 0}};
  ::futimens(fa, times);
  ::futimens(fb, times);
  ::close(fa);
  ::close(fb);
}

// The file is read to its end and the bytes are dropped; only the effect on the page cache
// matters.
void ReadWhole(const fs::path& path) {
  std::vector<char> buffer(std::size_t{1} << 20);
  const int fd = ::open(path.c_str(), O_RDONLY);
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
}

// Runs a program with an argument vector (no shell), output discarded; returns its status.
int Run(std::vector<std::string> args) {
  // The pointers point into the strings of args, which is taken by value so that data() is
  // writable and lives until the spawn is done; execution needs the closing nullptr.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output goes to /dev/null; error output still reaches the terminal.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // -1 when the program cannot be started; otherwise the raw waitpid status, which is 0 only for a
  // normal exit with code 0.
  if (error != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// True only when `program --version` can be started and exits with code 0.
bool Installed(const char* program) { return Run({program, "--version"}) == 0; }

}  // namespace

int main(int argc, char** argv) {
  // A zero, negative or non-numeric argument still gives one run.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "kovalt-bench-hash-XXXXXX");
  // mkdtemp replaces the XXXXXX with a unique suffix and makes the folder.
  const fs::path root = ::mkdtemp(pattern.data());
  const fs::path src = root / "src";
  const fs::path dst = root / "dst";
  fs::create_directories(src);
  fs::create_directories(dst);

  std::printf("making 2 x %d files of %zu MiB under %s\n", kFiles, kFileSize >> 20,
              root.c_str());
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) {
    names.push_back("file" + std::to_string(i) + ".bin");
    WritePair(src / names.back(), dst / names.back(), static_cast<std::uint64_t>(i));
  }
  for (const std::string& name : names) {  // warm the cache
    ReadWhole(src / name);
    ReadWhole(dst / name);
  }

  kovalt::CSyncParam param;
  std::atomic<int> stop{0};
  param.stop = &stop;
  // The first entry is the base side, the second the comparison side.
  param.folders = {{true, 1, src.string() + "/"}, {true, 1, dst.string() + "/"}};
  param.compare.method = 3;
  param.compare.exception = 0;

  std::vector<double> kovalt_times, bytes_times, sha_times, rsync_times;
  int same = 0;
  for (int r = 0; r < runs; ++r) {
    // Reset each run, so the figure printed and the exit status reflect only the last run.
    same = 0;
    kovalt_times.push_back(Seconds([&] {
      for (const std::string& name : names) {
        // Both sides get the same name, time and size, so ComparePair has to read the contents; a
        // return of 0 counts the pair as the same.
        const CGather base{name, kTime, kFileSize, kovalt::kKindLocal, 1, 0, 0};
        CGather comp = base;
        kovalt::CResultRow row;
        same += kovalt::ComparePair(1, base, comp, row, param) == 0;
      }
    }));
    bytes_times.push_back(Seconds([&] {
      for (const std::string& name : names) {
        // The results are dropped; these two loops only time each way of reading a pair.
        kovalt::CompareFileBytes(src / name, dst / name, stop);
      }
    }));
    sha_times.push_back(Seconds([&] {
      for (const std::string& name : names) {
        kovalt::Sha256FilePair(src / name, dst / name, stop);
      }
    }));
  }
  // rsync runs after all runs of the three loops above, not interleaved with them.
  const bool have_rsync = Installed("rsync");
  if (have_rsync) {
    for (int r = 0; r < runs; ++r) {
      rsync_times.push_back(Seconds([&] {
        // -c makes rsync checksum both sides in full and -n keeps it from copying anything.
        Run({"rsync", "-a", "-c", "-n", src.string() + "/", dst.string() + "/"});
      }));
    }
  }

  const double kovalt_median = Median(kovalt_times);
  std::printf("pairs classified same: %d of %d\n", same, kFiles);
  std::printf("method 3 (ComparePair, byte comparison): %.3f s\n", kovalt_median);
  std::printf("  byte comparison alone:                 %.3f s\n", Median(bytes_times));
  std::printf("  SHA-256 of both sides at once:         %.3f s\n", Median(sha_times));
  if (have_rsync) {
    const double rsync_median = Median(rsync_times);
    std::printf("rsync -a -c -n:                          %.3f s\n", rsync_median);
    std::printf("ratio method 3 / rsync:                  %.2f\n", kovalt_median / rsync_median);
  } else {
    std::printf("rsync is not installed: no peer figure\n");
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  // Exits with 1 if any pair of the last run was not classified as the same.
  return same == kFiles ? 0 : 1;
}
