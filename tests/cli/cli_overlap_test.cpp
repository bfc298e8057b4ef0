// A base folder inside its comparison folder, or the other way round: a run that changes files
// would copy or delete the tree into itself, so it is refused before it starts; a compare
// only warns.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli_process.h"
#include "fs_fixture.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

using test::CliResult;
using test::RunCli;

constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

struct OverlapCase {
  const char* name;
  const char* base;     // relative to the tree
  const char* compare;  // relative to the tree
  std::vector<std::string> command;
};

void PrintTo(const OverlapCase& c, std::ostream* out) { *out << c.name; }

// x/base lies inside x; y/backup inside y. Each side holds something the other lacks or has
// older, so that any run has work to do.
class CliOverlapTreeTest : public ::testing::Test {
 protected:
  CliOverlapTreeTest() {
    tree_.File("x/base/a.txt", kT + 60, "new").File("x/base/sub/b.txt", kT, "b");
    tree_.File("x/a.txt", kT, "old").File("x/only-outer.txt", kT).File("x/outer/c.txt", kT);
    tree_.File("y/a.txt", kT + 60, "new").File("y/only-outer.txt", kT).File("y/sub/b.txt", kT);
    tree_.File("y/backup/a.txt", kT, "old").File("y/backup/only-inner.txt", kT);
  }
  std::vector<std::string> Args(std::vector<std::string> command, const char* base,
                                const char* compare) const {
    command.insert(command.end(), {"--base", tree_.Path(base).string(), "--compare",
                                   tree_.Path(compare).string(), "--subfolders",
                                   "--subfolder-ops"});
    return command;
  }

  test::TempHome home_;
  test::TreeBuilder tree_;
};

class CliOverlapTest : public CliOverlapTreeTest,
                       public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(CliOverlapTest, ChangingRunIsRefusedAndNothingChanges) {
  const OverlapCase& c = GetParam();
  const test::TreeSnapshot before = test::Snapshot(tree_.Root());
  std::vector<std::string> args = Args(c.command, c.base, c.compare);
  args.push_back("--yes");
  const CliResult result = RunCli(args);
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_FALSE(result.err.empty());
  EXPECT_EQ(test::SnapshotDiff(before, test::Snapshot(tree_.Root())), "");
}

// A compare changes nothing, so it goes on; a plain compare writes nothing on stderr, so
// anything there is the warning.
TEST_F(CliOverlapTreeTest, CompareGoesOnWithAWarning) {
  const test::TreeSnapshot before = test::Snapshot(tree_.Root());
  for (const auto& [base, compare] : {std::pair{"x/base", "x"}, std::pair{"y", "y/backup"}}) {
    const CliResult result = RunCli(Args({"compare"}, base, compare));
    EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status << " " << result.err;
    EXPECT_FALSE(result.err.empty()) << "no warning for " << base << " and " << compare;
  }
  EXPECT_EQ(test::SnapshotDiff(before, test::Snapshot(tree_.Root())), "");
}

const OverlapCase kOverlapCases[] = {
    {"BaseInsideSync", "x/base", "x", {"sync"}},
    {"BaseInsideDelete", "x/base", "x", {"delete"}},
    {"BaseInsideSyncDelete", "x/base", "x", {"sync", "--delete"}},
    {"ComparisonInsideSync", "y", "y/backup", {"sync"}},
    {"ComparisonInsideDelete", "y", "y/backup", {"delete"}},
    {"ComparisonInsideSyncDelete", "y", "y/backup", {"sync", "--delete"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliOverlapTest, ::testing::ValuesIn(kOverlapCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace kovalt
