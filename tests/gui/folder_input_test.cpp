/*
 * Tests the pure helpers that turn a typed folder address into a kind plus a normalised stored
 * address, and that step a drive letter up or down the alphabet. Each case is table-driven or a
 * direct expectation, so no GUI or store is needed.
 */
#include "gui/folder_input.h"

#include <gtest/gtest.h>

namespace kovalt::gui {
namespace {

TEST(FolderInputTest, ClassifiesTypedAddresses) {
  struct Case {
    const char* typed;
    FolderInputKind kind;
    const char* stored;
  };
  const Case cases[] = {
      {"", FolderInputKind::kNone, ""},
      {"/data", FolderInputKind::kFolder, "/data/"},
      {"/data/", FolderInputKind::kFolder, "/data/"},
      {"/", FolderInputKind::kFolder, "/"},
      {"/media/usb/backup.zip", FolderInputKind::kArchive, "/media/usb/backup.zip"},
      {"old.LZH", FolderInputKind::kArchive, "old.LZH"},
      {"ftp://host/dir", FolderInputKind::kFtp, "ftp://host/dir"},
      {"ftps://host/dir", FolderInputKind::kFtp, "ftps://host/dir"},
      {"http://host/x", FolderInputKind::kWeb, "http://host/x"},
      {"LAN://<office>", FolderInputKind::kLanProfile, "LAN://<office>"},
      {"\\\\server\\share\\dir", FolderInputKind::kFolder, "//server/share/dir/"},
      {"smb://server/share/dir", FolderInputKind::kFolder, "//server/share/dir/"},
  };
  // The typed text is streamed into each failure so a broken row can be told apart from the others
  // in the table.
  for (const Case& c : cases) {
    const ClassifiedInput input = ClassifyFolderInput(c.typed);
    EXPECT_EQ(input.kind, c.kind) << c.typed;
    EXPECT_EQ(input.address, c.stored) << c.typed;
  }
}

// Stepping past either end of the alphabet gives nullopt, as "A:" with -1 and "Z:" with +1 show.
// "a:" with -1 is refused too. A path without a drive letter gives nullopt for any shift.
TEST(FolderInputTest, DriveLetterMovesWithinTheAlphabet) {
  EXPECT_EQ(ShiftDriveLetter("D:\\data\\", -1), "C:\\data\\");
  EXPECT_EQ(ShiftDriveLetter("A:\\data\\", -1), std::nullopt);
  EXPECT_EQ(ShiftDriveLetter("a:\\data\\", -1), std::nullopt);
  EXPECT_EQ(ShiftDriveLetter("C:\\", 1), "D:\\");
  EXPECT_EQ(ShiftDriveLetter("Z:\\", 1), std::nullopt);
  EXPECT_EQ(ShiftDriveLetter("/data/", 1), std::nullopt);
}

}  // namespace
}  // namespace kovalt::gui
