// ConnectTarget for unchecked entries, local folders, share paths and archive files, and the
// addresses it does not connect yet.
#include "core/remote/connect_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/param/sync_param.h"
#include "core/remote/connect_messages.h"
#include "support/fake_target.h"
#include "support/recording_front_end.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

class ConnectTargetTest : public ::testing::Test {
 protected:
  ConnectTargetTest() { param.front_end = &front_end; }

  // Connects a copy of the entry as comparison folder `index`; the copy is left in entry_.
  int Connect(const std::string& address, int index = 0, bool check = true) {
    entry_ = {check, 0, address};
    std::vector<CChkString> folders = {entry_};
    std::string home;
    return ConnectTarget(index, folders, entry_, home, param);
  }

  test::RecordingFrontEnd front_end;
  CSyncParam param;
  test::TreeBuilder tree;
  CChkString entry_;
};

TEST_F(ConnectTargetTest, UncheckedEntryGivesZeroAndIsUntouched) {
  EXPECT_EQ(Connect("ftp://nowhere/", 1, false), 0);
  EXPECT_EQ(entry_.address, "ftp://nowhere/");
  EXPECT_TRUE(front_end.questions.empty());
}

TEST_F(ConnectTargetTest, LocalFoldersAndArchivesGetTheirKindAndSearchAddress) {
  tree.Dir("data").Dir("folder.zip").File("set.zip").File("old.LZH").File("src.c");
  const std::string root = tree.Root().string();
  struct Case {
    std::string address;
    int kind;
    std::string rewritten;
  } cases[] = {
      {root + "/data", 1, root + "/data/*.*"},
      {root + "/data/", 1, root + "/data/*.*"},
      {"file://" + root + "/data", 1, "file://" + root + "/data/*.*"},
      {root + "/not-made-yet", 1, root + "/not-made-yet/*.*"},
      {root + "/set.zip", 1 + 0x30, root + "/set.zip"},
      // A folder is a folder, whatever its name ends in.
      {root + "/folder.zip", 1, root + "/folder.zip/*.*"},
  };
  for (const Case& c : cases) {
    param.case_sensitive = false;
    EXPECT_EQ(Connect(c.address, 1), c.kind) << c.address;
    EXPECT_EQ(entry_.address, c.rewritten) << c.address;
    // Local names are told apart by case.
    EXPECT_TRUE(param.case_sensitive) << c.address;
  }
  EXPECT_TRUE(front_end.questions.empty());
}

// Each connected entry keeps its target and what the target says of its times and names; the
// FAT detection itself is TraitsOfFileSystem's, tested by file-system type.
TEST_F(ConnectTargetTest, ConnectedEntriesKeepTheirTargetsAndTraits) {
  tree.Dir("data").File("set.zip");
  const std::string root = tree.Root().string();
  ASSERT_EQ(Connect(root + "/data", 1), 1);
  ASSERT_EQ(param.targets.size(), 2u);
  const ConnectedTarget& folder = param.targets[1];
  ASSERT_NE(folder.target, nullptr);
  EXPECT_EQ(folder.traits.time_precision, 0);
  EXPECT_TRUE(folder.traits.case_sensitive);
  EXPECT_FALSE(folder.through_target);

  ASSERT_EQ(Connect(root + "/set.zip", 1), 1 + 0x30);
  EXPECT_EQ(param.targets[1].traits.kind.archive, ArchiveFormat::kZip);
  EXPECT_EQ(param.targets[1].traits.time_precision, 2);

  // A run's opener is asked first: its target is the entry's, listed and written through it.
  auto store = std::make_shared<test::FakeStore>();
  param.open_target = [store](const std::string& address) -> std::unique_ptr<FolderTarget> {
    return test::FakeTarget::Open(address, store);
  };
  ASSERT_EQ(Connect("fake://stick?precision=2&case=fold", 1), 1);
  EXPECT_EQ(entry_.address, "fake://stick?precision=2&case=fold");
  EXPECT_TRUE(param.targets[1].through_target);
  EXPECT_EQ(param.targets[1].traits.time_precision, 2);
  EXPECT_FALSE(param.case_sensitive);
  // Addresses the opener leaves alone go to their own back ends.
  EXPECT_EQ(Connect(root + "/data", 2), 1);
  EXPECT_FALSE(param.targets[2].through_target);
  EXPECT_TRUE(front_end.questions.empty());
}

// An LZH archive is reached through its target alone. One that cannot be read whole stops the
// run, and so does a missing base archive, which would list as empty.
TEST_F(ConnectTargetTest, LzhArchivesAreConnectedThroughTheirTargets) {
  tree.File("empty.LZH").File("text.lzh", test::TreeBuilder::kDefaultTime, "no archive here");
  const std::string root = tree.Root().string();
  for (const std::string& address : {root + "/empty.LZH", root + "/new.lzh"}) {
    ASSERT_EQ(Connect(address, 1), 1 + 0x10) << address;
    EXPECT_EQ(entry_.address, address);
    EXPECT_TRUE(param.targets[1].through_target);
    EXPECT_EQ(param.targets[1].traits.time_precision, 2);
  }
  EXPECT_EQ(Connect(root + "/empty.LZH", 0), 1 + 0x10);
  EXPECT_TRUE(front_end.questions.empty());

  struct Case {
    std::string address;
    int index;
    std::string told;
  } cases[] = {
      {root + "/text.lzh", 0, "is not an LZH archive"},
      {root + "/text.lzh", 1, "is not an LZH archive"},
      {root + "/new.lzh", 0, FilledMessage(kPathNotFoundFormat, root + "/new.lzh")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address + " as folder " + std::to_string(c.index));
    front_end.questions.clear();
    EXPECT_EQ(Connect(c.address, c.index), -1);
    ASSERT_EQ(front_end.questions.size(), 1u);
    EXPECT_NE(front_end.questions[0].text.find(c.told), std::string::npos)
        << front_end.questions[0].text;
  }
  EXPECT_FALSE(std::filesystem::exists(root + "/new.lzh"));
}

