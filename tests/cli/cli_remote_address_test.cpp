// Addresses of targets this build cannot reach yet (shares, LAN profiles, FTP sites): the run
// stops where it would connect, and no address is taken for a local path
// that could be created.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "fs_fixture.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using test::CliResult;

constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

struct AddressCase {
  const char* name;
  // The address with "$" standing for the server name, "%" for the work folder.
  const char* address;
  // What the message must hold, same placeholders.
  const char* named;
  // What no output may hold.
  const char* hidden = nullptr;
};

void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

std::string Expand(std::string text, const std::string& server, const std::string& folder) {
  for (std::size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, server);
  for (std::size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, folder);
  return text;
}

// The work folder is the run's working folder (where a share path read as a relative path
// would land) and holds the archive files, which are not valid archives.
class CliRemoteAddressTest : public ::testing::TestWithParam<AddressCase> {
 protected:
  CliRemoteAddressTest() : server_("kovalt-absent-" + std::to_string(::getpid())) {
    work_.File("set.cab", kT, "MSCF not really").File("set.lzh", kT, "-lh5- not really");
    local_.File("a.txt", kT, "a").File("sub/b.txt", kT, "b");
  }

  test::TempHome home_;
  test::TreeBuilder work_, local_;
  std::string server_;
};

TEST_P(CliRemoteAddressTest, RunStopsAtConnectionAndMakesNothing) {
  const std::string address = Expand(GetParam().address, server_, work_.Root().string());
  const std::string named = Expand(GetParam().named, server_, work_.Root().string());
  const test::TreeSnapshot work_before = test::Snapshot(work_.Root());
  const test::TreeSnapshot local_before = test::Snapshot(local_.Root());
  test::CliLaunch launch;
  launch.work_folder = work_.Root().string();

  for (const bool remote_is_base : {true, false}) {
    SCOPED_TRACE(remote_is_base ? "as the base folder" : "as the comparison folder");
    const std::string local = local_.Root().string();
    const CliResult result =
        test::RunCli({"sync", "--base", remote_is_base ? address : local, "--compare",
                      remote_is_base ? local : address, "--subfolders", "--subfolder-ops",
                      "--delete", "--yes"},
                     launch);
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("まだ対応していません"), std::string::npos) << result.err;
    if (GetParam().hidden != nullptr) {
      EXPECT_EQ((result.out + result.err).find(GetParam().hidden), std::string::npos)
          << result.err;
    }
    EXPECT_FALSE(stdfs::exists("/" + server_));
    EXPECT_EQ(test::SnapshotDiff(work_before, test::Snapshot(work_.Root())), "");
    EXPECT_EQ(test::SnapshotDiff(local_before, test::Snapshot(local_.Root())), "");
  }
}

const AddressCase kAddressCases[] = {
    {"SharePath", "//$/share/dir", "$"},
    {"BackslashSharePath", "\\\\$\\share\\dir", "$"},
    {"SmbAddress", "smb://$/share/dir", "$"},
    {"LanProfile", "LAN://<$>", "LAN://<$>"},
    {"FtpAddress", "ftp://$/dir", "ftp://$/dir"},
    {"FtpsAddress", "ftps://$/dir", "ftps://$/dir"},
    {"FtpWithPassword", "ftp://user:secret@127.0.0.1:1/dir", "ftp://user:****@127.0.0.1:1/dir",
     "secret"},
    {"FtpProfile", "ftps://<$>", "ftps://<$>"},
};

INSTANTIATE_TEST_SUITE_P(Addresses, CliRemoteAddressTest, ::testing::ValuesIn(kAddressCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// A set that names an FTP site with a password shows it hidden, in text and in JSON, an
// unescaped '/' in the password included.
TEST(CliFtpPasswordTest, ShowHidesThePassword) {
  test::TempHome home;
  test::TreeBuilder work;
  work.File("a.txt", kT, "a");
  const std::string set = (work.Root() / "set.kvt").string();
  const CliResult made =
      test::RunCli({"new", set, "--base", work.Root().string(), "--compare",
                    "ftp://user:secret@127.0.0.1:1/dir", "--compare",
                    "ftp://user:se/cret2@127.0.0.1:1/dir"});
  ASSERT_EQ(made.status, 0) << made.err;
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "text");
    std::vector<std::string> args = {"show", set};
    if (json) args.emplace_back("--json");
    const CliResult shown = test::RunCli(args);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("ftp://user:****@127.0.0.1:1/dir"), std::string::npos)
        << shown.out;
    EXPECT_EQ((shown.out + shown.err).find("secret"), std::string::npos) << shown.out;
    EXPECT_EQ((shown.out + shown.err).find("cret2"), std::string::npos) << shown.out;
  }
}

}  // namespace
}  // namespace kovalt
