// Permission cases, which only an ordinary user meets (root may read and write anything).
// Run as root, the suite runs this test program again as user 65534 through setpriv for the
// UnprivilegedCopyTest cases; run as an ordinary user, those cases run directly.
#include <gtest/gtest.h>

#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "copy_fixture.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using test::CopyFolders;
using test::ReadFile;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;
constexpr char kSetpriv[] = "/usr/bin/setpriv";

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

class UnprivilegedCopyTest : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() == 0) GTEST_SKIP() << "runs as user 65534 under CopyPermissionTest";
  }
  CopyFolders f;
};

TEST_F(UnprivilegedCopyTest, AFolderThatCannotBeWrittenFailsAndKeepsTheOldFile) {
  f.base.File("sub/a.txt", kT + 60, "new");
  f.comp.File("sub/a.txt", kT, "old").Chmod("sub", 0555);
  EXPECT_EQ(f.Copy("/sub/a.txt"), kOutcomeCodeFailed);
  EXPECT_EQ(ReadFile(f.comp.Path("sub/a.txt")), "old");
  EXPECT_TRUE(Contains(f.param.log_text, "Permission denied"));
  EXPECT_EQ(test::Names(f.comp.Path("sub")), std::vector<std::string>{"a.txt"});
}

TEST_F(UnprivilegedCopyTest, AnUnreadableSourceFailsAndCreatesNothing) {
  f.base.File("new/a.txt", kT, "secret").Chmod("new/a.txt", 0000);
  EXPECT_EQ(f.Copy("/new/a.txt"), kOutcomeCodeFailed);
  EXPECT_TRUE(test::Names(f.comp.Root()).empty());
}

TEST_F(UnprivilegedCopyTest, AComparisonFolderThatMayNotBeMadeIsLogged) {
  f.base.File("a.txt", kT, "x");
  f.comp.Chmod("", 0555);
  f.param.folders[1].address = f.comp.Path("new").string() + "/*.*";
  EXPECT_EQ(f.Copy("a.txt"), kOutcomeCodeFailed);
  EXPECT_TRUE(Contains(f.param.log_text, "Base FolderPath maybe no exist."));
}

// An ordinary user could rename over a read-only file in a writable folder too; the copy
// still leaves it alone unless attribute operation clears the bit.
TEST_F(UnprivilegedCopyTest, ReadOnlyDestinationFollowsEachAttributeValue) {
  struct Case {
    int operation;
    int handling;
    int expected;
  };
  for (const Case c : {Case{0, 0, kOutcomeCodeFailed}, Case{1, 2, kOutcomeCodeCancelled},
                       Case{1, 1, kOutcomeCodeDone}, Case{1, 0, kOutcomeCodeDone}}) {
    CopyFolders g;
    g.base.File("ro.txt", kT + 60, "new");
    g.comp.File("ro.txt", kT, "old").Chmod("ro.txt", 0444);
    g.param.attribute_operation = static_cast<std::uint8_t>(c.operation);
    g.param.attribute_handling = c.handling;
    EXPECT_EQ(g.Copy("ro.txt"), c.expected) << c.operation << "/" << c.handling;
    EXPECT_EQ(ReadFile(g.comp.Path("ro.txt")), c.expected == kOutcomeCodeDone ? "new" : "old");
  }
}

TEST(CopyPermissionTest, UnprivilegedCasesPassAsAnOrdinaryUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "already unprivileged: UnprivilegedCopyTest runs itself";
  if (::access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "setpriv is missing";
  char self[PATH_MAX] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::setenv("TMPDIR", "/tmp", 1);
    ::execl(kSetpriv, kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups", self,
            "--gtest_filter=UnprivilegedCopyTest.*", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // 126 and 127: this program cannot be started as that user (a folder on its path is
  // closed to others, say).
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)) {
    GTEST_SKIP() << "cannot run as user 65534: " << output;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_TRUE(Contains(output, "[  PASSED  ] 4 tests.")) << output;
}

}  // namespace
}  // namespace kovalt
