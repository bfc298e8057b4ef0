// A synchronise with LZH backups killed at random moments never leaves a backup archive that
// lhasa rejects or that holds anything but versions the files had, and never loses an old
// version it overwrote: the next run that completes adds it, so that the archive ends holding,
// for every file, the version before its current one (an LZH archive keeps one per name).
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/archive/kept_versions.h"
#include "core/base/copy_temp_name.h"
#include "core/backends/lzh/lzh_reader.h"
#include "support/child_process.h"
#include "support/tree_builder.h"
#include "zip_test_support.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kDriver[] = KOVALT_ZIP_SYNC_DRIVER;
constexpr char kLhasa[] = "/usr/bin/lhasa";
constexpr int kKills = 30;
constexpr int kFiles = 200;

using test::StartChild;
using test::WaitChild;
using test::RunKilledAt;

std::string FileText(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The entries of the archive by name, read with Kovalt's reader; empty when there is none.
std::map<std::string, std::string> Entries(const stdfs::path& archive) {
  std::map<std::string, std::string> entries;
  if (!stdfs::exists(archive)) return entries;
  LzhReader reader;
  const LzhStatus opened = reader.Open(archive.string());
  EXPECT_TRUE(opened.Ok()) << opened.error;
  for (const LzhEntry& entry : reader.Entries()) {
    std::string data;
    const LzhStatus read = reader.Extract(entry, [&](std::string_view bytes) {
      data += bytes;
      return true;
    });
    EXPECT_TRUE(read.Ok()) << read.error;
    entries[entry.relative_path] = data;
  }
  return entries;
}

TEST(LzhKillTest, ArchiveStaysReadableAndEveryOverwrittenVersionReachesIt) {
  if (::access(kLhasa, X_OK) != 0) GTEST_SKIP() << "lhasa missing";
  test::TreeBuilder base_root;  // the base folder is its "Base": the archive's stem
  test::TreeBuilder comp;
  test::TreeBuilder logs;
  const stdfs::path base = base_root.Path("Base");
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const auto args = std::vector<std::string>{kDriver, base.string(), comp.Root().string(),
                                             logs.Root().string(), "lzh"};
  const stdfs::path archive = comp.Path("Base.lzh");
  auto name = [](int i) { return "f" + std::to_string(i) + ".txt"; };
  auto relative = [&](int i) { return "d" + std::to_string(i % 5) + "/" + name(i); };
  auto version = [&](int round) {
    for (int i = 0; i < kFiles; ++i) {
      base_root.File("Base/" + relative(i), test::TreeBuilder::kDefaultTime + round * 10,
                     "round " + std::to_string(round) + " file " + std::to_string(i) + "\n" +
                         std::string(static_cast<std::size_t>(random() % 2048), 'x'));
    }
  };
  // Every content each comparison file has had, in order, by file.
  std::vector<std::vector<std::string>> history(kFiles);
  auto look = [&] {
    for (int i = 0; i < kFiles; ++i) {
      const std::string now = FileText(comp.Root() / relative(i));
      if (history[i].empty() || history[i].back() != now) history[i].push_back(now);
    }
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
    if (!stdfs::exists(archive)) continue;
    const test::ToolResult lhasa = test::RunTool({kLhasa, "t", archive.string()});
    ASSERT_EQ(lhasa.status, 0) << "seed " << seed << " kill " << k << "\n" << lhasa.output;
    for (const auto& [entry, content] : Entries(archive)) {
      const int i = std::stoi(entry.substr(1));
      ASSERT_TRUE(std::count(history[i].begin(), history[i].end(), content) == 1)
          << "seed " << seed << " kill " << k << ": " << entry << " holds what it never had";
    }
  }
  EXPECT_GE(kills, kKills / 3) << "seed " << seed << ": too few runs were really killed";

  // The next start, to its end.
  ASSERT_EQ(WaitChild(StartChild(args)), 0);
  look();
  const std::map<std::string, std::string> saved = Entries(archive);
  int wrong = 0;
  for (int i = 0; i < kFiles && wrong < 10; ++i) {
    ASSERT_GE(history[i].size(), 2u);
    const std::string& before = history[i][history[i].size() - 2];
    const auto found = saved.find(name(i));
    if (found == saved.end() || found->second != before) {
      ++wrong;
      ADD_FAILURE() << "seed " << seed << ": " << name(i) << " does not hold "
                    << before.substr(0, before.find('\n'));
    }
  }
  EXPECT_FALSE(stdfs::exists(comp.Root() / kKeepFolderName));
  for (const auto& entry : stdfs::directory_iterator(comp.Root())) {
    EXPECT_FALSE(IsCopyTempName(entry.path().filename().string())) << entry.path();
  }
  EXPECT_EQ(test::RunTool({test::kSevenZip, "t", archive.string()}).status, 0);
}

}  // namespace
}  // namespace kovalt
