// CZipWriter: what it writes passes the real tools and reads back equal; the archive on disk is
// always a complete one; add mode, rewrites and "-new" merges keep every entry they should.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "core/archive/zip_bytes.h"
#include "core/archive/zip_extra_field.h"
#include "core/archive/zip_reader.h"
#include "core/archive/zip_targets.h"
#include "core/archive/zip_writer.h"
#include "core/base/archive_lock.h"
#include "core/base/copy_temp_name.h"
#include "core/base/dos_time.h"
#include "support/tree_builder.h"
#include "zip_test_support.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

std::string Random(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

CGather Record(std::string relative_path, std::int64_t time = kT) {
  CGather record;
  record.relative_path = std::move(relative_path);
  record.time = time;
  return record;
}

class ZipWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveArchiveTools()) GTEST_SKIP() << "unzip, zip, 7z or python3 missing";
  }

  std::string Src(const std::string& relative) const { return src_.Path(relative).string(); }
  std::string Zip(const char* name = "out.zip") const { return out_.Path(name).string(); }

  // Names and contents as Python's zipfile reads them, in archive order.
  std::vector<std::pair<std::string, std::string>> Read(const std::string& zip) const {
    std::vector<std::pair<std::string, std::string>> entries;
    const auto read = test::ReadWithPython(zip);
    EXPECT_TRUE(read.has_value()) << zip;
    if (read) {
      for (const test::PyEntry& e : *read) entries.emplace_back(e.name, e.content);
    }
    return entries;
  }

  // Writes one archive holding name -> content, through a create-mode writer.
  void WriteArchive(const std::string& zip,
                    const std::vector<std::pair<std::string, std::string>>& files) {
    CZipWriter writer;
    ASSERT_TRUE(writer.Open(zip, CZipWriter::kCreate, true));
    for (const auto& [name, content] : files) {
      src_.File("in", kT, content);
      ASSERT_EQ(writer.Add(Src("in"), Record(name)), 1);
    }
    ASSERT_TRUE(writer.Close());
  }

  test::TreeBuilder src_;
  test::TreeBuilder out_;
};

TEST_F(ZipWriterTest, ArchivesPassUnzipAnd7zAndReadBackEqualWithJapaneseNames) {
  const std::string big = Random(300000, 1);
  src_.File("a.txt", kT + 1, "alpha")  // an odd second: the DOS fields keep kT
      .File("サブ/表.txt", kT, "日本語の中身")
      .File("deep/x/y.bin", kT, big)
      .File("empty.txt", kT, "");
  CZipWriter writer;
  ASSERT_TRUE(writer.Open(Zip(), CZipWriter::kCreate, false));
  EXPECT_FALSE(stdfs::exists(Zip()));  // opened at the first add
  ASSERT_EQ(writer.Add(Src("a.txt"), Record("a.txt", kT + 1)), 1);
  ASSERT_EQ(writer.Add(Src("サブ/表.txt"), Record("/サブ/表.txt")), 1);
  ASSERT_EQ(writer.Add(Src("deep/x/y.bin"), Record("/deep/x/y.bin")), 1);
  ASSERT_EQ(writer.Add(Src("empty.txt"), Record("/empty.txt")), 1);
  ASSERT_EQ(writer.AddFolder(Record("/emptydir")), 1);
  ASSERT_TRUE(writer.Close());

  const test::ToolResult unzip = test::RunTool({test::kUnzip, "-t", Zip()});
  EXPECT_EQ(unzip.status, 0) << unzip.output;
  const test::ToolResult seven = test::RunTool({test::kSevenZip, "t", Zip()});
  EXPECT_EQ(seven.status, 0) << seven.output;
  // Both listings show the Japanese name as it was.
  EXPECT_NE(test::RunTool({test::kUnzip, "-Z1", Zip()}).output.find("サブ/表.txt"),
            std::string::npos);
  EXPECT_NE(test::RunTool({test::kSevenZip, "l", "-slt", Zip()}).output.find("Path = サブ/表.txt"),
            std::string::npos);

  const auto read = test::ReadWithPython(Zip());
  ASSERT_TRUE(read.has_value());
  const std::vector<test::PyEntry> expected = {
      {"a.txt", "alpha", 0, test::DosLocalText(kT + 1)},
      {"サブ/表.txt", "日本語の中身", 0, test::DosLocalText(kT)},  // CP932
      {"deep/x/y.bin", big, 0, test::DosLocalText(kT)},
      {"empty.txt", "", 0, test::DosLocalText(kT)},
      {"emptydir/", "", 0, test::DosLocalText(kT)},
  };
  EXPECT_EQ(*read, expected);

  // Kovalt's own reader gets the exact second back from the extended timestamp.
  CZipReader reader;
  ASSERT_TRUE(reader.Open(Zip()));
  ASSERT_NE(reader.FindFile("a.txt"), nullptr);
  EXPECT_EQ(reader.FindFile("a.txt")->time, kT + 1);
}

