#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "cli_process.h"
#include "json_reader.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::uintmax_t kBigSize = 4ull << 30;  // sparse: costs no disk until copied

// A synchronise copying one big file, interrupted while the copy is under way.
class CliInterruptTest : public ::testing::Test {
 protected:
  CliInterruptTest() {
    base_.File("big.bin");
    stdfs::resize_file(base_.Path("big.bin"), kBigSize);
  }

  // Starts the sync and returns once its copy has begun (a file appeared in the destination).
  std::unique_ptr<test::CliProcess> StartCopy() {
    auto process = std::make_unique<test::CliProcess>(std::vector<std::string>{
        "sync", "--base", base_.Root().string(), "--compare", comp_.Root().string(), "--yes"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (stdfs::is_empty(comp_.Root()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return process;
  }

  // No file of the destination is a half copy under the real name.
  void ExpectNoTornFile() {
    const stdfs::path copy = comp_.Path("big.bin");
    if (stdfs::exists(copy)) {
      EXPECT_EQ(stdfs::file_size(copy), kBigSize);
    }
  }

  test::TempHome home_;
  test::TreeBuilder base_, comp_;
};

TEST_F(CliInterruptTest, CtrlCStopsTheRunWithStatus3) {
  auto process = StartCopy();
  ASSERT_FALSE(stdfs::is_empty(comp_.Root())) << "the copy did not start";
  ::kill(process->Pid(), SIGINT);
  const test::CliResult result = process->Wait();
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find("stopped"), std::string::npos) << result.err;
  ExpectNoTornFile();
}

TEST_F(CliInterruptTest, SecondCtrlCExitsAtOnce) {
  auto process = StartCopy();
  ASSERT_FALSE(stdfs::is_empty(comp_.Root())) << "the copy did not start";
  ::kill(process->Pid(), SIGINT);
  ::kill(process->Pid(), SIGINT);
  const test::CliResult result = process->Wait();
  // Whether the run ended at the first interrupt or the process at the second, it reports
  // the stop and leaves no half copy under the file's name.
  EXPECT_EQ(result.status, 3) << result.err;
  ExpectNoTornFile();
}

// Ctrl+C after the run has ended, while its list is still being written (held up here by a
// reader that has not read yet), cuts nothing: the list comes whole and the status is the
// run's.
TEST(CliInterruptAfterRunTest, CtrlCWhileTheListIsWrittenCutsNothing) {
  test::TempHome home;
  test::TreeBuilder base, comp;
  constexpr std::size_t kGone = 3000;  // rows enough to fill the pipe many times over
  base.File("keep.txt");
  comp.File("keep.txt");
  for (std::size_t i = 0; i < kGone; ++i) comp.File("gone" + std::to_string(i) + ".txt");
  test::CliProcess process({"delete", "--base", base.Root().string(), "--compare",
                            comp.Root().string(), "--yes", "--json"});
  ASSERT_TRUE(process.OutputStarted(60'000)) << "no list came";
  // The writer is blocked on the full pipe by now; a second and third interrupt find it in a
  // write that has written nothing yet.
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ::kill(process.Pid(), SIGINT);
  }
  const test::CliResult result = process.Wait();
  EXPECT_EQ(result.status, 0) << result.err;
  const std::optional<test::Json> list = test::JsonReader::Parse(result.out);
  ASSERT_TRUE(list) << result.out.substr(result.out.size() - std::min<std::size_t>(
                                                                   result.out.size(), 300));
  EXPECT_EQ((*list)["rows"].items.size(), kGone);
  EXPECT_EQ(std::distance(stdfs::directory_iterator(comp.Root()), stdfs::directory_iterator()),
            1);
}

}  // namespace
}  // namespace kovalt
