// Test support: a throw-away folder tree with set modification times, built entry by entry
// and removed (links as links) when the builder goes away.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kovalt::test {

class TreeBuilder {
 public:
  // 2024-01-02 03:04:05 UTC, a time that no test meets by accident.
  static constexpr std::int64_t kDefaultTime = 1704164645;

  TreeBuilder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kovalt-tree-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~TreeBuilder() {
    for (const auto& path : restore_) ::chmod(path.c_str(), 0700);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // Returns the full path of a relative one ("sub/a.txt").
  std::filesystem::path Path(std::string_view relative) const { return root_ / relative; }

  // Makes a file (and its missing parent folders) with the given content and time.
  TreeBuilder& File(std::string_view relative, std::int64_t time = kDefaultTime,
                    std::string_view content = {}) {
    const auto path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(content.data(),
                                                static_cast<std::streamsize>(content.size()));
    return Time(relative, time);
  }

  // Makes a folder (and its missing parents) with the given time. Adding entries inside it
  // later changes its time again; call Time() after them when a test needs it.
  TreeBuilder& Dir(std::string_view relative, std::int64_t time = kDefaultTime) {
    std::filesystem::create_directories(Path(relative));
    return Time(relative, time);
  }

  // Makes a symbolic link holding target, with the given time on the link itself.
  TreeBuilder& Link(std::string_view relative, std::string_view target,
                    std::int64_t time = kDefaultTime) {
    const auto path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink(std::string(target), path);
    return Time(relative, time);
  }

  // Makes a FIFO: an entry the scan must skip.
  TreeBuilder& Fifo(std::string_view relative) {
    const auto path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return *this;
  }

  // Sets the modification time of an entry (of a link itself, not what it points to).
  TreeBuilder& Time(std::string_view relative, std::int64_t time) {
    const timespec times[2] = {{static_cast<time_t>(time), 0}, {static_cast<time_t>(time), 0}};
    if (::utimensat(AT_FDCWD, Path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
      throw std::runtime_error("utimensat failed");
    }
    return *this;
  }

  // Changes the permission bits of an entry; folders get theirs back before removal.
  TreeBuilder& Chmod(std::string_view relative, mode_t mode) {
    const auto path = Path(relative);
    if (::chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod failed");
    restore_.push_back(path);
    return *this;
  }

 private:
  std::filesystem::path root_;
  std::vector<std::filesystem::path> restore_;
};

}  // namespace kovalt::test
