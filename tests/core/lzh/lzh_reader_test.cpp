/*
 * Tests LzhReader on fixture archives. They cover header levels 0 to 2, names in CP932 and UTF-16,
 * the methods of other tools, folder records and lookup, hostile names, and damaged, empty and
 * non-file inputs. Each test runs with TZ set to Asia/Tokyo, so the local DOS times in level-0 and
 * level-1 headers turn into one fixed Unix time. Each open either succeeds and lists entries whose
 * data are then read through EntryData, or fails with an error text that the tests search.
 */
#include "core/backends/lzh/lzh_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <optional>

#include "core/backends/lzh/lzh_name.h"
#include "core/lzh/lzh_test_support.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

using test::EntryData;
using test::LzhData;

// DOS times are local: the fixtures' 2020-01-02 03:04:06 read in Tokyo.
constexpr std::int64_t kFixtureTimeTokyo = 1577901846;  // 2020-01-01 18:04:06 UTC

// Fixes the time zone for each test so that DOS times convert the same on any machine.
class LzhReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.emplace();
    env_->Set("TZ", "Asia/Tokyo");
    // tzset makes the C library read the new TZ. Without it, local times could still follow the
    // machine's zone.
    tzset();
  }
  void TearDown() override {
    // env_ is reset before tzset, so the zone is read again as it stands once the scoped setting
    // ends.
    env_.reset();
    tzset();
  }
  std::optional<test::ScopedEnv> env_;
};

TEST_F(LzhReaderTest, Level0And1Cp932NamesAreDecodedBeforeSplitting) {
  // Both header levels hold the same entry and must give identical results.
  for (const char* fixture : {"level0_cp932.lzh", "level1_cp932.lzh"}) {
    LzhReader reader;
    ASSERT_TRUE(reader.Open(LzhData(fixture)).Ok()) << fixture;
    ASSERT_EQ(reader.Entries().size(), 1u) << fixture;
    const LzhEntry& entry = reader.Entries()[0];
    // name keeps the stored form without a leading '/', while relative_path has one.
    EXPECT_EQ(entry.name, "sub/表.txt") << fixture;
    EXPECT_EQ(entry.relative_path, "/sub/表.txt") << fixture;
    EXPECT_TRUE(IsSafeLzhName(entry.name));
    EXPECT_EQ(entry.time, kFixtureTimeTokyo) << fixture;
    EXPECT_EQ(entry.size, 6u);
    EXPECT_EQ(entry.method, "-lh0-");
    EXPECT_EQ(EntryData(reader, entry), "hello\n") << fixture;
  }
}

TEST_F(LzhReaderTest, Level2Utf16NameAndAttributes) {
  LzhReader reader;
  ASSERT_TRUE(reader.Open(LzhData("level2_utf16.lzh")).Ok());
  ASSERT_EQ(reader.Entries().size(), 1u);
  const LzhEntry& entry = reader.Entries()[0];
  EXPECT_EQ(entry.relative_path, "/フォルダ/한글 ü.txt");
  EXPECT_EQ(entry.attributes, 0x21);
  EXPECT_EQ(entry.time, 1577934246);  // Unix time: no zone involved
  EXPECT_EQ(entry.header_level, 2);
  EXPECT_EQ(EntryData(reader, entry), "hello\n");
}

TEST_F(LzhReaderTest, HostileNamesListButAreRefused) {
  LzhReader reader;
  // Opening succeeds despite the hostile names; each entry's safety is judged by the caller.
  ASSERT_TRUE(reader.Open(LzhData("hostile.lzh")).Ok());
  std::vector<std::pair<std::string, bool>> seen;
  for (const LzhEntry& entry : reader.Entries()) {
    seen.emplace_back(entry.name, IsSafeLzhName(entry.name));
  }
  const std::vector<std::pair<std::string, bool>> expected = {
      {"../x", false}, {"/etc/x", false}, {"a/../../x", false}, {"C:/x", false},
      {"ok.txt", true}};
  // Comparing whole vectors also checks the order and that no entry is dropped.
  EXPECT_EQ(seen, expected);
}

// Archives of other tools, one for each method, from lhasa's own test set.
TEST_F(LzhReaderTest, OtherMethodsDecode) {
  // Each fixture holds the same 18092-byte text under a different method or header level.
  for (const char* fixture : {"lhmelt_h0_lh6.lzh", "lhmelt_h0_lh7.lzh", "lhmelt_h2_lh1.lzh",
                              "amiga_lh4.lzh", "unlha32_h2_lhx.lzh", "larc_lz5.lzs"}) {
    LzhReader reader;
    ASSERT_TRUE(reader.Open(LzhData(std::string("lhasa/") + fixture)).Ok()) << fixture;
    ASSERT_EQ(reader.Entries().size(), 1u) << fixture;
    const LzhEntry& entry = reader.Entries()[0];
    // The DOS-era tools store names in upper case.
    EXPECT_TRUE(entry.relative_path == "gpl-2" || entry.relative_path == "GPL-2") << fixture;
    EXPECT_EQ(entry.size, 18092u) << fixture;
    EXPECT_EQ(entry.crc, 0xA33A) << fixture;
    const std::string data = EntryData(reader, entry);
    // The first 200 bytes show an "ERROR: " text if the extraction failed.
    EXPECT_EQ(data.size(), 18092u) << fixture << ": " << data.substr(0, 200);
    EXPECT_NE(data.find("GNU GENERAL PUBLIC LICENSE"), std::string::npos) << fixture;
  }
}

