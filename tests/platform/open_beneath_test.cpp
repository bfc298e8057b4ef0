#include "platform/fs/open_beneath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/fs/unique_fd.h"
#include "support/tree_builder.h"

namespace kovalt::fs {
namespace {

struct BeneathCase {
  const char* relative;
  int error;  // 0: opens
};

// Everything below the folder opens; a link anywhere on the way, a way out or a malformed path
// does not, even when the link points back inside.
TEST(OpenBeneathTest, OpensOnlyWhatLiesBelowWithoutLinks) {
  test::TreeBuilder tree;
  tree.File("a/b/file.txt", test::TreeBuilder::kDefaultTime, "x")
      .Link("a/inside", "b")
      .Link("a/outside", "/tmp")
      .Link("a/b/link.txt", "file.txt");
  const UniqueFd root(::open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_TRUE(root);
  const BeneathCase cases[] = {
      {"a/b/file.txt", 0},      {"", 0},
      {"a/inside/file.txt", ELOOP}, {"a/outside", ELOOP},
      {"a/b/link.txt", ELOOP},  {"a/../a/b/file.txt", EINVAL},
      {"/etc/passwd", EINVAL},  {"a//b", EINVAL},
      {"a/missing/x", ENOENT},
  };
  for (const BeneathCase& c : cases) {
    errno = 0;
    const UniqueFd fd(OpenBeneath(root.Get(), c.relative, O_RDONLY));
    EXPECT_EQ(fd ? 0 : errno, c.error) << c.relative;
  }
  const UniqueFd parent(OpenParentBeneath(root.Get(), "a/b/file.txt"));
  ASSERT_TRUE(parent);
  struct stat st {};
  EXPECT_EQ(::fstatat(parent.Get(), "file.txt", &st, AT_SYMLINK_NOFOLLOW), 0);
}

// Paths longer than the kernel takes in one call go in pieces.
TEST(OpenBeneathTest, PathsPastThePathLimitOpen) {
  test::TreeBuilder tree;
  const std::string name(200, 'n');
  UniqueFd dir(::open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY));
  std::string relative;
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(::mkdirat(dir.Get(), name.c_str(), 0700), 0);
    dir.Reset(::openat(dir.Get(), name.c_str(), O_RDONLY | O_DIRECTORY));
    relative += (relative.empty() ? "" : "/") + name;
  }
  ASSERT_GT(relative.size(), static_cast<std::size_t>(PATH_MAX));
  const UniqueFd root(::open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY));
  const UniqueFd deep(OpenBeneath(root.Get(), relative, O_RDONLY | O_DIRECTORY));
  ASSERT_TRUE(deep);
  struct stat a {};
  struct stat b {};
  ASSERT_EQ(::fstat(deep.Get(), &a), 0);
  ASSERT_EQ(::fstat(dir.Get(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  // Too deep for removal by path: rm takes it apart from descriptors.
  const std::string remove = "rm -rf '" + tree.Root().string() + "/" + name + "'";
  [[maybe_unused]] const int removed = ::system(remove.c_str());
}

}  // namespace
}  // namespace kovalt::fs
