#include "core/param/run_roots.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/run/overlapping_roots.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

// Fills roots as a run's connection does: an existing folder is opened, a missing one noted.
void Connect(RunRoots& roots, const std::vector<std::string>& folders) {
  for (std::size_t i = 0; i < folders.size(); ++i) {
    roots.Set(i, folders[i], fs::UniqueFd(::open(folders[i].c_str(), O_RDONLY | O_DIRECTORY)));
  }
}

struct OverlapCase {
  const char* what;
  std::vector<std::string> folders;  // relative to the tree; entry 0 is the base
  bool overlaps;
};

TEST(OverlappingRootsTest, FoldersInsideOneAnotherAreFoundWhateverTheSpelling) {
  test::TreeBuilder tree;
  tree.Dir("x/base").Dir("y/backup").Dir("other").Link("to_base", "x/base");
  const OverlapCase cases[] = {
      {"apart", {"x/base", "other"}, false},
      {"siblings", {"x/base", "y/backup"}, false},
      {"base inside comparison", {"x/base", "x"}, true},
      {"comparison inside base", {"y", "y/backup"}, true},
      {"the same folder through a link", {"x/base", "to_base"}, true},
      {"the same folder spelt twice", {"other", "other/"}, true},
      {"a folder still to be made inside the base", {"y", "y/new"}, true},
      {"a folder still to be made elsewhere", {"x/base", "other/new"}, false},
      {"two comparison folders, one inside the other", {"other", "x", "x/base"}, true},
  };
  for (const OverlapCase& c : cases) {
    std::vector<std::string> folders;
    for (const std::string& f : c.folders) folders.push_back(tree.Path(f).string());
    RunRoots roots(folders.size());
    Connect(roots, folders);
    EXPECT_EQ(FindOverlappingRoots(roots).has_value(), c.overlaps) << c.what;
  }
}

// A comparison folder the run makes is made in the parent opened at connection: a link put at
// its name, or a parent swapped for a link, never leads the run elsewhere.
TEST(RunRootsTest, AFolderStillToBeMadeIsMadeOnlyWhereItWasNamed) {
  test::TreeBuilder tree;
  tree.Dir("par").Dir("victim");
  const std::string wanted = tree.Path("par/new").string();

  RunRoots linked(1);
  Connect(linked, {wanted});
  ASSERT_EQ(::symlink(tree.Path("victim").c_str(), wanted.c_str()), 0);
  EXPECT_LT(linked.Ensure(0, true), 0);
  ASSERT_EQ(::unlink(wanted.c_str()), 0);

  RunRoots swapped(1);
  Connect(swapped, {wanted});
  stdfs::rename(tree.Path("par"), tree.Path("par.old"));
  ASSERT_EQ(::symlink(tree.Path("victim").c_str(), tree.Path("par").c_str()), 0);
  EXPECT_GE(swapped.Ensure(0, true), 0);
  EXPECT_TRUE(swapped.Created(0));
  EXPECT_TRUE(stdfs::is_directory(tree.Path("par.old/new")));
  EXPECT_TRUE(stdfs::is_empty(tree.Path("victim")));
}

}  // namespace
}  // namespace kovalt
