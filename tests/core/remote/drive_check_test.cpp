// The drive check: file-system types, removable-media mount roots, classification.
#include "core/remote/drive_check.h"

#include <gtest/gtest.h>

#include <filesystem>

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

TEST(DriveCheckTest, ClassifiesExistingAndAbsentPlaces) {
  const auto temp = std::filesystem::temp_directory_path();
  EXPECT_EQ(ClassifyDrive(temp.string()), DriveType::kFixed);
  // A folder not made yet on a present drive is fine: a run creates it.
  EXPECT_EQ(ClassifyDrive((temp / "kovalt-not-made-yet/sub").string()), DriveType::kFixed);
  // Below a removable-media root on the root's own file system: no medium is mounted there.
  EXPECT_EQ(ClassifyDrive("/mnt/kovalt-absent-medium/data"), DriveType::kNotFound);
  EXPECT_EQ(ClassifyDrive("/media/kovalt-absent-user/USB"), DriveType::kNotFound);
}

}  // namespace
}  // namespace kovalt
