// The copy of large files beside cp: four 512 MiB files copied into an empty folder by
// LocalTransfer (as a synchronise run does), by `cp -a --reflink=never` and by `cat > file`
// (the floor of a plain read and write), interleaved run by run, warm cache. Every copy is
// removed and flushed before the next command starts. The files are made under $TMPDIR (or
// /tmp) and removed at the end.
//
//   bench_copy [runs]      (default 5 runs; medians and the ratio to cp are reported)
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "core/param/sync_param.h"
#include "core/run/local_transfer.h"

namespace {

namespace fs = std::filesystem;
using kovalt::CGather;

constexpr int kFiles = 4;
constexpr std::size_t kFileSize = std::size_t{512} << 20;
constexpr std::int64_t kTime = 1700000000;

using kovalt::bench::Median;
using kovalt::bench::Seconds;

void WriteFile(const fs::path& path, std::uint64_t seed) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::vector<std::uint64_t> block(kBlock / sizeof(std::uint64_t));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL + 1;
  for (std::size_t done = 0; done < kFileSize; done += kBlock) {
    for (std::uint64_t& word : block) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      word = x;
    }
    if (::write(fd, block.data(), kBlock) != static_cast<ssize_t>(kBlock)) {
      std::perror("write");
      std::exit(1);
    }
  }
  const timespec times[2] = {{kTime, 0}, {kTime, 0}};
  ::futimens(fd, times);
  ::close(fd);
}

void ReadWhole(const fs::path& path) {
  std::vector<char> buffer(std::size_t{1} << 20);
  const int fd = ::open(path.c_str(), O_RDONLY);
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
}

// Runs a program with an argument vector (no shell), its output going to out_path (or
// nowhere); returns its exit status.
int Run(std::vector<std::string> args, const char* out_path = "/dev/null") {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Removes a copy and writes back what the removal left dirty, so that no command pays for
// the one before it.
void Discard(const fs::path& folder) {
  fs::remove_all(folder);
  ::sync();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "kovalt-bench-copy-XXXXXX");
  const fs::path root = ::mkdtemp(pattern.data());
  const fs::path src = root / "src";
  const fs::path dst = root / "dst";
  fs::create_directories(src);

  std::printf("making %d files of %zu MiB under %s\n", kFiles, kFileSize >> 20, root.c_str());
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) {
    names.push_back("file" + std::to_string(i) + ".bin");
    WriteFile(src / names.back(), static_cast<std::uint64_t>(i));
  }
  ::sync();
  for (const std::string& name : names) ReadWhole(src / name);  // warm the cache

  std::atomic<int> stop{0};
  const auto kovalt_copy = [&] {
    kovalt::CSyncParam param;
    param.stop = &stop;
    param.option_flags = kovalt::kOptDuplicateCopy | kovalt::kOptOverwrite | kovalt::kOptSubfolders;
    param.folders = {{true, 1, src.string() + "/*.*"}, {true, 1, dst.string() + "/*.*"}};
    kovalt::LocalTransfer transfer;
    int done = 0;
    for (const std::string& name : names) {
      const CGather source{name, kTime, kFileSize, kovalt::kKindLocal, 1, 0, 0};
      CGather destination{name, 0, 0, kovalt::kKindLocal, 0, 0, 1};
      done += transfer.TransferFile(param.folders[0].address, param.folders[1].address, source,
                                    destination, 0, param) == kovalt::kOutcomeCodeDone;
    }
    if (done != kFiles) {
      std::fprintf(stderr, "kovalt copied %d of %d files\n%s", done, kFiles,
                   param.log_text.c_str());
      std::exit(1);
    }
  };
  const auto cp_copy = [&] { Run({"cp", "-a", "--reflink=never", src.string(), dst.string()}); };
  const auto cat_copy = [&] {
    fs::create_directories(dst);
    for (const std::string& name : names) {
      Run({"cat", (src / name).string()}, (dst / name).c_str());
    }
  };

  // One untimed round first: the first writes after making the files pay for what the
  // system still has to settle, whichever command comes first.
  for (const std::function<void()>& copy :
       {std::function<void()>(kovalt_copy), std::function<void()>(cp_copy),
        std::function<void()>(cat_copy)}) {
    copy();
    Discard(dst);
  }
  std::vector<double> kovalt_times, cp_times, cat_times;
  for (int r = 0; r < runs; ++r) {
    // Each run in a different order, so that no command always follows the same one.
    const std::function<void()> steps[] = {
        [&] { kovalt_times.push_back(Seconds(kovalt_copy)); },
        [&] { cp_times.push_back(Seconds(cp_copy)); },
        [&] { cat_times.push_back(Seconds(cat_copy)); },
    };
    for (int k = 0; k < 3; ++k) {
      steps[(r + k) % 3]();
      Discard(dst);
    }
    std::printf("run %d: kovalt %.3f s, cp -a %.3f s, cat %.3f s\n", r + 1, kovalt_times.back(),
                cp_times.back(), cat_times.back());
  }

  const double kovalt_median = Median(kovalt_times);
  const double cp_median = Median(cp_times);
  std::printf("median of %d runs, %d x %zu MiB:\n", runs, kFiles, kFileSize >> 20);
  std::printf("  kovalt (LocalTransfer):   %.3f s\n", kovalt_median);
  std::printf("  cp -a --reflink=never:    %.3f s\n", cp_median);
  std::printf("  cat > file:               %.3f s\n", Median(cat_times));
  std::printf("  ratio kovalt / cp:        %.2f\n", kovalt_median / cp_median);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
