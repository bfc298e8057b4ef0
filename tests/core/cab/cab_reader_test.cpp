// The cabinet reader over fixtures made by other tools (every compression type, a set made
// on Windows with files continued across five cabinets), over files that are not cabinets,
// damaged or hostile, with the real cabextract as the judge of contents.
#include "core/backends/cab/cab_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "core/backends/cab/cab_name.h"
#include "core/cab/cab_test_support.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

using test::FileText;
using test::RunTool;

// KOVALT_TEST_DATA chooses the fixture root. Without it, the path is relative to the working
// directory.
std::string DataPath(const std::string& name) {
  const char* root = std::getenv("KOVALT_TEST_DATA");
  return std::string(root != nullptr ? root : "tests/data") + "/cab/" + name;
}

// Content of one entry as cabextract extracts it.
std::string CabextractContent(const std::string& cab, const std::string& name) {
  // cabextract -q -p writes the entry's bytes to stdout and -F selects the entry by name. That
  // output is the expected content.
  return RunTool({test::kCabextract, "-q", "-p", "-F", name, cab}).output;
}

// The sink appends every chunk and returns true so extraction continues to the end. The status is
// stored only when the caller asks for it.
std::string ExtractAll(CabSetReader& reader, std::size_t index, CabStatus* status = nullptr) {
  std::string content;
  const CabStatus got = reader.Extract(index, [&](std::string_view data) {
    content.append(data);
    return true;
  });
  if (status != nullptr) *status = got;
  return content;
}

class CabReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test in this fixture needs these external tools, either as the judge of content or to
    // build sets, so the test is skipped without them.
    if (!test::HaveCabTools()) GTEST_SKIP() << "cabextract, gcab or 7z missing";
  }
};

TEST_F(CabReaderTest, ReadsEveryCompressionType) {
  // One folder each of MSZIP, LZX and Quantum.
  const std::string cab = DataPath("mszip_lzx_qtm.cab");
  CabSetReader reader;
  ASSERT_EQ(reader.Open(cab), CabStatus::kOk);
  ASSERT_EQ(reader.Entries().size(), 3u);
  const char* names[] = {"mszip.txt", "lzx.txt", "qtm.txt"};
  // These are the uncompressed sizes, checked against the listing and against the extracted
  // length.
  const std::uint64_t sizes[] = {57, 187, 59};
  for (std::size_t i = 0; i < 3; ++i) {
    const CabEntry& entry = reader.Entries()[i];
    EXPECT_EQ(entry.name, names[i]);
    EXPECT_EQ(entry.relative_path, names[i]);
    EXPECT_EQ(entry.size, sizes[i]);
    EXPECT_TRUE(entry.safe);
    CabStatus status;
    const std::string content = ExtractAll(reader, i, &status);
    EXPECT_EQ(status, CabStatus::kOk) << names[i];
    EXPECT_EQ(content, CabextractContent(cab, names[i])) << names[i];
    EXPECT_EQ(content.size(), sizes[i]);
  }
  // 1997-03-12 11:13:52, local time.
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 97 and 2 mean 1997 and March. tm_isdst of -1
  // lets mktime settle daylight time. The entry's time is that local time as epoch seconds.
  local.tm_year = 97;
  local.tm_mon = 2;
  local.tm_mday = 12;
  local.tm_hour = 11;
  local.tm_min = 13;
  local.tm_sec = 52;
  local.tm_isdst = -1;
  EXPECT_EQ(reader.Entries()[0].time, static_cast<std::int64_t>(std::mktime(&local)));
}

TEST_F(CabReaderTest, FollowsASetWithFilesContinuedAcrossCabinets) {
  const std::string cab = DataPath("multi/cabd_multi_basic_pt1.cab");
  CabSetReader reader;
  ASSERT_EQ(reader.Open(cab), CabStatus::kOk);
  // Opening the first part finds all five cabinets of the set, and its three entries span them.
  EXPECT_EQ(reader.CabinetPaths().size(), 5u);
  ASSERT_EQ(reader.Entries().size(), 3u);
  for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
    const CabEntry& entry = reader.Entries()[i];
    CabStatus status;
    EXPECT_EQ(ExtractAll(reader, i, &status), CabextractContent(cab, entry.name)) << entry.name;
    EXPECT_EQ(status, CabStatus::kOk);
  }
  EXPECT_EQ(reader.Find("test2.txt"), 1u);
  // Find takes the name as listed, without a leading '/'. "/test2.txt" gives no index.
  EXPECT_FALSE(reader.Find("/test2.txt"));
}

