// A synchronise with compressed backup killed at random moments never leaves a backup archive
// that unzip rejects, never loses a backup made by a run that completed before, and never
// loses an old version it overwrote: the next run that completes saves it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base/copy_temp_name.h"
#include "support/child_process.h"
#include "support/tree_builder.h"
#include "zip_test_support.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kDriver[] = KOVALT_ZIP_SYNC_DRIVER;
constexpr int kKills = 30;
constexpr int kFiles = 24;

using test::StartChild;
using test::WaitChild;
using test::RunKilledAt;

// The entries of an archive as "name content" strings, sorted; empty when there is none.
std::vector<std::string> Backups(const stdfs::path& zip) {
  std::vector<std::string> entries;
  if (!stdfs::exists(zip)) return entries;
  const auto read = test::ReadWithPython(zip);
  EXPECT_TRUE(read.has_value());
  if (read) {
    for (const test::PyEntry& e : *read) entries.push_back(e.name + " " + e.content);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(ZipKillTest, BackupArchiveStaysReadableAndKeepsEveryCompletedBackup) {
  if (!test::HaveArchiveTools()) GTEST_SKIP() << "unzip, zip, 7z or python3 missing";
  test::TreeBuilder base_root;  // the base folder is its "Projects": the archive's stem
  test::TreeBuilder comp;
  test::TreeBuilder logs;
  const stdfs::path base = base_root.Path("Projects");
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const auto args = std::vector<std::string>{kDriver, base.string(), comp.Root().string(),
                                             logs.Root().string()};
  const stdfs::path archive = comp.Path("Projects.zip");
  // Gives every base file a new content and a later time: each run backs all of them up.
  auto version = [&](int round) {
    for (int i = 0; i < kFiles; ++i) {
      std::string content(64 * 1024 + static_cast<std::size_t>(random() % 4096), '\0');
      for (char& c : content) c = static_cast<char>(random());
      content.insert(0, "round " + std::to_string(round) + " file " + std::to_string(i) + "\n");
      base_root.File("Projects/d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".bin",
                      test::TreeBuilder::kDefaultTime + round * 10, content);
    }
  };

  // Two completed runs: the comparison folder gets the files, then a first backup.
  int round = 0;
  version(round++);
  ASSERT_EQ(WaitChild(StartChild(args)), 0);
  version(round++);
  Clock::time_point start = Clock::now();
  ASSERT_EQ(WaitChild(StartChild(args)), 0);
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  std::vector<std::string> completed = Backups(archive);
  ASSERT_EQ(completed.size(), static_cast<std::size_t>(kFiles));

  int kills = 0;
  for (int i = 0; i < kKills; ++i) {
    version(round++);
    // Killed at a random moment of a run's length, unless it ends before: a run that ends
    // gives the length for the next draw.
    std::uniform_int_distribution<long> moment(0, whole.count());
    start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::microseconds(moment(random));
    const pid_t child = StartChild(args);
    int status = 0;
    bool exited = false;
    while (Clock::now() < deadline) {
      if (::waitpid(child, &status, WNOHANG) == child) {
        exited = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto length =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    if (!exited) {
      ::kill(child, SIGKILL);
      status = WaitChild(child);
    }
    const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ASSERT_TRUE(finished || WIFSIGNALED(status)) << "seed " << seed << ": a run failed";
    if (!finished) ++kills;

    if (stdfs::exists(archive)) {
      const test::ToolResult unzip = test::RunTool({test::kUnzip, "-tq", archive.string()});
      ASSERT_EQ(unzip.status, 0) << "seed " << seed << " kill " << i << "\n" << unzip.output;
    }
    const std::vector<std::string> now = Backups(archive);
    EXPECT_TRUE(std::includes(now.begin(), now.end(), completed.begin(), completed.end()))
        << "seed " << seed << " kill " << i << ": a completed backup was lost";
    if (finished) {
      completed = now;
      whole = length;
    }
  }
  EXPECT_GE(kills, kKills / 3) << "seed " << seed << ": too few runs were really killed";

  // One last run to the end leaves no temporary file behind.
  version(round++);
  ASSERT_EQ(WaitChild(StartChild(args)), 0);
  for (const auto& entry : stdfs::directory_iterator(comp.Root())) {
    EXPECT_FALSE(IsCopyTempName(entry.path().filename().string())) << entry.path();
  }
  EXPECT_EQ(test::RunTool({test::kSevenZip, "t", archive.string()}).status, 0);
}

std::string FileText(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ZipKillTest, NoOverwrittenOldVersionIsLostWhateverTheMomentOfTheKill) {
  if (!test::HaveArchiveTools()) GTEST_SKIP() << "unzip, zip, 7z or python3 missing";
  constexpr int kManyFiles = 300;
  test::TreeBuilder base_root;
  test::TreeBuilder comp;
  test::TreeBuilder logs;
  const stdfs::path base = base_root.Path("Projects");
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const auto args = std::vector<std::string>{kDriver, base.string(), comp.Root().string(),
                                             logs.Root().string()};
  const stdfs::path archive = comp.Path("Projects.zip");
  auto name = [](int i) { return "f" + std::to_string(i) + ".txt"; };
  auto relative = [&](int i) { return "d" + std::to_string(i % 5) + "/" + name(i); };
  auto version = [&](int round) {
    for (int i = 0; i < kManyFiles; ++i) {
      base_root.File("Projects/" + relative(i), test::TreeBuilder::kDefaultTime + round * 10,
                     "round " + std::to_string(round) + " file " + std::to_string(i) + "\n" +
                         std::string(static_cast<std::size_t>(random() % 512), 'x'));
    }
  };
  // Every content each comparison file has had, by file.
  std::vector<std::set<std::string>> seen(kManyFiles);
  auto look = [&] {
    for (int i = 0; i < kManyFiles; ++i) seen[i].insert(FileText(comp.Root() / relative(i)));
  };

  int round = 0;
  version(round++);
  Clock::time_point start = Clock::now();
  ASSERT_EQ(WaitChild(StartChild(args)), 0);
  auto length = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  look();
  int kills = 0;
  for (int k = 0; k < kKills; ++k) {
    version(round++);
    const int status = RunKilledAt(args, random, length);
    const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ASSERT_TRUE(finished || WIFSIGNALED(status)) << "seed " << seed << ": a run failed";
    if (!finished) ++kills;
    look();
    if (stdfs::exists(archive)) {
      const test::ToolResult unzip = test::RunTool({test::kUnzip, "-tq", archive.string()});
      ASSERT_EQ(unzip.status, 0) << "seed " << seed << " kill " << k << "\n" << unzip.output;
    }
  }
  EXPECT_GE(kills, kKills / 3) << "seed " << seed << ": too few runs were really killed";

  // The next start, to its end, with nothing new to copy.
  ASSERT_EQ(WaitChild(StartChild(args)), 0);
  std::map<std::string, std::set<std::string>> saved;
  const auto read = test::ReadWithPython(archive);
  ASSERT_TRUE(read.has_value());
  for (const test::PyEntry& e : *read) saved[e.name].insert(e.content);
  int lost = 0;
  for (int i = 0; i < kManyFiles; ++i) {
    const std::string now = FileText(comp.Root() / relative(i));
    for (const std::string& old : seen[i]) {
      if (old != now && !saved[name(i)].contains(old)) {
        ADD_FAILURE() << "seed " << seed << ": lost " << old.substr(0, old.find('\n'));
        if (++lost == 10) return;
      }
    }
  }
  for (const auto& entry : stdfs::directory_iterator(comp.Root())) {
    EXPECT_FALSE(IsCopyTempName(entry.path().filename().string())) << entry.path();
  }
}

}  // namespace
}  // namespace kovalt
