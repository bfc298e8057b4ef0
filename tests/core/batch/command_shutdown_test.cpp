/*
 * Tests CommandShutdown, which splits a command line into words and runs them without a shell. The
 * scripts it runs are written into a private temp folder. A recorder script writes each argument
 * it gets in angle brackets. That shows how quoting is read: double quotes group words and are
 * dropped, `$(id)` stays literal, single quotes are kept as characters, and `""` yields an empty
 * argument. Failures fill the error text, and a stop token ends a command that hangs.
 */
#include "core/batch/command_shutdown.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/settings/global_settings.h"
#include "platform/fs/user_folders.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

class CommandShutdownTest : public ::testing::Test {
 protected:
  // Writes an executable script with body; returns its path.
  std::string Script(const std::string& name, const std::string& body) {
    const stdfs::path path = dir_.Path() / name;
    // Mode 0755 lets the script be run directly, without a shell.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path.string();
  }
  stdfs::path Dir() { return dir_.Path(); }

 private:
  fs::PrivateTempFolder dir_;
};

TEST_F(CommandShutdownTest, RunsTheCommandsWordsWithoutAShell) {
  const std::string args = (Dir() / "args").string();
  const std::string recorder =
      Script("power off", "for a in \"$@\"; do printf '<%s>' \"$a\"; done > '" + args + "'");
  // The recorder path is quoted because its name has a space; the double space between words adds
  // no argument.
  CommandShutdown shutdown("\"" + recorder + "\"  -P \"now please\" $(id) '' \"\"");
  std::string error;
  EXPECT_TRUE(shutdown.Run(error)) << error;
  std::ifstream in(args);
  std::stringstream recorded;
  recorded << in.rdbuf();
  EXPECT_EQ(recorded.str(), "<-P><now please><$(id)><''><>");
}

TEST_F(CommandShutdownTest, FailuresSayWhatWentWrong) {
  std::string error;
  EXPECT_FALSE(
      CommandShutdown(Script("deny", "echo 'Access denied' >&2; exit 1")).Run(error));
  EXPECT_NE(error.find("終了コード 1"), std::string::npos) << error;
  EXPECT_NE(error.find("Access denied"), std::string::npos) << error;

  error.clear();
  // The missing program's path is named in the error.
  EXPECT_FALSE(CommandShutdown("/nonexistent/poweroff -h now").Run(error));
  EXPECT_NE(error.find("/nonexistent/poweroff"), std::string::npos) << error;

  error.clear();
  // A blank command fails and still reports an error text.
  EXPECT_FALSE(CommandShutdown("   ").Run(error));
  EXPECT_FALSE(error.empty());
}

// A command that never returns (one waiting for a password nobody types) ends on a stop.
TEST_F(CommandShutdownTest, AStopEndsACommandThatHangs) {
  std::stop_source source;
  // The stop comes 200 ms in; the script would sleep 30 s, and the check allows under 5 s.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    source.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  EXPECT_FALSE(CommandShutdown(Script("hang", "exec sleep 30")).Run(error, source.get_token()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(error.empty());
}

TEST(CommandShutdownDefaultTest, TheSettingsDefaultIsTheDefaultCommand) {
  // The class default and the GlobalSettings field must share the same constant.
  EXPECT_EQ(CommandShutdown().Command(), kDefaultShutdownCommand);
  EXPECT_EQ(GlobalSettings().SHUTDOWN_COMMAND, kDefaultShutdownCommand);
}

}  // namespace
}  // namespace kovalt
