// Backing up changed files into a new ZIP archive, beside `zip -q -r` of the same files: every
// file of a tree goes through the backup driver (BackupToCompressFile, method 0, the archive in
// a fixed folder) and the run's archives are released, which puts the complete archive in
// place; zip archives the same tree. Runs are interleaved, the cache is warm, and each archive
// is removed before the next command. With an entry count, both add to a copy of an existing
// archive of that many small entries instead (the copy is put in place untimed before each
// run): the case of a backup archive that has grown over many runs.
//
//   bench_backup [runs] [tree|-] [entries]   (default 5 runs over a new `kovalt-gen tree` of
//                                 1,000 files in 50 folders under $TMPDIR or /tmp; no
//                                 existing archive)
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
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
#include "core/run/run_archives.h"

namespace {

namespace fs = std::filesystem;

using kovalt::bench::Median;
using kovalt::bench::Seconds;

// Runs a program with an argument vector (no shell) in cwd, its output dropped; returns its
// exit status.
int Run(std::vector<std::string> args, const fs::path& cwd) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "kovalt-bench-backup-XXXXXX");
  const fs::path root = ::mkdtemp(pattern.data());
  fs::path tree = root / "tree";
  const long existing = argc > 3 ? std::atol(argv[3]) : 0;
  if (argc > 2 && std::string(argv[2]) != "-") {
    tree = argv[2];
  } else if (Run({KOVALT_GEN, "tree", tree.string(), "--files", "1000", "--folders", "50"},
                 root) != 0) {
    std::fprintf(stderr, "kovalt-gen failed\n");
    return 1;
  }
  const fs::path out = root / "out";
  fs::create_directories(out);

  std::vector<std::string> files;
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    if (!entry.is_regular_file()) continue;
    files.push_back(entry.path().lexically_relative(tree).string());
    bytes += entry.file_size();
  }
  std::sort(files.begin(), files.end());
  std::printf("%zu files, %.1f MiB, in %s\n", files.size(), bytes / 1048576.0, tree.c_str());

  std::atomic<int> stop{0};
  const auto kovalt_backup = [&] {
    kovalt::CSyncParam param;
    param.stop = &stop;
    param.execute = 1;
    param.compressed_backup = 1;
    param.archive_location_mode = 2;
    param.fixed_archive_folder = out.string();
    param.folders = {{true, 1, (root / "Projects").string() + "/*.*"},
                     {true, 1, tree.string() + "/*.*"}};
    kovalt::RunArchives archives;
    archives.Attach(param);
    for (const std::string& file : files) {
      param.backup->BackupToCompressFile(param.folders[0].address, 0, param.folders[1].address,
                                         file, param);
    }
    if (!archives.Release(param) || !param.log_text.empty()) {
      std::fprintf(stderr, "backup failed:\n%s", param.log_text.c_str());
      std::exit(1);
    }
  };
  const auto zip_archive = [&] {
    if (Run({"zip", "-q", "-r", (out / "zip.zip").string(), "."}, tree) != 0) {
      std::fprintf(stderr, "zip failed\n");
      std::exit(1);
    }
  };
  const fs::path grown = root / "grown.zip";
  if (existing > 0) {
    const char* make =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for i in range(int(sys.argv[2])):\n"
        "        z.writestr('old/%06d.txt' % i, 'entry %d' % i)\n";
    if (Run({"python3", "-c", make, grown.string(), std::to_string(existing)}, root) != 0) {
      std::fprintf(stderr, "python3 could not make the existing archive\n");
      return 1;
    }
    std::printf("both add to an archive of %ld entries (%ju bytes)\n", existing,
                static_cast<std::uintmax_t>(fs::file_size(grown)));
  }
  const auto discard = [&] {
    fs::remove(out / "Projects.zip");
    fs::remove(out / "zip.zip");
    if (existing > 0) {
      fs::copy_file(grown, out / "Projects.zip");
      fs::copy_file(grown, out / "zip.zip");
    }
  };
  discard();

  kovalt_backup();  // an untimed round warms the cache for both
  zip_archive();
  std::printf("archives: kovalt %ju bytes, zip %ju bytes\n",
              static_cast<std::uintmax_t>(fs::file_size(out / "Projects.zip")),
              static_cast<std::uintmax_t>(fs::file_size(out / "zip.zip")));
  discard();
  std::vector<double> kovalt_times, zip_times;
  for (int r = 0; r < runs; ++r) {
    if (r % 2 == 0) {
      kovalt_times.push_back(Seconds(kovalt_backup));
      zip_times.push_back(Seconds(zip_archive));
    } else {
      zip_times.push_back(Seconds(zip_archive));
      kovalt_times.push_back(Seconds(kovalt_backup));
    }
    discard();
    std::printf("run %d: kovalt %.3f s, zip -q -r %.3f s\n", r + 1, kovalt_times.back(),
                zip_times.back());
  }
  const double kovalt_median = Median(kovalt_times);
  const double zip_median = Median(zip_times);
  std::printf("median of %d runs:\n", runs);
  std::printf("  kovalt (backup driver):  %.3f s\n", kovalt_median);
  std::printf("  zip -q -r:               %.3f s\n", zip_median);
  std::printf("  ratio kovalt / zip:      %.2f\n", kovalt_median / zip_median);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
