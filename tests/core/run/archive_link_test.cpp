// A cabinet or LZH comparison archive that is a symbolic link is read through it, but a run
// that would write stops before anything is written: the rewritten archive would have taken
// the link's place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/archive/run_archive_check.h"
#include "core/backends/cab/cab_rewrite.h"
#include "core/backends/lzh/lzh_rewriter.h"
#include "core/run/compare_thread.h"
#include "core/run/delete_thread.h"
#include "support/run_fixture.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

std::string Read(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ArchiveLinkTest : public test::RunFixture {
 protected:
  // Writes an archive holding a.txt ("packed") in the format of extension.
  bool MakeArchive(const stdfs::path& path, const std::string& extension) {
    files_.File("source/a.txt", kT, "packed");
    const std::string source = files_.Path("source/a.txt").string();
    if (extension == ".lzh") {
      LzhRewriter writer;
      return writer.Open(path.string()).Ok() && writer.AddFile("a.txt", source, kT).Ok() &&
             writer.Commit().Ok();
    }
    CabAdd add;
    add.relative_path = "a.txt";
    add.path = source;
    add.time = kT;
    const std::vector<CabAdd> adds = {add};
    return WriteCabinetSet(path.string(), adds, CabWriterOptions{}) == CabStatus::kOk;
  }

  test::TreeBuilder base_, files_;
};

TEST_F(ArchiveLinkTest, ComparisonArchiveBehindALinkIsComparedButNeverWritten) {
  base_.File("a.txt", kT + 60, "new").File("b.txt", kT, "b");
  const struct Case {
    const char* extension;
    std::string_view refusal;
  } cases[] = {{".lzh", kLzhArchiveIsLinkFormat}, {".cab", kCabinetIsLinkFormat}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const stdfs::path real = files_.Path(std::string("real") + c.extension);
    const stdfs::path link = files_.Path(std::string("link") + c.extension);
    ASSERT_TRUE(MakeArchive(real, c.extension));
    stdfs::create_symlink(real, link);
    const std::string archive = Read(real);
    set_.doc.folders = {{true, 0, base_.Root().string()}, {true, 0, link.string()}};
    std::string told = std::string(c.refusal);
    told.replace(told.find("%s"), 2, link.string());

    set_.doc.rows.clear();
    front_end_.questions.clear();
    EXPECT_EQ(RunWorkerWith([](CSyncParam& p) { return CompareThread(p); }, 0, kT), 0);
    EXPECT_TRUE(front_end_.questions.empty());
    EXPECT_EQ(set_.doc.rows.size(), 2u);

    for (const bool delete_run : {false, true}) {
      SCOPED_TRACE(delete_run ? "delete" : "synchronise");
      front_end_.questions.clear();
      const auto worker = [delete_run](CSyncParam& p) {
        return delete_run ? DeleteThread(p) : CompareThread(p);
      };
      EXPECT_NE(RunWorkerWith(worker, 1, kT), 0);
      ASSERT_EQ(front_end_.questions.size(), 1u);
      EXPECT_EQ(front_end_.questions[0].text, told);
      EXPECT_TRUE(stdfs::is_symlink(link));
      EXPECT_EQ(Read(real), archive);
    }
  }
}

}  // namespace
}  // namespace kovalt
