// Which back end an address connects to; the kinds this build cannot reach yet get the
// refusing back end, whose refusals name the address and what is missing.
#include "core/remote/open_folder_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/remote/connect_messages.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

TEST(OpenFolderTargetTest, EachAddressGetsTheBackEndOfItsKind) {
  test::TreeBuilder tree;
  tree.Dir("folder.zip").File("set.zip");
  const std::string root = tree.Root().string();
  const struct {
    std::string address;
    int kind;
    bool refusing;
  } cases[] = {
      {root, 1, false},
      {"file://" + root, 1, false},
      {root + "/set.zip", 0x31, false},
      {root + "/folder.zip", 1, false},  // a folder, whatever its name ends in
      {root + "/new.zip", 0x31, false},
      {root + "/set.lzh", 0x11, false},  // a missing archive is an empty root
      {root + "/set.cab", 0x21, false},  // missing: an empty cabinet
      {"//server/share/dir", 2, true},
      {"\\\\server\\share\\dir", 2, true},
      {"smb://server/share/dir", 2, true},
      {"LAN://<office>", 2, true},
      {"ftp://host/dir", 5, true},
      {"ftps://user:pw@host:990/dir", 5, true},
      {"ftp://<site>", 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    auto target = OpenFolderTarget(ParseAddress(c.address), {});
    ASSERT_TRUE(target) << target.Error().Describe();
    EXPECT_EQ((*target)->Traits().kind.Number(), c.kind);
    const auto root_entry = (*target)->Lookup("");
    EXPECT_EQ(!root_entry && root_entry.Error().kind == TargetErrorKind::kNoBackEnd,
              c.refusing);
  }
}

TEST(OpenFolderTargetTest, AddressesNamingNoPlaceAreRefused) {
  for (const std::string address : {"", "relative/dir", "http://host/x", "FTP://host/dir"}) {
    const auto target = OpenFolderTarget(ParseAddress(address), {});
    ASSERT_FALSE(target) << address;
    EXPECT_EQ(target.Error().text, kBadTargetMessage);
  }
}

TEST(OpenFolderTargetTest, RefusalsNameTheAddressAndWhatIsMissing) {
  for (const std::string address : {"//server/share/dir", "\\\\server\\share", "LAN://<office>",
                                    "ftp://host/dir", "ftps://host/dir", "ftp://<site>"}) {
    auto target = OpenFolderTarget(ParseAddress(address), {});
    ASSERT_TRUE(target);
    EXPECT_EQ((*target)->List("").Error().text, FilledMessage(kNoBackEndFormat, address));
  }
  EXPECT_FALSE(stdfs::exists("/server"));
}

// What the refusal says is shown and logged: an FTP password is never in it.
TEST(OpenFolderTargetTest, AnFtpRefusalHidesThePassword) {
  auto target = OpenFolderTarget(ParseAddress("ftp://user:secret@127.0.0.1:1/dir"), {});
  ASSERT_TRUE(target);
  const TargetError refused = (*target)->Lookup("sub").Error();
  EXPECT_EQ(refused.text, FilledMessage(kNoBackEndFormat, "ftp://user:****@127.0.0.1:1/dir"));
  EXPECT_EQ(refused.Describe().find("secret"), std::string::npos) << refused.Describe();
}

}  // namespace
}  // namespace kovalt
