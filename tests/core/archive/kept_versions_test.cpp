// The keep folder: a kept version holds the old bytes after its file is replaced by a rename,
// on the same file system (a link) and across file systems (a copy), and its record gives back
// the archive, entry name and time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/archive/kept_versions.h"
#include "support/tree_builder.h"
#include "zip_test_support.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

fs::UniqueFd OpenFolder(const stdfs::path& path) {
  return fs::UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// A folder on another file system than the test's temporary folders, or empty when none.
stdfs::path OtherFileSystemFolder(const stdfs::path& than) {
  struct stat here {};
  struct stat there {};
  if (::stat(than.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
      here.st_dev == there.st_dev || ::access("/dev/shm", W_OK) != 0) {
    return {};
  }
  return "/dev/shm";
}

TEST(KeptVersionsTest, KeptFileHoldsTheOldBytesAfterARenameOverIt) {
  test::TreeBuilder files;
  files.File("sub/a.txt", test::TreeBuilder::kDefaultTime, "old bytes");
  const stdfs::path other = OtherFileSystemFolder(files.Root());
  struct Case {
    const char* what;
    stdfs::path root;
  };
  std::vector<Case> cases = {{"same file system: a link", files.Path("root")}};
  std::error_code error;
  if (!other.empty()) {
    cases.push_back({"another file system: a copy",
                     other / ("kovalt-keep-" + std::to_string(::getpid()))});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::create_directories(c.root);
    const fs::UniqueFd root = OpenFolder(c.root);
    const fs::UniqueFd folder = OpenFolder(files.Path("sub"));
    KeepFolder keep;
    ASSERT_TRUE(keep.Open(root.Get(), true));
    KeptVersion version{{}, "/some where/Projects.zip", "20221201/sub/ä b.txt", 1234567890};
    ASSERT_EQ(keep.Keep(folder.Get(), "a.txt", version, true), 0);
    test::WriteBytes(files.Path("sub/new"), "new bytes");
    stdfs::rename(files.Path("sub/new"), files.Path("sub/a.txt"));

    const std::vector<KeptVersion> listed = keep.List();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, version.id);
    EXPECT_EQ(listed[0].archive, version.archive);
    EXPECT_EQ(listed[0].entry_name, version.entry_name);
    EXPECT_EQ(listed[0].time, version.time);
    EXPECT_EQ(test::ReadBytes(c.root / kKeepFolderName / version.id), "old bytes");

    KeepFolder::RemoveIfEmpty(root.Get());  // not empty yet: stays
    EXPECT_TRUE(stdfs::exists(c.root / kKeepFolderName));
    keep.Remove(listed[0]);
    EXPECT_TRUE(keep.List().empty());
    KeepFolder::RemoveIfEmpty(root.Get());
    EXPECT_FALSE(stdfs::exists(c.root / kKeepFolderName));
    test::WriteBytes(files.Path("sub/a.txt"), "old bytes");
    if (c.root != files.Path("root")) stdfs::remove_all(c.root, error);
  }
}

TEST(KeptVersionsTest, AFolderThatIsALinkIsNotTheKeepFolder) {
  test::TreeBuilder files;
  stdfs::create_directories(files.Path("elsewhere"));
  stdfs::create_directory_symlink(files.Path("elsewhere"), files.Path(kKeepFolderName));
  const fs::UniqueFd root = OpenFolder(files.Root());
  KeepFolder keep;
  EXPECT_FALSE(keep.Open(root.Get(), true));
}

// A keep folder someone else made beforehand, or one others may enter, would hand them the old
// versions: it is not used.
TEST(KeptVersionsTest, OnlyAPrivateFolderOfThisUsersOwnIsTheKeepFolder) {
  struct Case {
    const char* what;
    mode_t mode;
    bool other_owner;
    bool usable;
  };
  for (const Case& c : {Case{"private and own", 0700, false, true},
                        Case{"open to others", 0777, false, false},
                        Case{"readable by the group", 0750, false, false},
                        Case{"another user's", 0700, true, false}}) {
    SCOPED_TRACE(c.what);
    if (c.other_owner && ::geteuid() != 0) continue;  // only root can give a folder away
    test::TreeBuilder files;
    const stdfs::path folder = files.Path(kKeepFolderName);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    if (c.other_owner) {
      ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    const fs::UniqueFd root = OpenFolder(files.Root());
    KeepFolder keep;
    EXPECT_EQ(keep.Open(root.Get(), true), c.usable);
  }
}

// A run still in progress keeps its versions its own way: another run neither lists them nor
// removes a record whose file is still to come. A killed run's are listed, and its record
// without a file removed.
TEST(KeptVersionsTest, VersionsOfARunStillInProgressAreLeftToIt) {
  test::TreeBuilder files;
  files.File("root/a.txt", test::TreeBuilder::kDefaultTime, "old bytes");
  const fs::UniqueFd root = OpenFolder(files.Path("root"));
  KeepFolder keep;
  ASSERT_TRUE(keep.Open(root.Get(), true));
  const stdfs::path folder = files.Path("root") / kKeepFolderName;
  const std::string running = std::to_string(::getppid());  // the test's parent runs
  const std::string gone = "99999999";                      // no process has this number
  // Kept versions renamed as another process would have named them.
  const auto kept_as = [&](const std::string& id, bool with_file) {
    KeptVersion version{{}, "/x/Projects.zip", "a.txt", 1};
    ASSERT_EQ(keep.Keep(root.Get(), "a.txt", version, false), 0);
    stdfs::rename(folder / (version.id + ".rec"), folder / (id + ".rec"));
    if (with_file) {
      stdfs::rename(folder / version.id, folder / id);
    } else {
      stdfs::remove(folder / version.id);
    }
  };
  kept_as(running + "-1-1", true);
  kept_as(running + "-2-1", false);
  kept_as(gone + "-1-1", true);
  kept_as(gone + "-2-1", false);

  const std::vector<KeptVersion> listed = keep.List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, gone + "-1-1");
  EXPECT_EQ(test::Names(folder),
            (std::vector<std::string>{running + "-1-1", running + "-1-1.rec",
                                      running + "-2-1.rec", gone + "-1-1",
                                      gone + "-1-1.rec"}));
}

TEST(KeptVersionsTest, ARecordThatIsAFifoIsNeitherWaitedOnNorListed) {
  test::TreeBuilder files;
  files.File("root/a.txt", test::TreeBuilder::kDefaultTime, "old bytes");
  const fs::UniqueFd root = OpenFolder(files.Path("root"));
  KeepFolder keep;
  ASSERT_TRUE(keep.Open(root.Get(), true));
  KeptVersion version{{}, "/x/Projects.zip", "a.txt", 1};
  ASSERT_EQ(keep.Keep(root.Get(), "a.txt", version, false), 0);
  test::WriteBytes(files.Path("root") / kKeepFolderName / "7-1-1", "kept");
  const stdfs::path fifo = files.Path("root") / kKeepFolderName / "7-1-1.rec";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<KeptVersion> listed;
  EXPECT_TRUE(test::EndsWithoutWaitingOn(fifo, [&] { listed = keep.List(); }));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, version.id);
}

}  // namespace
}  // namespace kovalt
