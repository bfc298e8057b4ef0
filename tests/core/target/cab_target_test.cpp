// The cabinet back end beyond what every back end does: a rewrite that keeps what the run did
// not replace and saves the old set first, readers that see the set as it was, runs that
// change nothing, files that are not cabinets and names that would leave the folder.
#include "core/backends/cab/cab_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/cab/cab_test_support.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using test::FileTree;
using test::MemFile;

TargetResult<std::string> ReadAll(FolderTarget& target, std::string_view path) {
  auto reader = target.OpenRead(path);
  if (!reader) return reader.Error();
  std::string bytes;
  std::vector<char> buffer(4096);
  for (;;) {
    TargetResult<std::size_t> got = (*reader)->Read(buffer);
    if (!got) return got.Error();
    if (*got == 0) return bytes;
    bytes.append(buffer.data(), *got);
  }
}

void Put(FolderTarget& target, std::string_view path, std::string_view bytes,
         std::int64_t time = 1700000000) {
  WriteOptions options;
  options.modified = TargetTime{time, 0};
  auto writer = target.OpenWrite(path, options);
  ASSERT_TRUE(writer) << writer.Error().Describe();
  ASSERT_TRUE((*writer)->Write(bytes));
  const TargetStatus committed = (*writer)->Commit();
  ASSERT_TRUE(committed) << committed.Error().Describe();
}

std::vector<std::string> Names(FolderTarget& target, std::string_view folder) {
  std::vector<std::string> names;
  auto listed = target.List(folder);
  EXPECT_TRUE(listed) << listed.Error().Describe();
  if (listed) {
    for (const TargetEntry& entry : *listed) names.push_back(entry.name);
  }
  return names;
}

class CabTargetTest : public ::testing::Test {
 protected:
  test::ScratchFolder folder_;
  std::string cab_ = folder_ / "set.cab";
};