// Times the 32-bit extended timestamp cannot hold come back exact from an NTFS field, written
// only for them: an ordinary time's entry is what it always was.
TEST_F(ZipWriterTest, TimesBeyondTheTimestampComeBackExactAndOnlyThoseGetTheNtfsField) {
  const struct {
    const char* what;
    std::int64_t time;
    std::int64_t read_back;
    std::uint16_t field;  // the time field written, 0 for none
  } cases[] = {
      {"ordinary, odd second", kT + 1, kT + 1, kExtraTimestamp},
      {"before 1970", -86399, -86399, kExtraTimestamp},
      {"2040, odd second", 2209075201, 2209075201, kExtraNtfs},
      {"2200", 7258118400, 7258118400, kExtraNtfs},
      {"1800", -5364662400, -5364662400, kExtraNtfs},
      {"before 1601: the DOS fields' first day", -12000000000, TimeOfDosDateTime(DosDateTime(0)),
       0},
  };
  CZipWriter writer;
  ASSERT_TRUE(writer.Open(Zip(), CZipWriter::kCreate, true));
  src_.File("in", kT, "x");
  for (const auto& c : cases) ASSERT_EQ(writer.Add(Src("in"), Record(c.what, c.time)), 1);
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(test::RunTool({test::kUnzip, "-t", Zip()}).status, 0);
  CZipReader reader;
  ASSERT_TRUE(reader.Open(Zip()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ZipEntry* entry = reader.FindFile(c.what);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->time, c.read_back);
    EXPECT_EQ(FindExtraField(entry->extra, kExtraTimestamp).has_value(),
              c.field == kExtraTimestamp);
    EXPECT_EQ(FindExtraField(entry->extra, kExtraNtfs).has_value(), c.field == kExtraNtfs);
  }
}

TEST_F(ZipWriterTest, SameNameTwiceInOneWriterGivesTwoEntries) {
  WriteArchive(Zip(), {{"/d/a.txt", "one"}, {"/d/a.txt", "two"}});
  const std::vector<std::pair<std::string, std::string>> expected = {{"d/a.txt", "one"},
                                                                     {"d/a.txt", "two"}};
  EXPECT_EQ(Read(Zip()), expected);
}

TEST_F(ZipWriterTest, AddModeExtendsAndTheOldArchiveStaysWholeUntilClose) {
  WriteArchive(Zip(), {{"old.txt", "old"}});
  const std::string before = test::ReadBytes(Zip());
  src_.File("new.txt", kT, "new");
  {
    CZipWriter writer;
    ASSERT_TRUE(writer.Open(Zip(), CZipWriter::kAdd, true));
    ASSERT_EQ(writer.Add(Src("new.txt"), Record("new.txt")), 1);
    EXPECT_EQ(test::ReadBytes(Zip()), before);  // a kill here would lose nothing
    writer.Discard();
  }
  EXPECT_EQ(test::ReadBytes(Zip()), before);
  EXPECT_EQ(test::Names(out_.Root()), std::vector<std::string>{"out.zip"});  // no temporary left

  CZipWriter writer;
  ASSERT_TRUE(writer.Open(Zip(), CZipWriter::kAdd, false));
  ASSERT_EQ(writer.Add(Src("new.txt"), Record("new.txt")), 1);
  ASSERT_EQ(writer.Add(Src("new.txt"), Record("old.txt")), 1);  // the old one stays too
  ASSERT_TRUE(writer.Close());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"old.txt", "old"}, {"new.txt", "new"}, {"old.txt", "new"}};
  EXPECT_EQ(Read(Zip()), expected);
  EXPECT_EQ(test::RunTool({test::kUnzip, "-t", Zip()}).status, 0);
  // Added to a byte copy: the old entries are as they were, byte for byte.
  const std::string after = test::ReadBytes(Zip());
  const std::size_t old_entries = before.find("PK\x01\x02");
  EXPECT_EQ(after.substr(0, old_entries), before.substr(0, old_entries));
  EXPECT_EQ(test::Names(out_.Root()), std::vector<std::string>{"out.zip"});
}

