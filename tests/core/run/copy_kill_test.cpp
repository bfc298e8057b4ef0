// Copies killed at random moments, and at every file-system call in turn, never leave a
// destination file lost or torn: each one holds the old version or the new one, byte for
// byte, and no temporary file stays visible as a data file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "copy_fixture.h"
#include "core/base/copy_temp_name.h"
#include "support/child_process.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kDriver[] = KOVALT_COPY_DRIVER;
constexpr char kStrace[] = "/usr/bin/strace";

std::string Pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 7;
  for (char& c : bytes) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// One version of a tree: relative path -> content (files) or target text (links, marked by a
// leading '@' in the key).
using Version = std::map<std::string, std::string>;

// Builds version v (0 or 1) of a tree: large files, many small ones, a deep one and a link.
// Every entry differs between the versions, in length too.
Version Build(test::TreeBuilder& tree, int v, int large_mib, int small_count) {
  Version files;
  const auto add = [&](const std::string& path, std::size_t size, unsigned seed) {
    files[path] = Pattern(size + static_cast<std::size_t>(v) * 13, seed * 2 + v);
    tree.File(path, test::TreeBuilder::kDefaultTime + v * 60, files[path]);
  };
  add("big/one.bin", static_cast<std::size_t>(large_mib) << 20, 1);
  add("big/two.bin", static_cast<std::size_t>(large_mib) << 19, 2);
  add("three.bin", std::size_t{1} << 20, 3);
  for (int i = 0; i < small_count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "small/s%02d.txt", i);
    add(name, static_cast<std::size_t>(i) * 397 % 20000, 10 + i);
  }
  add("deep/a/b/c.txt", 5000, 99);
  files["@link"] = v == 0 ? "target-of-old" : "target-of-new";
  tree.Link("link", files["@link"]);
  return files;
}

using test::StartChild;
using test::WaitChild;

bool Killed(int status) {
  return (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
         (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
}

// Returns the problems found in comp: an entry that is neither version, a missing entry, or a
// stray name that is not a temporary one.
std::vector<std::string> Check(const stdfs::path& comp, const Version& old_files,
                               const Version& new_files) {
  std::vector<std::string> problems;
  for (const auto& [key, old_bytes] : old_files) {
    const bool link = key.front() == '@';
    const stdfs::path path = comp / (link ? key.substr(1) : key);
    std::error_code ec;
    const std::string now = link ? stdfs::read_symlink(path, ec).string() : test::ReadFile(path);
    if (now != old_bytes && now != new_files.at(key)) problems.push_back("lost or torn: " + key);
  }
  std::error_code ec;
  for (auto it = stdfs::recursive_directory_iterator(comp, ec);
       it != stdfs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string relative = it->path().lexically_relative(comp).string();
    if (it->is_directory() && !it->is_symlink()) continue;
    if (IsCopyTempName(it->path().filename().string())) continue;
    if (!old_files.count(relative) && !old_files.count("@" + relative)) {
      problems.push_back("stray: " + relative);
    }
  }
  return problems;
}

class CopyKillTest : public testing::Test {
 protected:
  void Prepare(int large_mib, int small_count) {
    versions_[0] = Build(trees_[0], 0, large_mib, small_count);
    versions_[1] = Build(trees_[1], 1, large_mib, small_count);
    ASSERT_EQ(WaitChild(StartChild(Args(0))), 0);  // the comparison folder starts as version 0
  }
  std::vector<std::string> Args(int v) const {
    return {kDriver, trees_[v].Root().string(), comp_.Root().string()};
  }
  // Runs one last copy to the end: everything is version v and no temporary file is left.
  void ExpectCleanFinish(int v) {
    ASSERT_EQ(WaitChild(StartChild(Args(v))), 0);
    EXPECT_TRUE(Check(comp_.Root(), versions_[v], versions_[v]).empty());
    EXPECT_TRUE(test::TempNamesBelow(comp_.Root()).empty());
  }

  test::TreeBuilder trees_[2];
  test::TreeBuilder comp_;
  Version versions_[2];
};

TEST_F(CopyKillTest, FiftyKillsAtRandomMomentsLoseOrTearNoFile) {
  Prepare(6, 60);
  // How long one whole copy takes, start of the process included.
  Clock::time_point start = Clock::now();
  ASSERT_EQ(WaitChild(StartChild(Args(1))), 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> moment(0, whole.count());
  int kills = 0;
  int bad = 0;
  int v = 0;
  for (int attempt = 0; kills < 50 && attempt < 200; ++attempt, v ^= 1) {
    const pid_t child = StartChild(Args(v));
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    if (Killed(WaitChild(child))) ++kills;
    for (const std::string& problem : Check(comp_.Root(), versions_[0], versions_[1])) {
      ADD_FAILURE() << problem << " (seed " << seed << ", attempt " << attempt << ")";
      ++bad;
    }
  }
  std::printf("%d kills, %d files lost or torn (whole copy %ld us, seed %u)\n", kills, bad,
              static_cast<long>(whole.count()), seed);
  RecordProperty("kills", kills);
  EXPECT_EQ(kills, 50);
  ExpectCleanFinish(v);
}

// strace stops the copy with SIGKILL at the n-th call of one kind, for every n in turn.
TEST_F(CopyKillTest, AKillAtEveryFileSystemCallInTurnLosesNothing) {
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is missing";
  Prepare(2, 4);
  if (WaitChild(StartChild({kStrace, "-f", "-qq", "-o", "/dev/null", "/bin/true"})) != 0) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  const char* calls[] = {"openat",   "copy_file_range", "fchmod", "fchown",  "utimensat",
                         "renameat", "renameat2",       "unlinkat", "mkdirat", "symlinkat",
                         "close"};
  int kills = 0;
  int bad = 0;
  int v = 1;
  for (const char* call : calls) {
    for (int n = 1; n <= 80; ++n, v ^= 1) {
      const std::string inject = std::string("inject=") + call + ":signal=SIGKILL:when=" +
                                 std::to_string(n);
      const std::vector<std::string> args = {
          kStrace, "-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + call, "-e",
          inject, kDriver, trees_[v].Root().string(), comp_.Root().string()};
      const int status = WaitChild(StartChild(args));
      for (const std::string& problem : Check(comp_.Root(), versions_[0], versions_[1])) {
        ADD_FAILURE() << problem << " (" << call << " #" << n << ")";
        ++bad;
      }
      if (!Killed(status)) break;  // fewer than n such calls: the next kind
      ++kills;
    }
  }
  std::printf("%d kills at single calls, %d files lost or torn\n", kills, bad);
  RecordProperty("kills", kills);
  EXPECT_GT(kills, 50);
  ExpectCleanFinish(v);
}

}  // namespace
}  // namespace kovalt
