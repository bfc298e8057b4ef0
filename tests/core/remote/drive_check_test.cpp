// The drive check: file-system types, removable-media mount roots, classification.
#include "core/remote/drive_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/tree_builder.h"

namespace kovalt {
namespace {

TEST(DriveCheckTest, OpticalFileSystemsAreTheCdRomCase) {
  EXPECT_EQ(DriveTypeOfFileSystem(0x9660), DriveType::kCdRom);      // iso9660
  EXPECT_EQ(DriveTypeOfFileSystem(0x15013346), DriveType::kCdRom);  // UDF
  EXPECT_EQ(DriveTypeOfFileSystem(0xEF53), DriveType::kFixed);      // ext4
  EXPECT_EQ(DriveTypeOfFileSystem(0x4D44), DriveType::kFixed);      // vfat
  EXPECT_EQ(DriveTypeOfFileSystem(0x01021994), DriveType::kFixed);  // tmpfs
}

TEST(DriveCheckTest, RemovableMountRoots) {
  struct Case {
    const char* path;
    const char* root;  // nullptr: not below one
  } cases[] = {
      {"/media/user/USB/data", "/media"}, {"/run/media/user/USB", "/run/media"},
      {"/mnt/backup", "/mnt"},            {"/mnt", nullptr},
      {"/mnt/", nullptr},                 {"/mntx/a", nullptr},
      {"/home/user/media/x", nullptr},    {"/run/user/1000", nullptr},
  };
  for (const Case& c : cases) {
    const auto root = RemovableMountRoot(c.path);
    if (c.root) {
      EXPECT_EQ(root, c.root) << c.path;
    } else {
      EXPECT_FALSE(root) << c.path;
    }
  }
}

TEST(DriveCheckTest, MountPointBetweenRootAndPathMeansMounted) {
  const std::vector<std::string> mounts = {"/", "/mnt", "/media/user/USB", "/mnt/disk two"};
  struct Case {
    const char* root;
    const char* path;
    bool mounted;
  } cases[] = {
      {"/media", "/media/user/USB", true},       {"/media", "/media/user/USB/a/b", true},
      {"/media", "/media/user/USB2/a", false},   {"/media", "/media/user", false},
      {"/mnt", "/mnt/backup", false},            {"/mnt", "/mnt/disk two/x", true},
      {"/run/media", "/run/media/u/USB", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MountedBelowRoot(c.root, c.path, mounts), c.mounted) << c.path;
  }
}

TEST(DriveCheckTest, ClassifiesExistingAndAbsentPlaces) {
  const auto temp = std::filesystem::temp_directory_path();
  EXPECT_EQ(ClassifyDrive(temp.string()), DriveType::kFixed);
  // A folder not made yet on a present drive is fine: a run creates it.
  EXPECT_EQ(ClassifyDrive((temp / "kovalt-not-made-yet/sub").string()), DriveType::kFixed);
  // Below a removable-media root on the root's own file system: no medium is mounted there.
  EXPECT_EQ(ClassifyDrive("/mnt/kovalt-absent-medium/data"), DriveType::kNotFound);
  EXPECT_EQ(ClassifyDrive("/media/kovalt-absent-user/USB"), DriveType::kNotFound);
}

TEST(DriveCheckTest, LinksAreJudgedWhereTheyLead) {
  if (!std::filesystem::is_directory("/media")) GTEST_SKIP() << "no /media here";
  test::TreeBuilder tree;
  tree.Link("usb", "/media").Link("elsewhere", tree.Root().string());
  EXPECT_EQ(ClassifyDrive((tree.Root() / "usb/kovalt-absent-user/USB").string()),
            DriveType::kNotFound);
  EXPECT_EQ(ClassifyDrive((tree.Root() / "elsewhere/data").string()), DriveType::kFixed);
}

}  // namespace
}  // namespace kovalt
