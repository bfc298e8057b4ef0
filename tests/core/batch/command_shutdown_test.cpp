#include "core/batch/command_shutdown.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
  EXPECT_FALSE(CommandShutdown("/nonexistent/poweroff -h now").Run(error));
  EXPECT_NE(error.find("/nonexistent/poweroff"), std::string::npos) << error;

  error.clear();
  EXPECT_FALSE(CommandShutdown("   ").Run(error));
  EXPECT_FALSE(error.empty());
}

TEST(CommandShutdownDefaultTest, TheSettingsDefaultIsTheDefaultCommand) {
  EXPECT_EQ(CommandShutdown().Command(), kDefaultShutdownCommand);
  EXPECT_EQ(GlobalSettings().SHUTDOWN_COMMAND, kDefaultShutdownCommand);
}

}  // namespace
}  // namespace kovalt