TEST_F(ConnectTargetTest, TargetsWithoutABackEndStopTheRunNamingTheAddress) {
  tree.File("src.c");
  const std::string root = tree.Root().string();
  for (const std::string& address :
       {std::string("//server/share/dir"),
        std::string("//server/share/set.zip"), std::string("\\\\server\\share\\dir"),
        std::string("smb://server/share/dir"), std::string("LAN://<office>"),
        std::string("ftp://host/dir"), std::string("ftps://host/dir"),
        std::string("ftp://<site>")}) {
    front_end.questions.clear();
    EXPECT_EQ(Connect(address, 1), -1) << address;
    ASSERT_EQ(front_end.questions.size(), 1u) << address;
    EXPECT_EQ(front_end.questions[0].text.find(address), 0u) << front_end.questions[0].text;
  }
  EXPECT_FALSE(std::filesystem::exists("/server"));
}

// A cabinet is reached through its target. A file that is no cabinet (".c" names one too)
// stops the run with one "File Format" box; a missing one is an empty comparison folder, but
// no base folder.
TEST_F(ConnectTargetTest, CabinetsConnectThroughTheirTarget) {
  tree.File("src.c", 0, "int main;").File("set.cab", 0, "MSCF but no more");
  const std::string root = tree.Root().string();
  for (const std::string& address : {root + "/src.c", root + "/set.cab"}) {
    for (const int index : {0, 1}) {
      front_end.questions.clear();
      EXPECT_EQ(Connect(address, index), -1) << address;
      ASSERT_EQ(front_end.questions.size(), 1u) << address;
      EXPECT_EQ(front_end.questions[0].text, address + "はキャビネットファイルではありません。");
      EXPECT_EQ(front_end.questions[0].caption, "File Format");
    }
  }
  front_end.questions.clear();
  EXPECT_EQ(Connect(root + "/new.cab", 0), -1);
  ASSERT_EQ(front_end.questions.size(), 1u);
  EXPECT_EQ(front_end.questions[0].text, FilledMessage(kPathNotFoundFormat, root + "/new.cab"));

  front_end.questions.clear();
  param.back_ends.archive.cab_media_size = 40000;
  ASSERT_EQ(Connect(root + "/new.cab", 1), 1 + 0x20);
  EXPECT_EQ(entry_.address, root + "/new.cab");
  EXPECT_TRUE(front_end.questions.empty());
  const ConnectedTarget& cab = param.targets[1];
  EXPECT_TRUE(cab.through_target);
  EXPECT_EQ(cab.traits.time_precision, 2);
  EXPECT_FALSE(cab.traits.Has(TargetAbility::kRemove));
  // The cabinet size limit reaches the target: what does not fit one cabinet makes a set.
  std::string bytes(100000, '\0');
  std::uint32_t x = 1;
  for (char& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  auto writer = cab.target->OpenWrite("big.bin", {});
  ASSERT_TRUE(writer);
  ASSERT_TRUE((*writer)->Write(bytes) && (*writer)->Commit());
  writer->reset();
  ASSERT_TRUE(cab.target->Finish());
  EXPECT_TRUE(std::filesystem::exists(root + "/new.cab"));
  EXPECT_TRUE(std::filesystem::exists(root + "/new2.cab"));
}

TEST_F(ConnectTargetTest, UnusableAddressesAreRefusedWithMessage132) {
  for (const std::string address :
       {"", "relative/dir"}) {
    front_end.questions.clear();
    EXPECT_EQ(Connect(address), -1) << address;
    EXPECT_EQ(entry_.address, address);
    ASSERT_EQ(front_end.questions.size(), 1u) << address;
    EXPECT_EQ(front_end.questions[0].text, kBadTargetMessage);
  }
}

TEST_F(ConnectTargetTest, UpperCaseFtpIsNoFtpAddressButARelativePath) {
  EXPECT_EQ(Connect("FTP://host/dir"), -1);
  ASSERT_EQ(front_end.questions.size(), 1u);
  EXPECT_EQ(front_end.questions[0].text, kBadTargetMessage);
}

TEST_F(ConnectTargetTest, BaseFolderMustBeThereAndEveryFolderReadable) {
  tree.File("plain.txt");
  const std::string root = tree.Root().string();
  // A missing base folder would look empty, making the comparison folders' entries delete
  // targets; a missing comparison folder is made by the run.
  EXPECT_EQ(Connect(root + "/typo", 0), -1);
  EXPECT_EQ(Connect(root + "/typo", 1), 1);
  // Something that is there but cannot be listed as a folder.
  EXPECT_EQ(Connect(root + "/plain.txt", 1), -1);
  EXPECT_EQ(front_end.QuestionTexts(),
            (std::vector<std::string>{root + "/typoのパスが見つかりません。",
                                      root + "/plain.txtのフォルダを読み取れません。"}));
}

TEST_F(ConnectTargetTest, AbsentRemovableMediumIsPathNotFound) {
  EXPECT_EQ(Connect("/media/kovalt-absent-user/USB/backup", 1), -1);
  ASSERT_EQ(front_end.questions.size(), 1u);
  EXPECT_EQ(front_end.questions[0].text,
            "/media/kovalt-absent-user/USB/backupのパスが見つかりません。");

  // STRICT 0 turns the check off.
  param.strict_drive_check = 0;
  EXPECT_EQ(Connect("/media/kovalt-absent-user/USB/backup", 1), 1);
}

}  // namespace
}  // namespace kovalt
