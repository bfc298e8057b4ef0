// The back end of kinds without one: connecting succeeds, every operation is refused with the
// text it was given and the address, and Finish has nothing to close.
#include "core/backends/refusing/refusing_target.h"

#include <gtest/gtest.h>

#include <vector>

namespace kovalt {
namespace {

TEST(RefusingTargetTest, EveryOperationIsRefusedNamingTheAddress) {
  RefusingTarget refusing("ftp://host/dir", {Transport::kFtp, ArchiveFormat::kNone},
                          "no FTP client in this build");
  EXPECT_EQ(refusing.Traits().kind.Number(), 5);
  EXPECT_EQ(refusing.Traits().abilities, 0u);
  const std::vector<TargetError> errors = {
      refusing.List("").Error(),
      refusing.Lookup("a.txt").Error(),
      refusing.OpenRead("a.txt").Error(),
      refusing.OpenWrite("a.txt", {}).Error(),
      refusing.MakeFolder("sub").Error(),
      refusing.RemoveFile("a.txt").Error(),
      refusing.RemoveFolder("sub").Error(),
      refusing.SetTime("a.txt", {}).Error(),
      refusing.SetPermissions("a.txt", 0644).Error(),
      refusing.ReadLink("l").Error(),
      refusing.WriteLink("l", "x", {}).Error(),
  };
  for (const TargetError& error : errors) {
    EXPECT_EQ(error.kind, TargetErrorKind::kNoBackEnd);
    EXPECT_EQ(error.text, "no FTP client in this build");
    EXPECT_TRUE(error.path.starts_with("ftp://host/dir")) << error.path;
  }
  EXPECT_EQ(refusing.Lookup("/sub/a.txt").Error().path, "ftp://host/dir/sub/a.txt");
  EXPECT_TRUE(refusing.Finish());
}

}  // namespace
}  // namespace kovalt