TEST_F(CabReaderTest, ASetWithAMissingCabinetIsBroken) {
  test::ScratchFolder folder;
  // Part 3 is left out, so the set has a gap in the middle.
  for (int part : {1, 2, 4, 5}) {
    const std::string name = "cabd_multi_basic_pt" + std::to_string(part) + ".cab";
    std::filesystem::copy_file(DataPath("multi/" + name), folder / name);
  }
  CabSetReader reader;
  EXPECT_EQ(reader.Open(folder / "cabd_multi_basic_pt1.cab"), CabStatus::kSetBroken);
  EXPECT_TRUE(reader.Entries().empty());
}

// A set replaced cabinet by cabinet and cut off half-way leaves the first cabinet of one
// write beside the continuations of another: every piece lines up, only the records of the
// file split between them differ. That is a broken set, never a mix of both writes.
TEST_F(CabReaderTest, CabinetsOfTwoWritesOfASetDoNotJoin) {
  test::ScratchFolder folder;
  std::vector<test::MemFile> files;
  for (int i = 0; i < 4; ++i) {
    // Four random files of 150 KiB each under a 200 KiB limit per cabinet force at least three
    // cabinets, with files split across them.
    files.push_back({"part" + std::to_string(i) + ".bin", test::RandomBytes(150 * 1024, 7 + i)});
  }
  const std::string cab = folder / "set.cab";
  constexpr std::uint64_t kLimit = 200 * 1024;
  CabSetWritten old_set;
  ASSERT_EQ(test::WriteMemSet(cab, files, kLimit, &old_set), CabStatus::kOk);
  ASSERT_GE(old_set.names.size(), 3u);
  std::filesystem::copy_file(cab, folder / "old-first.cab");
  // Only the timestamps change, so the data blocks stay the same and only the records of the split
  // file differ between the two writes.
  for (test::MemFile& file : files) file.time += 3600;  // same bytes, a later write
  ASSERT_EQ(test::WriteMemSet(cab, files, kLimit), CabStatus::kOk);
  CabSetReader reader;
  ASSERT_EQ(reader.Open(cab), CabStatus::kOk);  // the new set is whole
  std::filesystem::copy_file(folder / "old-first.cab", cab,
                             std::filesystem::copy_options::overwrite_existing);
  // The same reader opened again must report kSetBroken and drop the entries of its earlier
  // successful Open.
  EXPECT_EQ(reader.Open(cab), CabStatus::kSetBroken);
  EXPECT_TRUE(reader.Entries().empty());
}

TEST_F(CabReaderTest, TellsMissingFromNotACabinetFromDamaged) {
  test::ScratchFolder folder;
  // Prefixes of a good cabinet cut after 40 and 70 bytes are expected as kDamaged, while the text
  // file, the empty file, the 3-byte file, the directory and the FIFO are not cabinets. Only a
  // path that does not exist is kMissing.
  const std::string good = FileText(DataPath("normal_2files_1folder.cab"));
  test::PutFile(folder / "text.cab", "this is a text file, not a cabinet\n");
  test::PutFile(folder / "empty.cab", "");
  test::PutFile(folder / "short.cab", "MSC");
  test::PutFile(folder / "header-cut.cab", good.substr(0, 40));
  test::PutFile(folder / "files-cut.cab", good.substr(0, 70));
  std::filesystem::create_directory(folder / "dir.cab");
  ASSERT_EQ(::mkfifo((folder / "fifo.cab").c_str(), 0600), 0);
  struct Case {
    std::string name;
    CabStatus status;
  };
  const Case cases[] = {
      {"none.cab", CabStatus::kMissing},       {"text.cab", CabStatus::kNotCabinet},
      {"empty.cab", CabStatus::kNotCabinet},   {"short.cab", CabStatus::kNotCabinet},
      {"dir.cab", CabStatus::kNotCabinet},     {"fifo.cab", CabStatus::kNotCabinet},
      {"header-cut.cab", CabStatus::kDamaged},
      {"files-cut.cab", CabStatus::kDamaged},
  };
  for (const Case& c : cases) {
    std::vector<CabEntry> entries;
    EXPECT_EQ(ListCabinet(folder / c.name, entries), c.status) << c.name;
    EXPECT_TRUE(entries.empty()) << c.name;
  }
}

