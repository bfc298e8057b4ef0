// Test support for runs over real trees: what a tree holds (to show that a run left it alone),
// trees handed to an unprivileged user, and that user's processes.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace kovalt::test {

// The user "nobody": owns nothing on the machine unless a test gives it something.
inline constexpr uid_t kNobody = 65534;

inline bool IsRoot() { return ::geteuid() == 0; }

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One entry as a run could change it: type and permissions, owner, time, bytes or link text.
struct EntryState {
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  std::int64_t mtime_ns = 0;
  std::string data;
  bool operator==(const EntryState&) const = default;
};

// Every entry below a root by its relative path; the root itself is "".
using TreeSnapshot = std::map<std::string, EntryState>;

inline EntryState StateOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) throw std::runtime_error("lstat failed: " + path.string());
  EntryState state{st.st_mode, st.st_uid, st.st_gid,
                   std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec, {}};
  if (S_ISREG(st.st_mode)) {
    state.data = ReadAll(path);
  } else if (S_ISLNK(st.st_mode)) {
    state.data = std::filesystem::read_symlink(path).string();
  }
  return state;
}

// Reads the tree without following links. Folders a test closed to others are read as root.
inline TreeSnapshot Snapshot(const std::filesystem::path& root) {
  TreeSnapshot snapshot;
  snapshot[""] = StateOf(root);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    snapshot[entry.path().lexically_relative(root).string()] = StateOf(entry.path());
  }
  return snapshot;
}

// Names the entries that differ between two snapshots, one line each; empty when equal.
inline std::string SnapshotDiff(const TreeSnapshot& before, const TreeSnapshot& after) {
  std::string lines;
  for (const auto& [path, state] : before) {
    const auto found = after.find(path);
    if (found == after.end()) {
      lines += "removed: '" + path + "'\n";
    } else if (!(found->second == state)) {
      lines += "changed: '" + path + "'\n";
    }
  }
  for (const auto& [path, state] : after) {
    if (!before.count(path)) lines += "added: '" + path + "'\n";
  }
  return lines;
}

// Gives the tree (root included, links as links) to the user and its group of the same number.
inline void ChownTree(const std::filesystem::path& root, uid_t uid) {
  auto give = [uid](const std::filesystem::path& path) {
    if (::lchown(path.c_str(), uid, uid) != 0) throw std::runtime_error("lchown failed");
  };
  give(root);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) give(entry.path());
}

// Drops root for the user: the calling process is a child that is about to act as that user.
inline bool BecomeUser(uid_t uid) {
  return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
}

// A home folder that the user owns, with the XDG folders in it, for a run as that user.
class UserHome {
 public:
  explicit UserHome(uid_t uid) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kovalt-uhome-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::create_directory(root_ / "config");
    std::filesystem::create_directory(root_ / "data");
    ChownTree(root_, uid);
  }
  ~UserHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  UserHome(const UserHome&) = delete;
  UserHome& operator=(const UserHome&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // The environment entries that point the run at this home.
  std::vector<std::string> Env() const {
    return {"HOME=" + root_.string(), "XDG_CONFIG_HOME=" + (root_ / "config").string(),
            "XDG_DATA_HOME=" + (root_ / "data").string()};
  }

 private:
  std::filesystem::path root_;
};

}  // namespace kovalt::test
