// Launch tools: the stored tool settings, the program part split from the options, the
// argument vector, and the FTP tool's URL.
#include "core/app/launch_tools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/app/tool_set.h"
#include "support/temp_home.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

TEST(ToolSetTest, EmptiedToolsTwoThreeAndFtpKeepTheirStoredPrograms) {
  test::TempHome home;
  SettingsStores stores;
  GlobalSettings settings;
  settings.kickAppName2 = "/old/two";
  settings.kickOtherFtp = "/old/ftp";
  ToolSetValues v = FillToolSet(settings);
  EXPECT_EQ(v.kickAppName2, "/old/two");
  v = {"", "", "/new/three", "", 2};

  ApplyToolSet(v, settings, stores);
  const ProfileFile& user = stores.User();
  EXPECT_EQ(user.GetString("synchro", "kickAppName", "absent"), "");  // tool 1 always
  EXPECT_EQ(user.GetString("synchro", "kickAppName2", "absent"), "absent");
  EXPECT_EQ(user.GetString("synchro", "kickAppName3", "absent"), "/new/three");
  EXPECT_EQ(user.GetString("synchro", "kickOtherFtp", "absent"), "absent");
  EXPECT_EQ(user.GetInt("synchro", "doubleclickevnt", -1), 2);
  EXPECT_EQ(settings.kickAppName2, "/old/two");
  EXPECT_EQ(settings.kickOtherFtp, "/old/ftp");
  EXPECT_EQ(settings.kickAppName3, "/new/three");
}

TEST(LaunchToolsTest, ProgramPartEndsAtTheFirstOption) {
  struct Case {
    const char* command;
    const char* program;
    const char* options;
  } cases[] = {
      {"/usr/bin/meld", "/usr/bin/meld", ""},
      {"/usr/bin/meld --diff", "/usr/bin/meld", " --diff"},
      {"/opt/my tool/diff -a /b", "/opt/my tool/diff", " -a /b"},  // " -" before " /"
      {"tool /opt", "tool", " /opt"},                                // " /" at position 4
      {"ab /x", "ab /x", ""},                                        // ... not before
      {"/opt/x-y/z", "/opt/x-y/z", ""},
  };
  for (const Case& c : cases) {
    const ToolCommand split = SplitToolCommand(c.command);
    EXPECT_EQ(split.program, c.program) << c.command;
    EXPECT_EQ(split.options, c.options) << c.command;
  }
  EXPECT_EQ(SplitToolOptions(R"( --a   "b c" d""e "" $HOME;x)"),
            (std::vector<std::string>{"--a", "b c", "de", "", "$HOME;x"}));
}

class ToolLaunchTest : public ::testing::Test {
 protected:
  test::TempHome home_;
  stdfs::path bin_ = home_.Path() / "bin dir";

  std::string MakeProgram(const std::string& name) {
    stdfs::create_directories(bin_);
    const stdfs::path path = bin_ / name;
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), 0755);
    return path.string();
  }
};

TEST_F(ToolLaunchTest, FilesFollowTheOptionsAsArgumentsOfTheirOwn) {
  const std::string program = MakeProgram("my tool");
  const std::vector<std::string> files = {"/a b/it's; $(rm -rf x) \"q\".txt", "/c/d.txt"};
  const auto launch = PrepareToolLaunch(program + R"( -x "y z")", files);
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->program, program);
  EXPECT_EQ(launch->arguments, (std::vector<std::string>{"-x", "y z", files[0], files[1]}));
}

TEST_F(ToolLaunchTest, WholeCommandCountsWhenOnlyItNamesAFile) {
  const std::string program = MakeProgram("t -v");
  const auto launch = PrepareToolLaunch(program, std::vector<std::string>{"/f"});
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->program, program);
  EXPECT_EQ(launch->arguments, std::vector<std::string>{"/f"});
}

TEST_F(ToolLaunchTest, BareNamesAreLookedUpOnPathAndNothingElseIsGuessed) {
  const std::string program = MakeProgram("difftool");
  home_.Env().Set("PATH", "/nonexistent::" + bin_.string());
  const auto launch = PrepareToolLaunch("difftool --side", std::vector<std::string>{"/f"});
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->program, program);
  EXPECT_EQ(launch->arguments, (std::vector<std::string>{"--side", "/f"}));

  for (const char* missing : {"", "nosuchtool -x", "bin dir/difftool", "/nonexistent/tool"}) {
    EXPECT_FALSE(PrepareToolLaunch(missing, {})) << missing;
  }
}

TEST(FtpToolTest, ProfileAddressesAndTheirUrls) {
  EXPECT_EQ(FtpProfileName("ftp://<自宅サーバ>"), "<自宅サーバ>");
  EXPECT_EQ(FtpProfileName("ftps://<site>/sub/"), "<site>");
  EXPECT_FALSE(FtpProfileName("ftp://host/dir/"));
  EXPECT_FALSE(FtpProfileName("ftp://<unclosed"));
  EXPECT_FALSE(FtpProfileName("LAN://<share>"));

  EXPECT_EQ(FtpToolUrl({"user", "pw", "ftp.example.jp", 2121, "/pub/data/"}),
            "ftp://user:pw@ftp.example.jp:2121/pub/data/");
  EXPECT_EQ(FtpToolUrl({"user", "pw", "ftp.example.jp", 21, "pub"}),
            "ftp://user:pw@ftp.example.jp/pub/");
  EXPECT_EQ(FtpToolUrl({"a@b", "p:w/@", "h", 21, ""}), "ftp://a%40b:p%3Aw%2F%40@h/");
}

}  // namespace
}  // namespace kovalt
