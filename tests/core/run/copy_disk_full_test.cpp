// A comparison folder on a file system that fills up during the copy: a small tmpfs.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "copy_fixture.h"

namespace kovalt {
namespace {

using test::ReadFile;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

// A 1 MiB tmpfs mounted on a throw-away folder, unmounted again at the end.
class SmallDisk {
 public:
  SmallDisk() {
    // Mounting needs privilege; when it fails, the error text is kept and the test skips instead
    // of failing. The "size=1m" option caps the whole file system at 1 MiB.
    mounted_ = ::mount("tmpfs", folder_.Root().c_str(), "tmpfs", 0, "size=1m") == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~SmallDisk() {
    // Only a folder this object mounted is unmounted; MNT_DETACH lets the unmount go ahead even
    // while something still uses it.
    if (mounted_) ::umount2(folder_.Root().c_str(), MNT_DETACH);
  }
  // Copying is deleted so that only one object owns the mount and unmounts it.
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }
  test::TreeBuilder& Tree() { return folder_; }

 private:
  test::TreeBuilder folder_;
  bool mounted_ = false;
  std::string error_;
};

TEST(CopyDiskFullTest, WhatDoesNotFitFailsAndTheOldFilesStay) {
  test::CopyFolders f;
  SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.Error();
  // The old 300 KiB version already fills part of the 1 MiB, so the new copy has even less room.
  const std::string old_big(300 * 1024, 'o');
  disk.Tree().File("big.bin", kT, old_big).File("keep.txt", kT, "keep");
  f.param.folders[1].address = disk.Tree().Root().string() + "/*.*";
  // 2 << 20 is 2 MiB, more than the whole tmpfs can hold, so this copy must fail. Its time of kT +
  // 60 makes it newer than the old file.
  f.base.File("big.bin", kT + 60, std::string(2 << 20, 'n')).File("small.txt", kT, "small");

  CGather source = test::CopyFolders::Listed(f.base, "big.bin");
  CGather destination = test::CopyFolders::Listed(disk.Tree(), "big.bin");
  // The 1 passes that big.bin already exists in the comparison folder, as a run's pairing does.
  EXPECT_EQ(f.transfer.TransferFile(f.param.folders[0].address, f.param.folders[1].address,
                                    source, destination, 1, f.param),
            kOutcomeCodeFailed);
  EXPECT_EQ(ReadFile(disk.Tree().Path("big.bin")), old_big);
  EXPECT_EQ(ReadFile(disk.Tree().Path("keep.txt")), "keep");
  EXPECT_NE(f.param.log_text.find("No space left on device"), std::string::npos);
  // The failed copy must leave no temporary file behind.
  EXPECT_TRUE(test::TempNamesBelow(disk.Tree().Root()).empty());

  // The space of the failed copy is free again: what fits still goes.
  source = test::CopyFolders::Listed(f.base, "small.txt");
  destination = test::CopyFolders::Listed(disk.Tree(), "small.txt");
  // The 0 passes that small.txt is not yet in the comparison folder.
  EXPECT_EQ(f.transfer.TransferFile(f.param.folders[0].address, f.param.folders[1].address,
                                    source, destination, 0, f.param),
            kOutcomeCodeDone);
  EXPECT_EQ(ReadFile(disk.Tree().Path("small.txt")), "small");
}

}  // namespace
}  // namespace kovalt
