// A tree far deeper than a full path can name, synchronised by a process allowed few open
// descriptors: every level is reached from its parent, and parents are not all held open.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli_process.h"
#include "fs_fixture.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

constexpr int kLevels = 5000;
constexpr rlim_t kOpenFiles = 256;

// An open descriptor, closed on destruction.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {
    if (fd_ < 0) throw std::runtime_error("open failed");
  }
  ~Fd() { ::close(fd_); }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

Fd OpenFolderAt(int parent, const std::string& name) {
  return Fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Level names of one or two characters, so that the path passes PATH_MAX a few times over.
std::string LevelName(int level) { return level % 2 ? "d" : std::to_string(level % 10) + "e"; }

void WriteFileAt(int folder, const std::string& name, const std::string& content) {
  const Fd file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (::write(file.Get(), content.data(), content.size()) !=
      static_cast<ssize_t>(content.size())) {
    throw std::runtime_error("write failed");
  }
}

std::string ReadFileAt(int folder, const std::string& name) {
  const Fd file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  std::string content;
  char buffer[4096];
  for (ssize_t got; (got = ::read(file.Get(), buffer, sizeof buffer)) > 0;) {
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

// The names in a folder with "/" after folder names.
std::set<std::string> NamesAt(int folder) {
  DIR* dir = ::fdopendir(::dup(folder));
  std::set<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name + (entry->d_type == DT_DIR ? "/" : ""));
  }
  ::closedir(dir);
  return names;
}

// One folder per level, a file every 1000 levels and one at the bottom.
void BuildDeepTree(const std::filesystem::path& root) {
  Fd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int level = 0; level < kLevels; ++level) {
    if (level % 1000 == 999) WriteFileAt(folder.Get(), "f", "on the way " + std::to_string(level));
    const std::string name = LevelName(level);
    if (::mkdirat(folder.Get(), name.c_str(), 0755) != 0) throw std::runtime_error("mkdir");
    folder = OpenFolderAt(folder.Get(), name);
  }
  WriteFileAt(folder.Get(), "bottom.txt", "the bottom");
}

// Walks both trees level by level and returns the first difference, or "" when they match.
std::string CompareDeepTrees(const std::filesystem::path& base, const std::filesystem::path& comp) {
  Fd base_folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  Fd comp_folder(::open(comp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int level = 0;; ++level) {
    const std::set<std::string> names = NamesAt(base_folder.Get());
    if (NamesAt(comp_folder.Get()) != names) {
      return "names differ at level " + std::to_string(level);
    }
    std::string next;
    for (const std::string& name : names) {
      if (name.back() == '/') {
        next = name.substr(0, name.size() - 1);
      } else if (ReadFileAt(base_folder.Get(), name) != ReadFileAt(comp_folder.Get(), name)) {
        return "content of " + name + " differs at level " + std::to_string(level);
      }
    }
    if (next.empty()) return level == kLevels ? "" : "tree ends at level " + std::to_string(level);
    base_folder = OpenFolderAt(base_folder.Get(), next);
    comp_folder = OpenFolderAt(comp_folder.Get(), next);
  }
}

// rm walks by descriptors, where a path-based removal would stop at PATH_MAX.
void RemoveDeepTree(const std::filesystem::path& root) {
  const std::string command = "rm -rf '" + root.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(CliDeepTreeTest, TreeDeeperThanAFullPathIsCopiedWithFewDescriptors) {
  test::TempHome home;
  test::TreeBuilder base, comp;
  BuildDeepTree(base.Root());

  test::CliLaunch launch;
  launch.open_files = kOpenFiles;
  const test::CliResult result =
      test::RunCli({"sync", "--base", base.Root().string(), "--compare", comp.Root().string(),
                    "--subfolders", "--subfolder-ops", "--yes", "--quiet"},
                   launch);
  EXPECT_EQ(result.status, 0) << result.err.substr(0, 2000);
  EXPECT_EQ(CompareDeepTrees(base.Root(), comp.Root()), "") << result.err.substr(0, 2000);
  RemoveDeepTree(base.Root());
  RemoveDeepTree(comp.Root());
}

}  // namespace
}  // namespace kovalt
