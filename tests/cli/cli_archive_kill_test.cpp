// Runs of kovalt-cli that write a cabinet (one, or a set of several) or an LZH archive as
// comparison folder, killed at random moments: the archive on disk always passes its own
// tool's test and holds exactly the files it held before the run or exactly those the run
// writes, and a later run to its end leaves no temporary file of the killed ones beside it.
// A cabinet killed after its commit journal was written is the one exception: it holds the
// new files once Kovalt has looked at it again and finished putting the new set in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cli_process.h"
#include "core/base/copy_temp_name.h"
#include "core/cab/cab_test_support.h"
#include "support/child_process.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test::FileTree;

constexpr int kKills = 30;
constexpr int kFiles = 24;
constexpr char kLhasa[] = "/usr/bin/lhasa";
// An even second (kept exactly by DOS times).
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime + 1;

// The seed of the kill moments and contents: fixed, so that a failure can be run again, or
// taken from KOVALT_KILL_SEED.
unsigned Seed() {
  const char* given = std::getenv("KOVALT_KILL_SEED");
  return given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 19u;
}

// Starts kovalt-cli with args, every standard stream on /dev/null.
pid_t StartCli(const std::vector<std::string>& args) {
  std::vector<std::string> copies = args;
  copies.insert(copies.begin(), KOVALT_CLI_PATH);
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null_fd, fd);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

// Kills a run of args at a random moment between a third of length and a little past it,
// unless it ends first; then length becomes the run's length. Returns the wait status. The
// moments favour the later part of a run, where the archive is written: the start of a run
// only reads. Runs grow longer as the archive grows: a kill stretches length, so
// that the moments keep reaching the end of a run.
int RunKilledAt(const std::vector<std::string>& args, std::mt19937& random,
                std::chrono::microseconds& length) {
  std::chrono::microseconds killed_at{-1};
  const int status = test::RunKilledAt([&] { return StartCli(args); }, random, length,
                                       {1.0 / 3, 1.1}, &killed_at);
  if (killed_at.count() >= 0) length = std::max(length, killed_at * 3 / 2);
  return status;
}

enum class Format { kCab, kLzh };

struct KillCase {
  const char* label;
  Format format;
  const char* media_size;  // MEDIA_SIZE in KB: small for a set of several cabinets
};

// "label" in the case's name.
std::string CaseName(const ::testing::TestParamInfo<KillCase>& info) { return info.param.label; }

class CliArchiveKillTest : public ::testing::TestWithParam<KillCase> {
 protected:
  void SetUp() override {
    if (::access(test::kCabextract, X_OK) != 0 || ::access(kLhasa, X_OK) != 0) {
      GTEST_SKIP() << "cabextract or lhasa missing";
    }
    // Killed runs leave their private temporary folders here, not in /tmp.
    home_.Env().Set("TMPDIR", temp_.Root().string());
    const test::CliResult set = test::RunCli({"settings", "set", "MEDIA_SIZE",
                                              GetParam().media_size});
    ASSERT_EQ(set.status, 0) << set.err;
  }

  bool IsCab() const { return GetParam().format == Format::kCab; }
  std::string Archive() const { return comp_.Path(IsCab() ? "X.cab" : "X.lzh").string(); }

  std::vector<std::string> SyncArgs() const {
    std::vector<std::string> args = {"sync", "--base", base_.Root().string(), "--compare",
                                     Archive(), "--subfolders", "--yes"};
    // A cabinet has no folders to make; an LZH archive holds folder records.
    if (!IsCab()) args.emplace_back("--subfolder-ops");
    return args;
  }

  // The tool's own test of the archive (of the whole set, for a cabinet).
  test::ToolResult ToolTest(const std::string& archive) const {
    if (IsCab()) return test::RunTool({test::kCabextract, "-t", archive});
    return test::RunTool({kLhasa, "t", archive});
  }

  // The files the tool extracts from the archive, or nullopt when it fails.
  std::optional<FileTree> Contents(const std::string& archive) const {
    if (IsCab()) return test::ExtractWith(test::kCabextract, archive);
    test::ScratchFolder out;
    if (test::RunTool({kLhasa, "xqw=" + out.Path().string(), archive}).status != 0) {
      return std::nullopt;
    }
    return test::TreeOf(out.Path());
  }

  // True when one of the save cabinets beside the cabinet holds exactly tree.
  bool Saved(const FileTree& tree) const {
    for (const auto& item : stdfs::directory_iterator(comp_.Root())) {
      const std::string name = item.path().filename().string();
      if (name.starts_with("X-sav") && Contents(item.path().string()) == tree) return true;
    }
    return false;
  }