TEST_F(ZipWriterTest, AddModeCreatesAMissingArchiveAndSetsADamagedOneAside) {
  src_.File("f.txt", kT, "f");
  CZipWriter fresh;
  ASSERT_TRUE(fresh.Open(Zip(), CZipWriter::kAdd, false));
  ASSERT_EQ(fresh.Add(Src("f.txt"), Record("f.txt")), 1);
  ASSERT_TRUE(fresh.Close());
  EXPECT_EQ(Read(Zip()).size(), 1u);

  // Not an archive any more: kept under the next saved-copy name, never overwritten.
  const std::string damaged = test::ReadBytes(Zip()).substr(0, 40);
  test::WriteBytes(Zip(), damaged);
  CZipWriter writer;
  ASSERT_TRUE(writer.Open(Zip(), CZipWriter::kAdd, false));
  ASSERT_EQ(writer.Add(Src("f.txt"), Record("g.txt")), 1);
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(test::ReadBytes(out_.Path("out-sav0.zip")), damaged);
  EXPECT_NE(writer.Note().find("out-sav0.zip"), std::string::npos);
  const std::vector<std::pair<std::string, std::string>> expected = {{"g.txt", "f"}};
  EXPECT_EQ(Read(Zip()), expected);
}

TEST_F(ZipWriterTest, RewriteKeepsEveryEntryItDoesNotReplace) {
  // The old state: a file to be replaced, one that stays, a CP932 name from a Windows tool
  // that Kovalt never re-encodes, and a folder entry.
  const std::string cp932_name = "\x95\x5c.txt";  // 表.txt
  test::WriteBytes(out_.Path("saved.zip"),
                   test::BuildZip({{.name = "a.txt", .data = "old a"},
                                   {.name = "keep/b.txt", .data = "b", .deflate = true},
                                   {.name = cp932_name, .data = "kanji"},
                                   {.name = "dir/"}}));
  src_.File("a.txt", kT, "new a").File("c.txt", kT, "c");
  CZipWriter writer;
  ASSERT_TRUE(writer.Open(Zip(), CZipWriter::kCreate, false));
  writer.KeepEntriesOf(out_.Path("saved.zip").string(), false);
  ASSERT_EQ(writer.Add(Src("a.txt"), Record("a.txt")), 1);
  ASSERT_EQ(writer.Add(Src("c.txt"), Record("/new/c.txt")), 1);
  ASSERT_TRUE(writer.Close());

  EXPECT_EQ(test::RunTool({test::kUnzip, "-t", Zip()}).status, 0);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a.txt", "new a"}, {"new/c.txt", "c"}, {"keep/b.txt", "b"},
      {"表.txt", "kanji"},  // the stored CP932 bytes, read as CP932
      {"dir/", ""}};
  EXPECT_EQ(Read(Zip()), expected);
  CZipReader reader;
  ASSERT_TRUE(reader.Open(Zip()));
  ASSERT_EQ(reader.Entries().size(), 5u);
  EXPECT_EQ(reader.Entries()[3].stored_name, cp932_name);
  EXPECT_EQ(reader.Entries()[3].place.path, "表.txt");
}

TEST_F(ZipWriterTest, NamesBeyondTheFieldAreRefused) {
  src_.File("f.txt", kT, "f");
  CZipWriter writer;
  ASSERT_TRUE(writer.Open(Zip(), CZipWriter::kCreate, false));
  EXPECT_EQ(writer.Add(Src("f.txt"), Record(std::string(65536, 'n'))), 0);
  EXPECT_EQ(writer.LastStatus(), ZipStatus::kNameTooLong);
  EXPECT_EQ(writer.Add(Src("f.txt"), Record("/../f.txt")), 0);
  EXPECT_EQ(writer.LastStatus(), ZipStatus::kRefusedName);
  EXPECT_EQ(writer.Add(Src("missing"), Record("m.txt")), 0);
  EXPECT_EQ(writer.LastStatus(), ZipStatus::kCannotReadSource);
  ASSERT_EQ(writer.Add(Src("f.txt"), Record(std::string(65535, 'n'))), 1);
  ASSERT_TRUE(writer.Close());
  CZipReader reader;
  ASSERT_TRUE(reader.Open(Zip()));
  ASSERT_EQ(reader.Entries().size(), 1u);
  EXPECT_EQ(reader.Entries()[0].stored_name.size(), 65535u);
}

