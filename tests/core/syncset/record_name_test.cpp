/*
 * Tests BuildRecordName, which turns a set's folder addresses into a single name, and RecordPath,
 * which puts that name in the folder of the current settings path.
 */
#include "core/syncset/record_name.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

TEST(RecordNameTest, BuildsTheNameFromTheFolderAddresses) {
  struct Case {
    std::vector<std::string> addresses;
    std::string name;
  };
  // In these cases spaces are dropped, "." becomes "_", and an empty folder list gives an empty
  // name.
  const Case cases[] = {
      {{"C:\\Data", "ftp://host/dir"}, "(CData-ftp(host-dir"},
      {{"/home/u/Data/", "ftp://host/dir"}, "home-u-Data-ftp(host-dir"},
      {{"/home/u/Data/"}, "home-u-Data)"},  // the separator's "-" leads: it goes too
      {{"<Site>", "LAN://server/share"}, "Site)-LAN(server-share"},
      {{"/srv/x.zip"}, "srv-x_zip"},
      {{"\\\\srv\\share", "/b/"}, "srv-share-b)"},
      {{"1:\\x"}, "11x"},  // not a drive letter: kept, and the pair becomes it again
      {{"/a b/", "/c/"}, "ab-c)"},
      {{"//srv/share/"}, "srv-share)"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    std::vector<CChkString> folders;
    for (const std::string& address : c.addresses) folders.push_back({true, 0, address});
    EXPECT_EQ(BuildRecordName(folders), c.name) << ::testing::PrintToString(c.addresses);
  }
}

TEST(RecordNameTest, PathKeepsTheFolderOfTheCurrentPath) {
  // If the current path has no folder part, the bare name is returned.
  EXPECT_EQ(RecordPath("/home/u/sets/old.kvt", "(CData)"), "/home/u/sets/(CData)");
  EXPECT_EQ(RecordPath("", "name"), "name");
  EXPECT_EQ(RecordPath("old.kvt", "name"), "name");
}

}  // namespace
}  // namespace kovalt
