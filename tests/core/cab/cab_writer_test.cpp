// Cabinets Kovalt writes, read back by cabextract, gcab and 7z (single cabinets) and by
// cabextract and Kovalt's reader (sets), with equal names and contents.
#include "core/backends/cab/cab_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/backends/cab/cab_reader.h"
#include "core/base/dos_time.h"
#include "core/cab/cab_test_support.h"

namespace kovalt {
namespace {

using test::FileTree;
using test::MemFile;

class CabWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveCabTools()) GTEST_SKIP() << "cabextract, gcab or 7z missing";
  }
  test::ScratchFolder folder_;
};

// Every tool's own test passes and every tool extracts the same tree. cabextract reads CP932
// names when told to; gcab and 7z on Linux read only ASCII and UTF-8 names as they were, so
// with CP932 names they are held to the contents and to the names of the other files.
void ExpectEveryToolReads(const std::string& cab, const std::vector<MemFile>& files,
                          CabNameForm form) {
  EXPECT_EQ(test::RunTool({test::kCabextract, "-t", cab}).status, 0);
  EXPECT_EQ(test::RunTool({test::kSevenZip, "t", cab}).status, 0);
  EXPECT_EQ(test::RunTool({test::kGcab, "-t", cab}).status, 0);
  const FileTree expected = test::TreeOfMem(files);
  EXPECT_TRUE(test::SameTree(test::ExtractWith(test::kCabextract, cab), expected));
  EXPECT_TRUE(test::SameTree(test::ReadBack(cab), expected));
  for (const char* tool : {test::kGcab, test::kSevenZip}) {
    const auto tree = test::ExtractWith(tool, cab);
    ASSERT_TRUE(tree) << tool;
    if (form == CabNameForm::kUtf8) {
      EXPECT_TRUE(test::SameTree(*tree, expected)) << tool;
      continue;
    }
    std::multiset<std::string> got_contents;
    std::multiset<std::string> wanted_contents;
    for (const auto& [name, content] : *tree) got_contents.insert(content);
    for (const auto& [name, content] : expected) {
      wanted_contents.insert(content);
      const auto stored = EncodeCabName(name);
      if (stored->utf8 || stored->bytes == name) {
        EXPECT_TRUE(tree->contains(name)) << tool << ": " << name;
      }
    }
    EXPECT_TRUE(got_contents == wanted_contents) << tool;
  }
}

TEST_F(CabWriterTest, OneCabinetIsReadByEveryTool) {
  const std::vector<MemFile> files = {
      {"a.txt", "hello\n"},
      {"/sub/表.txt", test::TextBytes(100000, 1)},  // CP932, trail byte 0x5C
      {"/サブ/データ.bin", test::RandomBytes(70000, 2)},
      {"/sub/déjà-😀.txt", "no CP932 form\n"},  // UTF-8 with 0x80 in both forms
      {"/deep/er/still/x.txt", test::TextBytes(40000, 3)},
      {"empty.txt", ""},
  };
  for (const CabNameForm form : {CabNameForm::kCp932WhenPossible, CabNameForm::kUtf8}) {
    SCOPED_TRACE(form == CabNameForm::kUtf8 ? "UTF-8 names" : "CP932 names");
    const std::string cab = folder_ / "one.cab";
    CabSetWritten written;
    ASSERT_EQ(test::WriteMemSet(cab, files, 0, &written, false, form), CabStatus::kOk);
    EXPECT_EQ(written.names, std::vector<std::string>{"one.cab"});
    ExpectEveryToolReads(cab, files, form);
  }
}

TEST_F(CabWriterTest, ManyFoldersAcrossTheThresholdAreReadByEveryTool) {
  std::vector<MemFile> files;
  for (int i = 0; i < 40; ++i) {
    files.push_back({"/d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".bin",
                     i % 2 == 0 ? test::RandomBytes(50000 + i * 997, i)
                                : test::TextBytes(30000 + i, i)});
  }
  const std::string cab = folder_ / "folders.cab";
  ASSERT_EQ(test::WriteMemSet(cab, files, 0), CabStatus::kOk);
  ExpectEveryToolReads(cab, files, CabNameForm::kCp932WhenPossible);
}

TEST_F(CabWriterTest, ACabinetOfEmptyFilesOnlyIsReadByEveryTool) {
  // Its folder holds no data record at all.
  const std::vector<MemFile> files = {{"a.txt", ""}, {"/sub/b.txt", ""}};
  const std::string cab = folder_ / "empty.cab";
  ASSERT_EQ(test::WriteMemSet(cab, files, 0), CabStatus::kOk);
  ExpectEveryToolReads(cab, files, CabNameForm::kCp932WhenPossible);
}

TEST_F(CabWriterTest, EntriesKeepTimeAttributesAndReadOnly) {
  const std::int64_t time = 1600000001;  // an odd second: DOS times keep even ones
  const std::string cab = folder_ / "attr.cab";
  ASSERT_EQ(test::WriteMemSet(cab,
                              {{"rw.txt", "x", time, 0644},
                               {"ro.txt", "y", time, 0444},
                               {"/u/😀.txt", "z", time, 0600}},
                              0),
            CabStatus::kOk);
  CabSetReader reader;
  ASSERT_EQ(reader.Open(cab), CabStatus::kOk);
  ASSERT_EQ(reader.Entries().size(), 3u);
  for (const CabEntry& entry : reader.Entries()) {
    EXPECT_EQ(entry.time, time - 1) << entry.name;
    EXPECT_EQ(entry.dos_date_time, DosDateTime(time));
  }
  EXPECT_FALSE(reader.Entries()[0].read_only);
  EXPECT_TRUE(reader.Entries()[1].read_only);
  EXPECT_EQ(reader.Entries()[1].attributes & 0x01, 0x01);
  EXPECT_EQ(reader.Entries()[2].attributes & 0x80, 0x80);
  EXPECT_EQ(reader.Entries()[0].attributes & 0x80, 0);
  EXPECT_EQ(reader.Entries()[2].relative_path, "/u/😀.txt");
}