  // Gives a third of the base files (and the first time, all of them) new contents of new
  // sizes and a later time, and adds one file; returns the base tree.
  FileTree Change(int round, std::mt19937& random) {
    const int added = kFiles + round;
    for (int i = 0; i < added; ++i) {
      if (round > 0 && i < added - 1 && random() % 3 != 0) continue;
      const std::string name = "d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".bin";
      // Half random bytes, half text: the archive neither shrinks to nothing nor stays raw.
      std::string content = "round " + std::to_string(round) + " file " + std::to_string(i);
      content += test::RandomBytes(12 * 1024 + random() % 16384, random());
      content += test::TextBytes(24 * 1024 + random() % 16384, random());
      base_.File(name, kT + round * 10, content);
      tree_[name] = std::move(content);
    }
    return tree_;
  }

  test::TempHome home_;
  test::TreeBuilder base_, comp_, temp_;
  FileTree tree_;
};

TEST_P(CliArchiveKillTest, ArchiveHoldsTheOldOrTheNewFilesWheneverTheRunIsKilled) {
  const unsigned seed = Seed();
  std::mt19937 random(seed);
  const std::vector<std::string> args = SyncArgs();
  const std::string archive = Archive();
  SCOPED_TRACE("KOVALT_KILL_SEED=" + std::to_string(seed));

  // A first run to its end makes the archive and gives the length of a run.
  FileTree old = Change(0, random);
  const Clock::time_point start = Clock::now();
  ASSERT_EQ(test::WaitChild(StartCli(args)), 0);
  auto length = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  ASSERT_TRUE(test::SameTree(Contents(archive), old));
  if (std::string(GetParam().label) == "CabinetSet") {
    ASSERT_TRUE(stdfs::exists(comp_.Path("X3.cab"))) << "the set is too short to test";
  }

  int kills = 0;
  int kills_after_commit = 0;  // killed, with the new archive already in place
  int kills_leaving_temps = 0;
  int kills_mid_commit = 0;  // killed with a cabinet's commit journal in place
  for (int k = 1; k <= kKills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    const FileTree fresh = Change(k, random);
    const int status = RunKilledAt(args, random, length);
    const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ASSERT_TRUE(finished || WIFSIGNALED(status)) << "a run failed: " << status;
    if (!finished) ++kills;

    if (IsCab() && !finished && stdfs::exists(comp_.Path(".X.cab.kvcommit"))) {
      // Killed once the new set was written, before all of it was renamed into place (the
      // tools may see a broken set meanwhile): Kovalt's next look at the set finishes it.
      ++kills_mid_commit;
      ASSERT_EQ(test::WaitChild(StartCli({"compare", "--base", base_.Root().string(), "--compare",
                                  archive, "--subfolders"})),
                0);
      EXPECT_FALSE(stdfs::exists(comp_.Path(".X.cab.kvcommit")));
    }
    const test::ToolResult tested = ToolTest(archive);
    ASSERT_EQ(tested.status, 0) << tested.output;
    const std::optional<FileTree> now = Contents(archive);
    ASSERT_TRUE(now.has_value());
    const bool is_new = *now == fresh;
    ASSERT_TRUE(is_new || *now == old) << "neither the old nor the new files: "
                                       << test::Describe(now);
    EXPECT_TRUE(is_new || !finished) << "a run to its end left the old files";
    // A cabinet is rewritten only after the old one is saved.
    if (IsCab() && is_new) {
      EXPECT_TRUE(Saved(old)) << "the old cabinet was not saved";
    }
    old = *now;
    if (!finished) {
      kills_after_commit += is_new ? 1 : 0;
      for (const auto& item : stdfs::directory_iterator(comp_.Root())) {
        if (IsCopyTempName(item.path().filename().string())) {
          ++kills_leaving_temps;
          break;
        }
      }
    }
  }
  EXPECT_GE(kills, kKills / 3) << "too few runs were really killed";
  // Where the kills fell, for a look with --gtest_output=xml.
  RecordProperty("kills", kills);
  RecordProperty("kills_after_commit", kills_after_commit);
  RecordProperty("kills_leaving_temps", kills_leaving_temps);
  RecordProperty("kills_mid_commit", kills_mid_commit);

  // A run to its end cleans up after the killed ones: nothing but archives beside them.
  const FileTree last = Change(kKills + 1, random);
  ASSERT_EQ(test::WaitChild(StartCli(args)), 0);
  EXPECT_TRUE(test::SameTree(Contents(archive), last));
  for (const auto& item : stdfs::directory_iterator(comp_.Root())) {
    const std::string name = item.path().filename().string();
    EXPECT_FALSE(IsCopyTempName(name)) << name;
    EXPECT_TRUE(name.ends_with(IsCab() ? ".cab" : ".lzh")) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CliArchiveKillTest,
                         ::testing::Values(KillCase{"Cabinet", Format::kCab, "10000"},
                                           KillCase{"CabinetSet", Format::kCab, "200"},
                                           KillCase{"Lzh", Format::kLzh, "10000"}),
                         CaseName);

}  // namespace
}  // namespace kovalt