TEST_F(ZipWriterTest, NewArchiveIsMergedAndRemovedOnlyOnceTheMergeIsInPlace) {
  WriteArchive(Zip(), {{"x.txt", "old x"}, {"y.txt", "y"}});
  src_.File("x.txt", kT, "new x");
  CZipWriter fresh;
  ASSERT_TRUE(fresh.Open(Zip("out-new0.zip"), CZipWriter::kCreate, false));
  fresh.SetMergeTarget(Zip());
  ASSERT_EQ(fresh.Add(Src("x.txt"), Record("x.txt")), 1);
  ASSERT_TRUE(fresh.Close());
  ASSERT_TRUE(fresh.Finish());
  const std::vector<std::pair<std::string, std::string>> merged = {{"x.txt", "new x"},
                                                                   {"y.txt", "y"}};
  EXPECT_EQ(Read(Zip()), merged);
  EXPECT_FALSE(stdfs::exists(Zip("out-new0.zip")));

  // A target that cannot be read is not replaced, and the "-new" archive stays.
  test::WriteBytes(Zip(), "damaged");
  CZipWriter again;
  ASSERT_TRUE(again.Open(Zip("out-new0.zip"), CZipWriter::kCreate, false));
  again.SetMergeTarget(Zip());
  ASSERT_EQ(again.Add(Src("x.txt"), Record("x.txt")), 1);
  ASSERT_TRUE(again.Close());
  EXPECT_FALSE(again.Finish());
  EXPECT_EQ(test::ReadBytes(Zip()), "damaged");
  EXPECT_EQ(Read(Zip("out-new0.zip")).size(), 1u);
  EXPECT_EQ(test::Names(out_.Root()), (std::vector<std::string>{"out-new0.zip", "out.zip"}));
}

TEST_F(ZipWriterTest, AnAddNeverWritesThroughALinkPutInTheArchivesPlace) {
  WriteArchive(Zip(), {{"old.txt", "old"}});
  WriteArchive(Zip("elsewhere.zip"), {{"theirs.txt", "theirs"}});
  const std::string elsewhere = test::ReadBytes(Zip("elsewhere.zip"));
  src_.File("new.txt", kT, "new");
  CZipWriter writer;
  ASSERT_TRUE(writer.Open(Zip(), CZipWriter::kAdd, false));
  ASSERT_EQ(writer.Add(Src("new.txt"), Record("new.txt")), 1);
  // While the run works, the archive is swapped for a link to another one.
  stdfs::remove(Zip());
  stdfs::create_symlink("elsewhere.zip", Zip());
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(test::ReadBytes(Zip("elsewhere.zip")), elsewhere);
  EXPECT_FALSE(stdfs::is_symlink(Zip()));
  const std::vector<std::pair<std::string, std::string>> expected = {{"old.txt", "old"},
                                                                     {"new.txt", "new"}};
  EXPECT_EQ(Read(Zip()), expected);
}