TEST_F(CabWriterTest, ThreeMegabytesWithALimitOf1423AndAHalfKilobytesMakeThreeCabinets) {
  std::vector<MemFile> files;
  for (int i = 0; i < 6; ++i) {
    files.push_back({"/data/part" + std::to_string(i) + ".bin",
                     test::RandomBytes(500 * 1024, 100 + i)});
  }
  const std::uint64_t limit = 1423 * 1024 + 512;
  const std::string cab = folder_ / "data.cab";
  CabSetWritten written;
  ASSERT_EQ(test::WriteMemSet(cab, files, limit, &written), CabStatus::kOk);
  EXPECT_EQ(written.names, (std::vector<std::string>{"data.cab", "data2.cab", "data3.cab"}));
  for (const std::string& name : written.names) {
    EXPECT_LE(std::filesystem::file_size(folder_ / name), limit) << name;
  }
  EXPECT_EQ(test::RunTool({test::kCabextract, "-t", cab}).status, 0);
  EXPECT_TRUE(test::SameTree(test::ExtractWith(test::kCabextract, cab), test::TreeOfMem(files)));
  EXPECT_TRUE(test::SameTree(test::ReadBack(cab), test::TreeOfMem(files)));
}

// Sets cut at every kind of place: a file continued into the next cabinet, one spanning
// several, a cut that falls between files, small files sharing the block at the cut, empty
// files whose entries no longer fit beside the last data.
TEST_F(CabWriterTest, SetsOfEveryShapeAreReadByCabextractAndTheReader) {
  struct Shape {
    const char* what;
    std::vector<std::size_t> sizes;
    std::uint64_t limit;
  };
  std::vector<std::size_t> trailing_empty(401, 0);
  trailing_empty[0] = 50000;
  const Shape shapes[] = {
      {"empty files after the last data", trailing_empty, 20000},
      {"one file over four cabinets", {300000}, 80000},
      {"small files sharing blocks", std::vector<std::size_t>(60, 9000), 50000},
      {"mixed", {1000, 70000, 0, 33000, 5, 32768, 65536, 120000, 7, 0, 40000}, 45000},
      {"many tiny", std::vector<std::size_t>(400, 300), 20000},
  };
  int seed = 0;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    test::ScratchFolder folder;
    std::vector<MemFile> files;
    for (std::size_t size : shape.sizes) {
      files.push_back({"/s/f" + std::to_string(seed) + ".bin",
                       seed % 3 == 1 ? test::TextBytes(size, seed)
                                     : test::RandomBytes(size, seed)});
      ++seed;
    }
    const std::string cab = folder / "set.cab";
    CabSetWritten written;
    ASSERT_EQ(test::WriteMemSet(cab, files, shape.limit, &written), CabStatus::kOk);
    EXPECT_GT(written.names.size(), 1u);
    for (const std::string& name : written.names) {
      EXPECT_LE(std::filesystem::file_size(folder / name), shape.limit) << name;
    }
    const test::ToolResult check = test::RunTool({test::kCabextract, "-t", cab});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    EXPECT_TRUE(test::SameTree(test::ExtractWith(test::kCabextract, cab), test::TreeOfMem(files)));
    EXPECT_TRUE(test::SameTree(test::ReadBack(cab), test::TreeOfMem(files)));
  }
}

TEST_F(CabWriterTest, ContinuationNamesFollowTheFirstCabinetsStem) {
  EXPECT_EQ(CabContinuationName("data.cab", 2), "data2.cab");
  EXPECT_EQ(CabContinuationName("data.cab", 13), "data13.cab");
  EXPECT_EQ(CabContinuationName("disk1.cab", 2), "disk2.cab");
  EXPECT_EQ(CabContinuationName("x2.cab", 2), "x2-2.cab");  // never the first name again
  EXPECT_EQ(CabContinuationName("noext", 3), "noext3.cab");
}

TEST_F(CabWriterTest, RefusedNamesAndMisuseAreErrors) {
  CabWriter writer({}, "w.cab", folder_.Path().string());
  EXPECT_EQ(writer.Begin("/../x", 0, 0), CabStatus::kBadName);
  EXPECT_EQ(writer.Begin("/a\\b", 0, 0), CabStatus::kBadName);
  std::vector<std::string> names;
  EXPECT_EQ(writer.Finish([](int, const std::string&) { return -1; }, names),
            CabStatus::kNoSuchEntry);
  // Data outside a file breaks the writer for good.
  EXPECT_EQ(writer.Write("x"), CabStatus::kWriteFailed);
  EXPECT_EQ(writer.Begin("ok.txt", 0, 0), CabStatus::kWriteFailed);
}

}  // namespace
}  // namespace kovalt