TEST_F(LzhReaderTest, FoldersAndWindowsRootedNames) {
  LzhReader reader;
  ASSERT_TRUE(reader.Open(LzhData("lhasa/lhmelt_h1_subdir.lzh")).Ok());
  // Entries keep their stored order: the file first, then the folder record.
  ASSERT_EQ(reader.Entries().size(), 2u);
  const LzhEntry& file = reader.Entries()[0];
  const LzhEntry& folder = reader.Entries()[1];
  EXPECT_EQ(file.relative_path, "/subdir/subdir2/hello.txt");
  EXPECT_FALSE(file.folder);
  EXPECT_EQ(EntryData(reader, file).size(), 12u);
  EXPECT_TRUE(folder.folder);
  EXPECT_EQ(folder.relative_path, "/subdir/subdir2");
  // Find accepts a path with or without the leading '/'. A folder is found only when the second
  // argument is true, as the nullptr below shows.
  EXPECT_EQ(reader.Find("subdir/subdir2/hello.txt"), &file);
  EXPECT_EQ(reader.Find("/subdir/subdir2", true), &folder);
  EXPECT_EQ(reader.Find("/subdir/subdir2"), nullptr);
  // Extracting a folder record fails, so EntryData returns its error text.
  EXPECT_NE(EntryData(reader, folder).find("is a folder"), std::string::npos);
  // Stored from the root of a drive: not extracted as it stands.
  EXPECT_FALSE(IsSafeLzhName(file.name)) << file.name;
}

// Damage made on a copy of a fixture: each gives an error, never a crash or a wrong file.
TEST_F(LzhReaderTest, DamagedArchivesGiveErrors) {
  const std::string good = test::ReadBytes(LzhData("lhasa/lhmelt_h0_lh6.lzh"));
  test::TreeBuilder tree;
  struct Case {
    std::string name;
    std::string bytes;
    bool opens;
    std::string error;  // part of the open's or the extraction's error text
  };
  std::string flipped = good;
  // The header stays intact, so opening succeeds and only the extraction reports the damage.
  flipped[flipped.size() / 2] ^= 0x55;
  std::string bad_checksum = good;
  // Changing byte 1 makes the header fail its checksum.
  bad_checksum[1] ^= 1;
  std::string level2 = test::ReadBytes(LzhData("level2_utf16.lzh"));
  level2[45] ^= 0x01;  // a byte of the folder name, under the header CRC
  std::string short_size = good;
  short_size[11] = static_cast<char>(short_size[11] - 1);  // declared size one byte short
  short_size[1] = static_cast<char>(short_size[1] - 1);    // and the header sum to match
  // Opening a 15-byte piece fails with the same text as plain text does.
  const Case cases[] = {
      {"truncated data", good.substr(0, good.size() - 100), false, "ends inside the data"},
      {"truncated header", good.substr(0, 15), false, "not an LZH archive"},
      {"flipped data", flipped, true, "damaged"},
      {"bad header sum", bad_checksum, false, "checksum"},
      {"bad level-2 header CRC", level2, false, "bad header CRC"},
      {"longer than declared", short_size, true, "longer than the declared"},
      {"not an archive", "just some text, long enough to hold a header", false,
       "not an LZH archive"},
  };
  // Each case is written to its own file in the temporary tree.
  for (const Case& c : cases) {
    const auto path = tree.Path(c.name);
    test::WriteBytes(path, c.bytes);
    LzhReader reader;
    const LzhStatus opened = reader.Open(path);
    EXPECT_EQ(opened.Ok(), c.opens) << c.name << ": " << opened.error;
    std::string error = opened.error;
    // When opening succeeds, the expected text is searched for in the extraction's error instead.
    if (opened.Ok()) {
      ASSERT_EQ(reader.Entries().size(), 1u) << c.name;
      error = EntryData(reader, reader.Entries()[0]);
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

TEST_F(LzhReaderTest, EmptyFileHasNoEntries) {
  test::TreeBuilder tree;
  // An empty file opens as an archive with no entries, while a missing path fails.
  tree.File("empty.lzh");
  LzhReader reader;
  EXPECT_TRUE(reader.Open(tree.Path("empty.lzh")).Ok());
  EXPECT_TRUE(reader.Entries().empty());
  EXPECT_FALSE(reader.Open(tree.Path("missing.lzh")).Ok());
}

// An archive replaced by a FIFO or a folder is refused at once: opening a FIFO to read would
// wait for a writer that never comes.
TEST_F(LzhReaderTest, FifoOrFolderInPlaceOfTheArchiveFailsAtOnce) {
  test::TreeBuilder tree;
  const std::string fifo = tree.Path("fifo.lzh").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(tree.Path("dir.lzh"));
  for (const std::string& path : {fifo, tree.Path("dir.lzh").string()}) {
    SCOPED_TRACE(path);
    // Opening runs on another thread, so a blocking open can be timed out rather than hanging the
    // test.
    auto opened = std::async(std::launch::async, [path] {
      LzhReader reader;
      return reader.Open(path);
    });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Release the blocked open so that the test ends.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      ADD_FAILURE() << "opening the archive blocks";
    }
    const LzhStatus status = opened.get();
    EXPECT_FALSE(status.Ok());
    // The FIFO and the folder both give the same error text.
    EXPECT_NE(status.error.find("is not a file"), std::string::npos) << status.error;
  }
}

}  // namespace
}  // namespace kovalt
