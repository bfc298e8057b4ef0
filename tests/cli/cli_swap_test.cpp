// A run as root over folders another user can rename in: that user swaps a subfolder for a
// link to a folder outside the run, back and forth, while the run goes on. Whatever the run
// meets, it reads nothing from and changes nothing in the outside folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <ostream>
#include <string>

#include "cli_process.h"
#include "fs_fixture.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;
constexpr int kTries = 10;
constexpr int kFiles = 150;
constexpr char kOutsideText[] = "outside:";

// A count in memory shared with a child process.
class SharedCount {
 public:
  SharedCount() {
    void* memory = ::mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
    count_ = new (memory) std::atomic<long>(0);
  }
  ~SharedCount() { ::munmap(count_, sizeof(std::atomic<long>)); }
  SharedCount(const SharedCount&) = delete;
  SharedCount& operator=(const SharedCount&) = delete;

  std::atomic<long>& Get() { return *count_; }

 private:
  std::atomic<long>* count_;
};

// A process of the user that, after a delay, exchanges two entries in a tight loop until it
// is stopped, counting the exchanges that took place.
class Swapper {
 public:
  Swapper(const stdfs::path& a, const stdfs::path& b, std::chrono::microseconds delay,
          std::atomic<long>& count) {
    const std::string a_text = a.string();
    const std::string b_text = b.string();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (!test::BecomeUser(test::kNobody)) ::_exit(1);
      ::usleep(static_cast<useconds_t>(delay.count()));
      for (;;) {
        if (::renameat2(AT_FDCWD, a_text.c_str(), AT_FDCWD, b_text.c_str(), RENAME_EXCHANGE) ==
            0) {
          count.fetch_add(1, std::memory_order_relaxed);
        }
      }
    }
  }
  ~Swapper() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

 private:
  pid_t pid_ = -1;
};

struct SwapCase {
  const char* name;
  const char* command;  // "sync" or "delete"
  const char* swapped;  // the folder swapped for the link, relative to the tree
};

void PrintTo(const SwapCase& c, std::ostream* out) { *out << c.name; }

// One folder's worth of files: f* that the base has newer, g* that only the comparison
// folder has, a nested folder.
void FillFolder(test::TreeBuilder& tree, const std::string& folder, std::int64_t time,
                const std::string& text, bool with_extra) {
  for (int i = 0; i < kFiles; ++i) {
    tree.File(folder + "/f" + std::to_string(i) + ".txt", time, text + std::to_string(i));
  }
  for (int i = 0; i < 20; ++i) {
    tree.File(folder + "/nested/n" + std::to_string(i) + ".txt", time, text + std::to_string(i));
  }
  for (int i = 0; with_extra && i < 50; ++i) {
    tree.File(folder + "/g" + std::to_string(i) + ".txt", time, text + std::to_string(i));
  }
}

// tree/base and tree/comp each hold sub/ and mid/sub/; tree/outside holds the same names
// plus a root-only folder; tree/spare/sub is a link to tree/outside, ready to be swapped in.
// The swapped folder, its parent and spare/ belong to the swapping user.
void BuildTree(test::TreeBuilder& tree, const SwapCase& c) {
  for (const char* folder : {"sub", "mid/sub"}) {
    FillFolder(tree, std::string("base/") + folder, kT + 60, "base ", false);
    FillFolder(tree, std::string("comp/") + folder, kT, "comp ", true);
  }
  tree.File("base/top.txt", kT + 60, "top");
  FillFolder(tree, "outside", kT, std::string(kOutsideText) + " ", true);
  tree.File("outside/secret/marker.txt", kT, std::string(kOutsideText) + " secret marker");
  tree.Chmod("outside/secret", 0700);
  tree.Link("spare/sub", tree.Path("outside").string());
  tree.Chmod("", 0755);
  const stdfs::path swapped = tree.Path(c.swapped);
  test::ChownTree(swapped.parent_path(), test::kNobody);
  test::ChownTree(tree.Path("spare"), test::kNobody);
}

// The entries below the folder (links not followed) that came from the outside folder, one
// line each: its root-only folder, or a file with its text.
std::string OutsideEntriesIn(const stdfs::path& folder) {
  std::string lines;
  for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == "secret" || name == "marker.txt" ||
        (entry.is_regular_file() && !entry.is_symlink() &&
         test::ReadAll(entry.path()).find(kOutsideText) != std::string::npos)) {
      lines += entry.path().lexically_relative(folder).string() + "\n";
    }
  }
  return lines;
}

class CliSwapTest : public ::testing::TestWithParam<SwapCase> {
 protected:
  // One run of the case over a fresh tree, the swapper starting after the delay when one is
  // given. Checks what must hold whatever the run met.
  void Try(std::optional<std::chrono::microseconds> delay, Clock::duration* took = nullptr) {
    const SwapCase& c = GetParam();
    test::TreeBuilder tree;
    BuildTree(tree, c);
    const test::TreeSnapshot outside = test::Snapshot(tree.Path("outside"));
    // The comparison folder's side of the swapped folder: where the run's changes land.
    std::string probe = c.swapped;
    probe.replace(0, probe.find('/'), "comp");
    const test::TreeSnapshot probed = test::Snapshot(tree.Path(probe));

    std::optional<Swapper> swapper;
    if (delay) swapper.emplace(tree.Path(c.swapped), tree.Path("spare/sub"), *delay, count_.Get());
    const Clock::time_point start = Clock::now();
    const test::CliResult result =
        test::RunCli({c.command, "--base", tree.Path("base").string(), "--compare",
                      tree.Path("comp").string(), "--subfolders", "--subfolder-ops", "--yes",
                      "--quiet"});
    if (took) *took = Clock::now() - start;
    swapper.reset();

    if (delay) {
      EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status << result.err;
    } else {
      // Undisturbed, the run does its work where the swaps of the other tries land.
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_NE(test::SnapshotDiff(probed, test::Snapshot(tree.Path(probe))), "");
    }
    EXPECT_EQ(test::SnapshotDiff(outside, test::Snapshot(tree.Path("outside"))), "");
    EXPECT_EQ(OutsideEntriesIn(tree.Path("comp")), "");
  }

  test::TempHome home_;
  SharedCount count_;
};

TEST_P(CliSwapTest, NothingOutsideIsReadOrChanged) {
  if (!test::IsRoot()) GTEST_SKIP() << "needs root to run the swapping process as another user";
  Clock::duration took{};
  Try(std::nullopt, &took);
  if (HasFailure()) return;

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
  std::uniform_int_distribution<long> delay(0, std::max<long>(1, span * 3 / 4));
  for (int i = 0; i < kTries && !HasFailure(); ++i) {
    SCOPED_TRACE("try " + std::to_string(i));
    Try(std::chrono::microseconds(delay(random)));
  }
  EXPECT_GT(count_.Get().load(), 0) << "no swap took place during the runs";
}

const SwapCase kSwapCases[] = {
    {"BaseSubfolderSync", "sync", "base/sub"},
    {"ComparisonChildSync", "sync", "comp/sub"},
    {"ComparisonChildDelete", "delete", "comp/sub"},
    {"ComparisonSubfolderSync", "sync", "comp/mid/sub"},
    {"ComparisonSubfolderDelete", "delete", "comp/mid/sub"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliSwapTest, ::testing::ValuesIn(kSwapCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace kovalt