TEST_F(CabTargetTest, RewriteKeepsWhatTheRunDidNotReplaceAndSavesTheOldSet) {
  const std::string big = test::RandomBytes(150000, 7);
  ASSERT_EQ(test::WriteMemSet(cab_,
                              {{"a.txt", "old a"}, {"b.txt", "b"}, {"/sub/c.txt", "c"},
                               {"/sub/big.bin", big}},
                              0),
            CabStatus::kOk);
  CabTargetOptions options;
  options.size_limit = 64 * 1024;
  CabTarget target(cab_, options);
  EXPECT_EQ(Names(target, ""), (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
  EXPECT_EQ(Names(target, "sub"), (std::vector<std::string>{"big.bin", "c.txt"}));
  EXPECT_EQ(target.Lookup("sub")->type, TargetEntryType::kFolder);
  EXPECT_EQ(*ReadAll(target, "sub/big.bin"), big);

  // The run's writes, one name twice (the found pair and the missing entry of a run): the
  // later one wins. Until Finish the set reads as the run found it.
  Put(target, "a.txt", "first new a", 1700000100);
  Put(target, "a.txt", "new a", 1700000100);
  Put(target, "/sub/d.txt", "d");
  EXPECT_EQ(Names(target, ""), (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
  EXPECT_EQ(*ReadAll(target, "a.txt"), "old a");
  ASSERT_TRUE(target.Finish());

  const FileTree wanted = {{"a.txt", "new a"},
                           {"b.txt", "b"},
                           {"sub/c.txt", "c"},
                           {"sub/big.bin", big},
                           {"sub/d.txt", "d"}};
  EXPECT_TRUE(test::SameTree(test::ReadBack(cab_), wanted));
  EXPECT_TRUE(stdfs::exists(folder_ / "set2.cab"));  // the limit made a set
  EXPECT_EQ(*ReadAll(target, "a.txt"), "new a");  // the next session reads the new set
  EXPECT_TRUE(test::SameTree(test::ReadBack(folder_ / "set-sav0.cab"),
                             {{"a.txt", "old a"},
                              {"b.txt", "b"},
                              {"sub/c.txt", "c"},
                              {"sub/big.bin", big}}));
  if (test::HaveCabTools()) {
    EXPECT_EQ(test::RunTool({test::kCabextract, "-t", cab_}).status, 0);
    EXPECT_TRUE(test::SameTree(test::ExtractWith(test::kCabextract, cab_), wanted));
  }
}

// A run's helper threads read the base set through twins: each reads the set its original
// listed, or, when the set was rewritten since, nothing at all.
TEST_F(CabTargetTest, AReadingTwinReadsTheSetItsOriginalListedOrNothing) {
  const std::string big = test::RandomBytes(9000, 3);  // more than one read's buffer
  ASSERT_EQ(test::WriteMemSet(cab_, {{"a.txt", "one"}, {"/sub/big.bin", big}}, 0),
            CabStatus::kOk);
  CabTarget original(cab_, {});
  EXPECT_FALSE(original.OpenReadingTwin());  // nothing listed yet
  ASSERT_TRUE(original.Lookup(""));
  const std::unique_ptr<FolderTarget> twin = original.OpenReadingTwin();
  ASSERT_TRUE(twin);
  EXPECT_EQ(*ReadAll(*twin, "sub/big.bin"), big);
  EXPECT_EQ(*ReadAll(original, "a.txt"), "one");

  ASSERT_EQ(test::WriteMemSet(cab_, {{"a.txt", "uno"}, {"/sub/big.bin", big}}, 0, nullptr, true),
            CabStatus::kOk);
  const std::unique_ptr<FolderTarget> late = original.OpenReadingTwin();
  ASSERT_TRUE(late);
  const TargetResult<std::string> changed = ReadAll(*late, "a.txt");
  ASSERT_FALSE(changed);
  EXPECT_NE(changed.Error().text.find("changed"), std::string::npos) << changed.Error().text;
  EXPECT_FALSE(late->Lookup("sub/big.bin"));

  CabTarget missing(folder_ / "none.cab", {});
  ASSERT_TRUE(missing.Lookup(""));  // lists as empty
  EXPECT_FALSE(missing.OpenReadingTwin());
}

TEST_F(CabTargetTest, SavedCopiesRotateThroughTheSaveCount) {
  CabTargetOptions options;
  options.save_count = 2;
  CabTarget target(cab_, options);
  for (int round = 0; round < 4; ++round) {
    Put(target, "a.txt", "version " + std::to_string(round));
    ASSERT_TRUE(target.Finish());
  }
  // Each rewrite but the first saved what it replaced; the oldest copy was written over.
  EXPECT_TRUE(test::SameTree(test::ReadBack(folder_ / "set-sav0.cab"), {{"a.txt", "version 2"}}));
  EXPECT_TRUE(test::SameTree(test::ReadBack(folder_ / "set-sav1.cab"), {{"a.txt", "version 1"}}));
  EXPECT_FALSE(stdfs::exists(folder_ / "set-sav2.cab"));
}

TEST_F(CabTargetTest, AMissingCabinetListsEmptyAndIsMadeByTheFirstWrite) {
  CabTarget target(cab_, {});
  EXPECT_TRUE(Names(target, "").empty());
  ASSERT_TRUE(target.Finish());
  EXPECT_FALSE(stdfs::exists(cab_));  // nothing written, nothing made
  ASSERT_TRUE(target.MakeFolder("sub"));
  Put(target, "sub/表.txt", "hyou");
  ASSERT_TRUE(target.Finish());
  EXPECT_TRUE(test::SameTree(test::ReadBack(cab_), {{"sub/表.txt", "hyou"}}));
  EXPECT_FALSE(stdfs::exists(folder_ / "set-sav0.cab"));
}

// A run re-adds every base file to a cabinet: when that repeats what the set holds, the
// cabinet stays as it was, byte for byte, and no saved copy is made.
TEST_F(CabTargetTest, WritesThatRepeatTheSetLeaveItUntouched) {
  ASSERT_EQ(test::WriteMemSet(cab_, {{"a.txt", "a", 1700000000}, {"b.txt", "b", 1700000000}}, 0),
            CabStatus::kOk);
  struct stat before {};
  ASSERT_EQ(::stat(cab_.c_str(), &before), 0);
  const std::string bytes = test::FileText(cab_);
  CabTarget target(cab_, {});
  Put(target, "a.txt", "a", 1700000001);  // the odd second a DOS time drops
  Put(target, "b.txt", "b", 1700000000);
  ASSERT_TRUE(target.Finish());
  struct stat after {};
  ASSERT_EQ(::stat(cab_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(test::FileText(cab_), bytes);
  EXPECT_FALSE(stdfs::exists(folder_ / "set-sav0.cab"));

  // Other bytes, or another time, are a change.
  for (const auto& [content, time] :
       std::vector<std::pair<std::string, std::int64_t>>{{"A", 1700000000}, {"a", 1700000002}}) {
    Put(target, "a.txt", content, time);
    ASSERT_TRUE(target.Finish());
    EXPECT_EQ(*ReadAll(target, "a.txt"), content);
    EXPECT_EQ(target.Lookup("a.txt")->modified.seconds, time);
  }
}

TEST_F(CabTargetTest, AFileThatIsNoCabinetIsRefusedWholeAndLeftAlone) {
  for (const std::string& content : {std::string("plain text"), std::string("MSCF cut short")}) {
    SCOPED_TRACE(content);
    test::PutFile(cab_, content);
    CabTarget target(cab_, {});
    const auto root = target.Lookup("");
    ASSERT_FALSE(root);
    EXPECT_TRUE(IsNotCabinetError(root.Error()));
    EXPECT_EQ(root.Error().text, cab_ + "はキャビネットファイルではありません。");
    EXPECT_FALSE(target.List(""));
    EXPECT_FALSE(target.OpenWrite("a.txt", {}));
    EXPECT_EQ(test::FileText(cab_), content);
  }
  // A set whose next cabinet is gone is damaged, not "no cabinet".
  ASSERT_EQ(test::WriteMemSet(cab_, {{"a.bin", test::RandomBytes(100000, 3)}}, 40000),
            CabStatus::kOk);
  stdfs::remove(folder_ / "set2.cab");
  CabTarget broken(cab_, {});
  const auto root = broken.Lookup("");
  ASSERT_FALSE(root);
  EXPECT_FALSE(IsNotCabinetError(root.Error()));
  EXPECT_EQ(root.Error().kind, TargetErrorKind::kDamaged);
}

TEST_F(CabTargetTest, NamesThatWouldLeaveTheFolderAreListedAsUnreadableOnly) {
  // Written with harmless names of the same lengths, then patched in place (the data
  // checksums do not cover the file entries).
  ASSERT_EQ(test::WriteMemSet(cab_,
                              {{"xxxx", "one"}, {"/yyyy/x", "two"}, {"/a/zz/zz/x", "three"},
                               {"ok.txt", "four"}},
                              0),
            CabStatus::kOk);
  std::string bytes = test::FileText(cab_);
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"xxxx", "..\\x"}, {"yyyy\\x", "\\etc\\x"}, {"a\\zz\\zz\\x", "a\\..\\..\\x"}}) {
    const std::size_t at = bytes.find(from + '\0');
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, to.size(), to);
  }
  test::PutFile(cab_, bytes);

  CabTarget target(cab_, {});
  auto listed = target.List("");
  ASSERT_TRUE(listed);
  std::vector<std::string> refused;
  for (const TargetEntry& entry : *listed) {
    if (entry.name == "ok.txt") {
      EXPECT_EQ(entry.type, TargetEntryType::kFile);
      continue;
    }
    EXPECT_EQ(entry.type, TargetEntryType::kUnreadable) << entry.name;
    ASSERT_NE(entry.problem, nullptr);
    EXPECT_EQ(entry.problem->path, entry.name);
    refused.push_back(entry.name);
  }
  EXPECT_EQ(refused, (std::vector<std::string>{"../x", "/etc/x", "a/../../x"}));
  EXPECT_EQ(target.Lookup("etc").Error().kind, TargetErrorKind::kNotFound);
  EXPECT_EQ(target.Lookup("a").Error().kind, TargetErrorKind::kNotFound);
  EXPECT_EQ(*ReadAll(target, "ok.txt"), "four");
}

}  // namespace
}  // namespace kovalt
