// The address parser: every form a folder entry may hold, the normalised share path, the
// parts of FTP addresses, and the flaws it reports instead of failing.
#include "core/target/target_address.h"

#include <gtest/gtest.h>

#include <string>

#include "core/target/typed_address.h"

namespace kovalt {
namespace {

struct AddressCase {
  std::string text;
  AddressForm form;
  int kind;  // the target kind number the text alone gives
  std::string path;
  std::string server = {};
  AddressProblem problem = AddressProblem::kNone;
};

TEST(ParseAddressTest, ClassifiesEveryForm) {
  const AddressCase cases[] = {
      {"", AddressForm::kEmpty, 0, ""},
      {"/data/set", AddressForm::kLocal, 1, "/data/set"},
      {"/data/set/", AddressForm::kLocal, 1, "/data/set/"},
      {"file:///data/set", AddressForm::kLocal, 1, "/data/set"},
      {"/data/set.zip", AddressForm::kLocal, 0x31, "/data/set.zip"},
      {"/data/SET.Cab", AddressForm::kLocal, 0x21, "/data/SET.Cab"},
      {"/data/old.lzh", AddressForm::kLocal, 0x11, "/data/old.lzh"},
      // The extension rule: the extension only has to begin one of the three.
      {"/data/src.c", AddressForm::kLocal, 0x21, "/data/src.c"},
      {"/data/a.zipx", AddressForm::kLocal, 1, "/data/a.zipx"},
      // A backslash is an ordinary character of a Linux name.
      {"/data/a\\b", AddressForm::kLocal, 1, "/data/a\\b"},
      {"//server/share/dir", AddressForm::kShare, 2, "//server/share/dir", "server"},
      {"//server/share/dir/", AddressForm::kShare, 2, "//server/share/dir/", "server"},
      {"\\\\server\\share\\dir", AddressForm::kShare, 2, "//server/share/dir", "server"},
      {"smb://server/share/dir", AddressForm::kShare, 2, "//server/share/dir", "server"},
      {"SMB://server/share", AddressForm::kShare, 2, "//server/share", "server"},
      {"//server/share/set.zip", AddressForm::kShare, 0x32, "//server/share/set.zip", "server"},
      {"//server", AddressForm::kShare, 2, "//server", "server", AddressProblem::kNoShare},
      {"LAN://<office>", AddressForm::kLanProfile, 2, ""},
      {"LAN://<office", AddressForm::kLanProfile, 2, "", "", AddressProblem::kUnclosedProfile},
      {"ftp://host/a/b", AddressForm::kFtp, 5, "/a/b", "host"},
      {"ftp://host", AddressForm::kFtp, 5, "", "host"},
      {"ftps://host/dir/", AddressForm::kFtp, 5, "/dir/", "host"},
      {"ftp://[::1]:2121/dir", AddressForm::kFtp, 5, "/dir", "::1"},
      {"ftp:///dir", AddressForm::kFtp, 5, "/dir", "", AddressProblem::kNoHost},
      {"ftp://host:99999/", AddressForm::kFtp, 5, "/", "host", AddressProblem::kBadPort},
      {"ftp://host:21x/", AddressForm::kFtp, 5, "/", "host", AddressProblem::kBadPort},
      {"ftp://<site>", AddressForm::kFtpProfile, 5, ""},
      {"ftps://<site>/sub/", AddressForm::kFtpProfile, 5, "/sub/"},
      {"ftp://<site", AddressForm::kFtpProfile, 5, "", "", AddressProblem::kUnclosedProfile},
      // Prefixes are taken with their case, as the connection step takes them.
      {"FTP://host/dir", AddressForm::kUnknown, 0, ""},
      {"lan://<office>", AddressForm::kUnknown, 0, ""},
      {"http://host/x", AddressForm::kUnknown, 0, ""},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TargetAddress address = ParseAddress(c.text);
    EXPECT_EQ(address.form, c.form);
    EXPECT_EQ(address.Kind().Number(), c.kind);
    EXPECT_EQ(address.path, c.path);
    EXPECT_EQ(address.server, c.server);
    EXPECT_EQ(address.problem, c.problem);
    EXPECT_EQ(address.text, c.text);
  }
}

TEST(ParseAddressTest, RelativePathsAreLocalButMarked) {
  for (const std::string text : {"data/set", "set.zip", "file://data", "./x"}) {
    const TargetAddress address = ParseAddress(text);
    EXPECT_EQ(address.form, AddressForm::kLocal) << text;
    EXPECT_TRUE(address.relative) << text;
  }
  EXPECT_FALSE(ParseAddress("/data").relative);
}

TEST(ParseAddressTest, FtpAddressGivesItsParts) {
  const TargetAddress plain = ParseAddress("ftp://host/pub");
  EXPECT_EQ(plain.port, 21);
  EXPECT_FALSE(plain.secure);
  EXPECT_EQ(plain.user, "");

  const TargetAddress full = ParseAddress("ftps://u%40mail:p@ss:w@ftp.example.jp:2121/a b/");
  EXPECT_TRUE(full.secure);
  EXPECT_EQ(full.user, "u@mail");
  EXPECT_EQ(full.password, "p@ss:w");
  EXPECT_EQ(full.server, "ftp.example.jp");
  EXPECT_EQ(full.port, 2121);
  EXPECT_EQ(full.path, "/a b/");

  EXPECT_EQ(ParseAddress("ftps://host").port, 990);
  EXPECT_EQ(ParseAddress("ftp://<自宅サーバ>/sub").profile, "<自宅サーバ>");
  EXPECT_EQ(ParseAddress("LAN://<事務所>").profile, "<事務所>");
  // The "<" of a profile is looked for from index 6 on.
  EXPECT_EQ(ParseAddress("ftp://host/<x>").form, AddressForm::kFtpProfile);
}

TEST(ParseAddressTest, PasswordsAreHiddenOnlyWhereTheyAre) {
  EXPECT_EQ(AddressWithoutPassword("ftp://user:secret@host/dir/"), "ftp://user:****@host/dir/");
  EXPECT_EQ(AddressWithoutPassword("ftps://u:p@ss@host"), "ftps://u:****@host");
  EXPECT_EQ(AddressWithoutPassword("ftp://user:@host"), "ftp://user:****@host");
  EXPECT_EQ(AddressWithoutPassword("ftp://user@host/a:b@c/"), "ftp://user@host/a:b@c/");
  EXPECT_EQ(AddressWithoutPassword("ftp://<site>/dir/"), "ftp://<site>/dir/");
  // A '/' the user did not escape in the password: it is hidden all the same.
  EXPECT_EQ(AddressWithoutPassword("ftp://user:pa/ss@host/dir"), "ftp://user:****@host/dir");
  EXPECT_EQ(AddressWithoutPassword("ftp://host/a:b@c/"), "ftp://host/a:b@c/");
  EXPECT_EQ(AddressWithoutPassword("/home/u:x@y/"), "/home/u:x@y/");
}

TEST(TypedAddressTest, InputLooksForFormsAnywhereAndWritesSharesOneWay) {
  const struct {
    const char* typed;
    TypedForm form;
    const char* stored;
  } cases[] = {
      {"", TypedForm::kNone, ""},
      {"/data", TypedForm::kFolder, "/data/"},
      {"/", TypedForm::kFolder, "/"},
      {"old.LZH", TypedForm::kArchive, "old.LZH"},
      {" ftp://host/dir", TypedForm::kFtp, " ftp://host/dir"},
      {"http://host/x", TypedForm::kWeb, "http://host/x"},
      {"LAN://<office>", TypedForm::kLanProfile, "LAN://<office>"},
      {"\\\\server\\share\\dir", TypedForm::kFolder, "//server/share/dir/"},
      {"Smb://server/share/dir/", TypedForm::kFolder, "//server/share/dir/"},
  };
  for (const auto& c : cases) {
    const TypedAddress typed = ClassifyTypedAddress(c.typed);
    EXPECT_EQ(typed.form, c.form) << c.typed;
    EXPECT_EQ(typed.address, c.stored) << c.typed;
  }
}

}  // namespace
}  // namespace kovalt