TEST_F(CabReaderTest, DamagedDataGivesErrorsNotCrashes) {
  // Fixtures that broke earlier decoders: each lists, and extraction of every entry fails
  // cleanly or yields no more than the declared size.
  for (const char* name : {"partial_shortfile1.cab", "cve-2015-4470-mszip-over-read.cab",
                           "lzx-premature-matches.cab", "cve-2014-9556-qtm-infinite-loop.cab",
                           "bad_folderindex.cab", "fuzz-null-handle.cab"}) {
    CabSetReader reader;
    const CabStatus opened = reader.Open(DataPath(name));
    // Opening may fail, but only as kDamaged. If it opens, at least one entry must fail to
    // extract, and no entry may yield more than its declared size.
    if (opened != CabStatus::kOk) {
      EXPECT_EQ(opened, CabStatus::kDamaged) << name;
      continue;
    }
    bool any_failed = false;
    for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
      CabStatus status;
      const std::string content = ExtractAll(reader, i, &status);
      EXPECT_LE(content.size(), reader.Entries()[i].size) << name;
      any_failed = any_failed || status != CabStatus::kOk;
    }
    EXPECT_TRUE(any_failed) << name;
  }
}

// A cabinet replaced by a FIFO after it was listed: the extraction, which opens the cabinet
// again, fails instead of waiting for a writer.
TEST_F(CabReaderTest, ACabinetReplacedByAFifoAfterListingFailsAtOnce) {
  test::ScratchFolder folder;
  const auto cab = folder / "a.cab";
  test::PutFile(cab, FileText(DataPath("normal_2files_1folder.cab")));
  CabSetReader reader;
  ASSERT_EQ(reader.Open(cab), CabStatus::kOk);
  ASSERT_FALSE(reader.Entries().empty());
  ASSERT_EQ(::unlink(cab.c_str()), 0);
  ASSERT_EQ(::mkfifo(cab.c_str(), 0600), 0);
  // The extraction runs on another thread so that a blocking open on the FIFO cannot hang the test
  // itself.
  auto extracted = std::async(std::launch::async, [&reader] {
    CabStatus status;
    ExtractAll(reader, 0, &status);
    return status;
  });
  if (extracted.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    const int writer = ::open(cab.c_str(), O_WRONLY | O_NONBLOCK);  // releases the open
    if (writer >= 0) ::close(writer);
    ADD_FAILURE() << "the extraction blocks on the FIFO";
  }
  EXPECT_NE(extracted.get(), CabStatus::kOk);
}

TEST_F(CabReaderTest, TruncatedCabinetsOfEveryLengthFailCleanly) {
  test::ScratchFolder folder;
  std::vector<test::MemFile> files = {{"a.txt", test::TextBytes(70000, 1)},
                                      {"/sub/b.bin", test::RandomBytes(40000, 2)}};
  ASSERT_EQ(test::WriteMemSet(folder / "whole.cab", files, 0), CabStatus::kOk);
  const std::string whole = FileText(folder / "whole.cab");
  // Prefixes from 4 bytes up in steps of 397: each one either fails to open as kDamaged, or opens
  // and then fails to extract the last entry.
  for (std::size_t cut = 4; cut < whole.size(); cut += 397) {
    test::PutFile(folder / "cut.cab", whole.substr(0, cut));
    CabSetReader reader;
    const CabStatus opened = reader.Open(folder / "cut.cab");
    if (opened != CabStatus::kOk) {
      EXPECT_EQ(opened, CabStatus::kDamaged) << cut;
      continue;
    }
    // The headers survived: the last entry's data did not.
    CabStatus status;
    ExtractAll(reader, reader.Entries().size() - 1, &status);
    EXPECT_NE(status, CabStatus::kOk) << cut;
  }
}