// A write that fails half-way (a full disk; here the file size limit) may leave an entry
// listed whose bytes are not all there: such an archive never takes the old one's place.
TEST_F(ZipWriterTest, AnAddCutShortByAFullDiskLeavesTheOldArchiveInPlace) {
  WriteArchive(Zip(), {{"old.txt", "old"}});
  const std::string before = test::ReadBytes(Zip());
  src_.File("big.bin", kT, Random(400000, 2));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{128 * 1024, 128 * 1024};  // the old archive fits, the new entry not
    ::setrlimit(RLIMIT_FSIZE, &limit);
    CZipWriter writer;
    const bool opened = writer.Open(Zip(), CZipWriter::kAdd, true);
    const int added = writer.Add(Src("big.bin"), Record("big.bin"));
    const bool closed = writer.Close();
    ::_exit(opened && added == 0 && !closed && writer.LastStatus() == ZipStatus::kCannotWrite
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(test::ReadBytes(Zip()), before);
  EXPECT_EQ(test::Names(out_.Root()), std::vector<std::string>{"out.zip"});
}

// An archive with a comment is copied entry by entry; an entry a user encrypted in it still
// opens with its password afterwards.
TEST_F(ZipWriterTest, AnEncryptedEntryCopiedAsStoredStillOpensWithItsPassword) {
  src_.File("secret.txt", kT, "the user's secret");
  ASSERT_EQ(test::RunTool({test::kZip, "-q", "-j", "-P", "pw", Zip(), Src("secret.txt")}).status,
            0);
  std::string bytes = test::ReadBytes(Zip());
  bytes[bytes.size() - 2] = 4;  // a comment: no byte copy
  bytes += "note";
  test::WriteBytes(Zip(), bytes);
  src_.File("new.txt", kT, "new");
  CZipWriter writer;
  ASSERT_TRUE(writer.Open(Zip(), CZipWriter::kAdd, true));
  ASSERT_EQ(writer.Add(Src("new.txt"), Record("new.txt")), 1);
  ASSERT_TRUE(writer.Close());
  const test::ToolResult tested = test::RunTool({test::kUnzip, "-t", "-P", "pw", Zip()});
  EXPECT_EQ(tested.status, 0) << tested.output;
  EXPECT_EQ(test::RunTool({test::kSevenZip, "t", "-ppw", Zip()}).status, 0);
}

TEST_F(ZipWriterTest, AFifoInTheArchivesPlaceIsNeitherWaitedOnNorKept) {
  ASSERT_EQ(::mkfifo(Zip().c_str(), 0600), 0);
  src_.File("new.txt", kT, "new");
  bool closed = false;
  EXPECT_TRUE(test::EndsWithoutWaitingOn(Zip(), [&] {
    CZipWriter writer;
    if (!writer.Open(Zip(), CZipWriter::kAdd, true)) return;
    if (writer.Add(Src("new.txt"), Record("new.txt")) != 1) return;
    closed = writer.Close();
  }));
  EXPECT_TRUE(closed);
  const std::vector<std::pair<std::string, std::string>> expected = {{"new.txt", "new"}};
  EXPECT_EQ(Read(Zip()), expected);
}

TEST_F(ZipWriterTest, AnEndRecordInTheCommentDoesNotMakeTheAddUnreadable) {
  // The archive's comment is an end record of its own, found last, that counts the real one
  // into the directory.
  std::string bytes = test::BuildZip({{.name = "old.txt", .data = "old"}});
  const std::string real_end = bytes.substr(bytes.size() - kEndSize);
  std::string fake = real_end.substr(0, 12);
  test::PutLe(fake, static_cast<std::uint32_t>(ZipLe(real_end, 12, 4) + kEndSize), 4);
  fake += real_end.substr(16, 4);
  test::PutLe(fake, 0, 2);
  bytes[bytes.size() - 2] = static_cast<char>(kEndSize);
  bytes += fake;
  test::WriteBytes(Zip(), bytes);
  ASSERT_EQ(test::RunTool({test::kUnzip, "-t", Zip()}).status, 0);

  src_.File("new.txt", kT, "new");
  CZipWriter writer;
  ASSERT_TRUE(writer.Open(Zip(), CZipWriter::kAdd, false));
  ASSERT_EQ(writer.Add(Src("new.txt"), Record("new.txt")), 1);
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(test::RunTool({test::kUnzip, "-t", Zip()}).status, 0);
  EXPECT_EQ(test::RunTool({test::kSevenZip, "t", Zip()}).status, 0);
  const std::vector<std::pair<std::string, std::string>> expected = {{"old.txt", "old"},
                                                                     {"new.txt", "new"}};
  EXPECT_EQ(Read(Zip()), expected);
}

// Two runs back up into one archive at once: the one that ends last finds the other's entries
// in place and keeps them, whether there was no archive yet, one the writers copy as bytes, or
// one they copy entry by entry (it has a comment).
TEST_F(ZipWriterTest, WritersOfOneArchiveAtOnceLoseNoEntry) {
  enum class Old { kNone, kBytes, kEntries };
  struct Case {
    const char* what;
    Old old;
  };
  for (const Case& c : {Case{"no archive yet", Old::kNone},
                        Case{"copied as bytes", Old::kBytes},
                        Case{"copied entry by entry", Old::kEntries}}) {
    SCOPED_TRACE(c.what);
    stdfs::remove(Zip());
    std::vector<std::pair<std::string, std::string>> expected = {{"a.txt", "a"},
                                                                 {"b.txt", "b"}};
    if (c.old != Old::kNone) {
      std::string bytes = test::BuildZip({{.name = "old.txt", .data = "old"}});
      if (c.old == Old::kEntries) {
        bytes[bytes.size() - 2] = 4;
        bytes += "note";
      }
      test::WriteBytes(Zip(), bytes);
      expected.emplace_back("old.txt", "old");
    }
    src_.File("a.txt", kT, "a").File("b.txt", kT, "b");
    CZipWriter first;
    ASSERT_TRUE(first.Open(Zip(), CZipWriter::kAdd, true));
    ASSERT_EQ(first.Add(Src("a.txt"), Record("a.txt")), 1);
    CZipWriter second;
    ASSERT_TRUE(second.Open(Zip(), CZipWriter::kAdd, true));
    ASSERT_EQ(second.Add(Src("b.txt"), Record("b.txt")), 1);
    ASSERT_TRUE(second.Close());
    ASSERT_TRUE(first.Close());

    std::vector<std::pair<std::string, std::string>> entries = Read(Zip());
    std::sort(entries.begin(), entries.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(test::RunTool({test::kUnzip, "-t", Zip()}).status, 0);
    EXPECT_EQ(test::Names(out_.Root()), std::vector<std::string>{"out.zip"});
  }
}

// Two runs rewrite one comparison archive at once: the one that finishes last keeps the
// entries the other put in, and its own version of a name both wrote wins.
TEST_F(ZipWriterTest, RewritersOfOneComparisonArchiveAtOnceLoseNoEntry) {
  test::WriteBytes(Zip(), test::BuildZip({{.name = "old.txt", .data = "old"},
                                          {.name = "both.txt", .data = "old both"}}));
  src_.File("a.txt", kT, "a").File("b.txt", kT, "b").File("both.txt", kT, "new both");
  CZipWriter first;
  PrepareTargetWriter(first, Zip(), 3);
  ASSERT_EQ(first.Add(Src("a.txt"), Record("a.txt")), 1);
  ASSERT_EQ(first.Add(Src("both.txt"), Record("both.txt")), 1);
  CZipWriter second;
  PrepareTargetWriter(second, Zip(), 3);
  ASSERT_EQ(second.Add(Src("b.txt"), Record("b.txt")), 1);
  ASSERT_TRUE(second.Close());
  ASSERT_TRUE(first.Close());

  std::vector<std::pair<std::string, std::string>> entries = Read(Zip());
  std::sort(entries.begin(), entries.end());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a.txt", "a"}, {"b.txt", "b"}, {"both.txt", "new both"}, {"old.txt", "old"}};
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(test::RunTool({test::kUnzip, "-t", Zip()}).status, 0);
}

// Another run reads the archive (its check, or the start of its own add): the add waits, and
// the archive is not touched until the reader lets go.
TEST_F(ZipWriterTest, AnAddWaitsWhileAnotherRunHoldsTheArchive) {
  WriteArchive(Zip(), {{"old.txt", "old"}});
  const std::string before = test::ReadBytes(Zip());
  src_.File("new.txt", kT, "new");
  CZipWriter writer;
  ASSERT_TRUE(writer.Open(Zip(), CZipWriter::kAdd, true));
  ASSERT_EQ(writer.Add(Src("new.txt"), Record("new.txt")), 1);
  ArchiveLock reader;
  ASSERT_EQ(reader.Lock(Zip(), ArchiveLock::Mode::kShared), 0);
  std::future<bool> closed = std::async(std::launch::async, [&] { return writer.Close(); });
  EXPECT_EQ(closed.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_EQ(test::ReadBytes(Zip()), before);
  reader.Unlock();
  EXPECT_TRUE(closed.get());
  const std::vector<std::pair<std::string, std::string>> expected = {{"old.txt", "old"},
                                                                     {"new.txt", "new"}};
  EXPECT_EQ(Read(Zip()), expected);
}

}  // namespace
}  // namespace kovalt
