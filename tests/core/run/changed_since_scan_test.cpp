// A comparison file changed by someone else after the scan is neither overwritten nor deleted:
// the run waits at a question while the test changes a file, as a user might meanwhile.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <ostream>
#include <string>

#include "core/param/dest_attributes.h"
#include "core/rows/result_row.h"
#include "core/run/changed_since_scan.h"
#include "core/run/compare_thread.h"
#include "core/run/delete_thread.h"
#include "support/run_fixture.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;
constexpr std::string_view kEdit = "the user's newer work";

struct Case {
  const char* name;
  bool delete_run;
  const char* changed;  // the file changed while the run waits at the question about a.txt
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ChangedSinceScanTest : public test::RunFixture,
                             public ::testing::WithParamInterface<Case> {
 protected:
  std::string Read(const std::string& relative) const {
    std::ifstream in(comp_.Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Rewrites a comparison file as an editor would, keeping its permission bits.
  void Rewrite(const std::string& relative) const {
    const std::string path = comp_.Path(relative).string();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << kEdit;
    ASSERT_EQ(::chmod(path.c_str(), st.st_mode & 07777), 0);
  }
  const CResultRow& Row(std::string_view path) const {
    for (const CResultRow& r : set_.doc.rows) {
      if (r.relative_path == path) return r;
    }
    ADD_FAILURE() << "no row " << path;
    return set_.doc.rows.front();
  }

  test::TreeBuilder base_, comp_;
};

TEST_P(ChangedSinceScanTest, AFileChangedAfterTheScanIsSkippedAndKept) {
  const Case& c = GetParam();
  base_.File("keep.txt", kT);
  if (!c.delete_run) {
    base_.File("a.txt", kT + 60, "base a").File("b.txt", kT + 60, "base b");
  }
  comp_.File("keep.txt", kT).File("a.txt", kT, "old a").File("b.txt", kT, "old b");
  comp_.Chmod("a.txt", 0444);  // its question pauses the run
  set_.doc.folders = {{true, 0, base_.Root().string()}, {true, 0, comp_.Root().string()}};
  set_.form.attribute_operation = 1;
  settings_.ATTRIBUTE = kAttributeAsk;
  front_end_.on_question = [&](std::string_view) { Rewrite(c.changed); };

  const int result =
      c.delete_run ? RunWorkerWith([](CSyncParam& p) { return DeleteThread(p); }, 1, kT + 999)
                   : RunWorkerWith([](CSyncParam& p) { return CompareThread(p); }, 1, kT + 999);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(front_end_.questions.size(), 1u);

  const std::string changed = c.changed;
  const std::string other = changed == "a.txt" ? "b.txt" : "a.txt";
  EXPECT_EQ(Read(changed), kEdit);
  EXPECT_EQ(Row(changed).action_text, "スキップされました。");
  EXPECT_NE(Row(changed).action_code & kOutcomeSkipped, 0u);
  const std::string line = std::string(kChangedSinceScanLog) + comp_.Root().string() + "/" + changed;
  EXPECT_NE(param_.log_text.find(line), std::string::npos) << param_.log_text;
  if (changed == "a.txt") {
    // The read-only bit cleared for the answered question is set again.
    struct stat st {};
    ASSERT_EQ(::stat(comp_.Path("a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
  }
  // The file nobody touched is handled as usual.
  if (c.delete_run) {
    EXPECT_FALSE(std::filesystem::exists(comp_.Path(other)));
    EXPECT_EQ(Row(other).action_text, "削除完了。");
  } else {
    EXPECT_EQ(Read(other), "base " + other.substr(0, 1));
    EXPECT_EQ(Row(other).action_text, "コピー完了。");
  }
  EXPECT_EQ(Read("keep.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ChangedSinceScanTest,
    ::testing::Values(Case{"OverwriteOfTheAskedFile", false, "a.txt"},
                      Case{"OverwriteOfALaterFile", false, "b.txt"},
                      Case{"DeleteOfTheAskedFile", true, "a.txt"},
                      Case{"DeleteOfALaterFile", true, "b.txt"}),
    [](const ::testing::TestParamInfo<Case>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace kovalt