TEST_F(CabReaderTest, CorruptedDataFailsItsChecksum) {
  test::ScratchFolder folder;
  ASSERT_EQ(test::WriteMemSet(folder / "c.cab", {{"a.txt", test::TextBytes(50000, 3)}}, 0),
            CabStatus::kOk);
  std::string bytes = FileText(folder / "c.cab");
  // A single byte is flipped 100 bytes before the end. The cabinet still opens, and the extraction
  // reports kDamaged.
  bytes[bytes.size() - 100] ^= 0x55;
  test::PutFile(folder / "c.cab", bytes);
  CabSetReader reader;
  ASSERT_EQ(reader.Open(folder / "c.cab"), CabStatus::kOk);
  CabStatus status;
  ExtractAll(reader, 0, &status);
  EXPECT_EQ(status, CabStatus::kDamaged);
}

TEST_F(CabReaderTest, HostileNamesListButAreRefused) {
  // Written with harmless names of the same lengths, then the names patched in place (the
  // data checksums do not cover the file entries).
  test::ScratchFolder folder;
  const std::string cab = folder / "hostile.cab";
  ASSERT_EQ(test::WriteMemSet(cab,
                              {{"xxxx", "one"}, {"/yyyy/x", "two"}, {"/a/zz/zz/x", "three"},
                               {"ok.txt", "four"}},
                              0),
            CabStatus::kOk);
  std::string bytes = FileText(cab);
  auto patch = [&](std::string_view from, std::string_view to) {
    // The name is located by its NUL terminator, and exactly to.size() bytes are overwritten. Each
    // replacement has the same length as the original, so no offset in the cabinet moves. Stored
    // names drop the leading '/' and use '\' as separator, which is why the searched forms look
    // like "yyyy\x".
    const std::size_t at = bytes.find(std::string(from) + '\0');
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, to.size(), to);
  };
  patch("xxxx", "..\\x");
  patch("yyyy\\x", "\\etc\\x");
  patch("a\\zz\\zz\\x", "a\\..\\..\\x");
  test::PutFile(cab, bytes);

  CabSetReader reader;
  ASSERT_EQ(reader.Open(cab), CabStatus::kOk);
  ASSERT_EQ(reader.Entries().size(), 4u);
  const char* names[] = {"../x", "/etc/x", "a/../../x", "ok.txt"};
  for (std::size_t i = 0; i < 4; ++i) {
    const CabEntry& entry = reader.Entries()[i];
    EXPECT_EQ(entry.name, names[i]);
    // Only ok.txt is safe. The refused entries keep their decoded name but get an empty
    // relative_path.
    EXPECT_EQ(entry.safe, i == 3) << names[i];
    EXPECT_EQ(entry.relative_path.empty(), i != 3) << names[i];
  }
  EXPECT_EQ(ExtractAll(reader, 3), "four");
}

TEST_F(CabReaderTest, ExtractionStopsWhenTheSinkDoes) {
  test::ScratchFolder folder;
  ASSERT_EQ(test::WriteMemSet(folder / "s.cab", {{"a.txt", test::TextBytes(200000, 4)}}, 0),
            CabStatus::kOk);
  CabSetReader reader;
  ASSERT_EQ(reader.Open(folder / "s.cab"), CabStatus::kOk);
  std::size_t seen = 0;
  // The sink refuses once 50000 bytes have arrived, and the extraction reports that as
  // kWriteFailed.
  EXPECT_EQ(reader.Extract(0, [&](std::string_view data) {
              seen += data.size();
              return seen < 50000;
            }),
            CabStatus::kWriteFailed);
  // The reader stays usable, and into a descriptor the whole entry arrives.
  const std::string out = folder / "out";
  fs::UniqueFd fd(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  // After the refused extraction, the same reader still writes the whole entry into the
  // descriptor.
  ASSERT_EQ(reader.ExtractToFd(0, fd.Get()), CabStatus::kOk);
  EXPECT_EQ(FileText(out), test::TextBytes(200000, 4));
  // The cabinet holds one entry, so index 7 is out of range and reports kNoSuchEntry.
  EXPECT_EQ(reader.Extract(7, [](std::string_view) { return true; }),
            CabStatus::kNoSuchEntry);
}

}  // namespace
}  // namespace kovalt
