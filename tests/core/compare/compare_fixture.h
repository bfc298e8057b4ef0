// Test support for the comparison tests: a base and a comparison folder under a throw-away
// folder, files written with set times and listed as the scan lists them, a run context over
// the two folders, and the recording front end.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/param/sync_param.h"
#include "core/rows/gather.h"
#include "support/recording_front_end.h"

namespace kovalt::test {

// A base folder and two comparison folders with a run context that points at them.
class CompareFolders {
 public:
  static constexpr std::int64_t kTen = 1700046000;  // a whole minute, as "10:00:00"

  CompareFolders() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kovalt-compare-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    for (const char* name : {"base", "comp", "comp2"}) {
      std::filesystem::create_directories(root_ / name / "sub");
      param.folders.push_back({true, 1, (root_ / name).string() + "/"});
    }
    param.front_end = &front_end;
    param.stop = &stop;
    param.log_settings = "30000";
  }
  ~CompareFolders() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  CompareFolders(const CompareFolders&) = delete;
  CompareFolders& operator=(const CompareFolders&) = delete;

  // Returns the path of relative_path ("name" or "/sub/name") in folder 0 to 2.
  std::filesystem::path PathOf(int folder, std::string_view relative_path) const {
    if (!relative_path.empty() && relative_path.front() == '/') relative_path.remove_prefix(1);
    return std::filesystem::path(param.folders[folder].address) / relative_path;
  }

  // Writes a file with content and modification time, and returns it as the scan lists it.
  CGather Write(int folder, std::string_view relative_path, std::string_view content,
                std::int64_t time) const {
    const std::filesystem::path path = PathOf(folder, relative_path);
    std::ofstream(path, std::ios::binary).write(content.data(),
                                                static_cast<std::streamsize>(content.size()));
    SetTime(path, time);
    return Listed(folder, relative_path);
  }

  // Writes a sparse file of size bytes whose last byte is last_byte.
  CGather WriteSparse(int folder, std::string_view relative_path, std::uint64_t size,
                      char last_byte, std::int64_t time) const {
    const std::filesystem::path path = PathOf(folder, relative_path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    (void)::ftruncate(fd, static_cast<off_t>(size - 1));
    (void)::pwrite(fd, &last_byte, 1, static_cast<off_t>(size - 1));
    ::close(fd);
    SetTime(path, time);
    return Listed(folder, relative_path);
  }

  // Returns the record of an existing entry: its time and size as lstat gives them.
  CGather Listed(int folder, std::string_view relative_path) const {
    struct stat st {};
    ::lstat(PathOf(folder, relative_path).c_str(), &st);
    CGather record;
    record.relative_path = std::string(relative_path);
    record.time = st.st_mtim.tv_sec;
    record.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    record.kind = kKindLocal;
    record.present = 1;
    record.folder = S_ISDIR(st.st_mode) ? 1 : 0;
    return record;
  }

  // Returns the record pairing makes for an entry missing at a comparison folder.
  static CGather Missing(CGather base, std::uint16_t kind = kKindLocal) {
    base.size = 0;
    base.kind = kind;
    base.present = 0;
    return base;
  }

  std::atomic<int> stop{0};
  RecordingFrontEnd front_end;
  CSyncParam param;

 private:
  static void SetTime(const std::filesystem::path& path, std::int64_t time) {
    const timespec times[2] = {{time, 0}, {time, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }

  std::filesystem::path root_;
};

}  // namespace kovalt::test
