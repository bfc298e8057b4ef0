/*
 * Tests of copying one record between two local folders. Each case builds a base tree and a
 * comparison tree through CopyFolders, sets the run parameters, and calls Copy or TransferFile
 * directly. It then checks the destination's bytes, times and modes, the front end's statuses,
 * questions and progress pairs, and the log text. Looping tests make a fresh CopyFolders on every
 * pass, so no files, answers or log text carry over between cases.
 */
#include "core/run/local_transfer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "copy_fixture.h"
#include "core/remote/convert_block.h"
#include "core/run/prepare_target_path.h"
#include "platform/text/japanese_codec.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using test::CopyFolders;
using test::Lstat;
using test::ReadFile;
// Reference time for every tree; tests give one side kT + 60 or kT - 60 so that it is plainly
// newer or older.
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

// Bytes that differ at every position, so that a shifted or torn copy shows.
std::string Pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // Folds the seed into the start state, so different seeds give different streams; the + 1 keeps
  // seed 0 from starting at 0.
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    // One linear congruential step; only the top byte is kept below because the low bits of such a
    // generator repeat with short periods.
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// Sets access and modification time alike with nanoseconds; AT_SYMLINK_NOFOLLOW stamps a link
// itself rather than its target. The ASSERT only returns from this helper, so callers go on after
// a failure.
void SetTimeNs(const stdfs::path& path, std::int64_t seconds, long nanoseconds) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Substring test used on log text, where other lines surround the one sought.
bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

struct NewFileCase {
  const char* name;
  std::size_t size;
  mode_t mode;
  int fsync;
};

class NewFileTest : public testing::TestWithParam<NewFileCase> {};

// Every size class (empty, small, with the progress display, several kernel copy calls)
// arrives with its bytes, its time to the nanosecond and its permission bits.
TEST_P(NewFileTest, ArrivesWithItsBytesTimeAndPermissions) {
  const NewFileCase c = GetParam();
  CopyFolders f;
  // The SmallFlushed case turns fsync on, so the flushing path also has to keep bytes, time and
  // mode.
  f.param.fsync = c.fsync;
  const std::string content = Pattern(c.size, 7);
  f.base.File("sub/data.bin", kT, content).Chmod("sub/data.bin", c.mode);
  // Set after File so that the source carries a sub-second part; the copy must keep all nine
  // digits, not just the seconds.
  SetTimeNs(f.base.Path("sub/data.bin"), kT, 123456789);

  ASSERT_EQ(f.Copy("/sub/data.bin"), kOutcomeCodeDone);

  const stdfs::path copy = f.comp.Path("sub/data.bin");
  EXPECT_EQ(ReadFile(copy), content);
  const struct stat st = Lstat(copy);
  EXPECT_EQ(st.st_mtim.tv_sec, kT);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  // The 07777 mask also takes in the setuid, setgid and sticky bits, so any extra bit on the copy
  // fails the check.
  EXPECT_EQ(st.st_mode & 07777, c.mode);
  EXPECT_EQ(f.last_destination.size, c.size);
  EXPECT_EQ(f.last_destination.time, kT);
  // A finished copy leaves no temporary names anywhere under the comparison root.
  EXPECT_TRUE(test::TempNamesBelow(f.comp.Root()).empty());

  std::vector<std::string> statuses;
  for (const auto& [text, colour] : f.front_end.statuses) statuses.push_back(text);
  std::vector<std::string> expected = {"/sub/data.bin"};
  // The copying status appears only above kProgressDisplaySize, so the 102401-byte case shows it
  // and the 5-byte case does not.
  if (c.size > kProgressDisplaySize) expected.push_back("コピー中.. data.bin");
  expected.push_back("Copy succeeded; data.bin");
  EXPECT_EQ(statuses, expected);
  if (c.size > kProgressDisplaySize) {
    ASSERT_FALSE(f.front_end.status_progress.empty());
    // The progress pairs open with (0, 100) and close with (1, 100) followed by (2, 0); end()[-2]
    // is the second-to-last pair.
    EXPECT_EQ(f.front_end.status_progress.front(), std::make_pair(0, 100LL));
    EXPECT_EQ(f.front_end.status_progress.back(), std::make_pair(2, 0LL));
    EXPECT_EQ(f.front_end.status_progress.end()[-2], std::make_pair(1, 100LL));
  } else {
    EXPECT_TRUE(f.front_end.status_progress.empty());
  }
}

// The last size, 40u << 20, is 40 MiB; the lambda turns each case's name field into the test's
// name suffix.
INSTANTIATE_TEST_SUITE_P(
    Sizes, NewFileTest,
    testing::Values(NewFileCase{"Empty", 0, 0640, 0}, NewFileCase{"SmallFlushed", 5, 0755, 1},
                    NewFileCase{"WithProgress", 102401, 0600, 0},
                    NewFileCase{"SeveralKernelCopies", 40u << 20, 0644, 0}),
    [](const testing::TestParamInfo<NewFileCase>& param) { return param.param.name; });

// Replacement has to go through a new file put in place of the old one; an in-place write would
// also change the hard-linked second name.
TEST(LocalTransferTest, AnUpdateReplacesTheOldFileAndNeverWritesIntoIt) {
  CopyFolders f;
  f.base.File("a.txt", kT + 60, "new content");
  f.comp.File("a.txt", kT, "old");
  // A second name of the old file shows whether its bytes were touched.
  ASSERT_EQ(::link(f.comp.Path("a.txt").c_str(), f.comp.Path("other-name").c_str()), 0);

  ASSERT_EQ(f.Copy("a.txt"), kOutcomeCodeDone);
  EXPECT_EQ(ReadFile(f.comp.Path("a.txt")), "new content");
  EXPECT_EQ(ReadFile(f.comp.Path("other-name")), "old");
  // Exactly the two names remain, so no temporary file is left beside them.
  EXPECT_EQ(test::Names(f.comp.Root()), (std::vector<std::string>{"a.txt", "other-name"}));
}

struct FolderCase {
  const char* what;
  const char* path;
  bool folder_record;
  bool subfolders;
  bool remove_root;
  int expected;
};

TEST(LocalTransferTest, FolderChainFollowsSubfolderOperation) {
  const FolderCase cases[] = {
      {"missing two deep, off", "/a/b/file.txt", false, false, false, kOutcomeCodeSkipped},
      {"missing two deep, on", "/a/b/file.txt", false, true, false, kOutcomeCodeDone},
      {"root deleted, on, top file", "file.txt", false, true, true, kOutcomeCodeDone},
      {"root deleted, on, deep file", "/a/b/file.txt", false, true, true, kOutcomeCodeDone},
      {"root deleted, off, deep file", "/a/b/file.txt", false, false, true, kOutcomeCodeSkipped},
      {"root deleted, off, top file", "file.txt", false, false, true, kOutcomeCodeFailed},
      {"folder record, on", "/a/b", true, true, false, kOutcomeCodeDone},
      {"folder record below a missing one, off", "/a/b", true, false, false,
       kOutcomeCodeSkipped},
      {"folder record, off", "a", true, false, false, kOutcomeCodeFailed},
      {"folder record, root deleted, on", "a", true, true, true, kOutcomeCodeDone},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    CopyFolders f;
    // The record's path as the trees take it, used both to build the source and to probe the
    // destination.
    const std::string inner = CopyFolders::Inner(c.path);
    if (c.folder_record) {
      f.base.Dir(inner);
    } else {
      f.base.File(inner, kT, "x");
    }
    // Clearing kOptSubfolders forbids the copy to create missing folders on the destination side.
    if (!c.subfolders) f.param.option_flags &= ~kOptSubfolders;
    // Removing the whole comparison root tests whether the copy recreates the root itself, not
    // just folders below it.
    if (c.remove_root) stdfs::remove_all(f.comp.Root());

    EXPECT_EQ(f.Copy(c.path), c.expected);
    const bool done = c.expected == kOutcomeCodeDone;
    // The target exists exactly when the outcome is done; a skip or failure leaves no file or
    // folder at that path.
    EXPECT_EQ(stdfs::exists(f.comp.Path(inner)), done);
    if (c.folder_record && done) {
      EXPECT_TRUE(stdfs::is_directory(f.comp.Path(inner)));
    }
    if (!done) {
      // A refused record leaves no partial chain: even the first level, a, is absent.
      EXPECT_FALSE(stdfs::exists(f.comp.Path("a")));
    }
    // A deleted root comes back only with subfolders on; for example, "root deleted, off, top
    // file" fails and the root stays gone.
    EXPECT_EQ(stdfs::exists(f.comp.Root()), !c.remove_root || c.subfolders);
  }
}

TEST(LocalTransferTest, AComparisonFolderThatCannotBeMadeIsLogged) {
  CopyFolders f;
  f.base.File("top.txt", kT, "x").File("a/deep.txt", kT, "y");
  const std::string unreachable = f.comp.Path("no/such").string();
  f.param.folders[1].address = unreachable + "/*.*";

  // A file at the top logs its message into the run's log text.
  EXPECT_EQ(f.Copy("top.txt"), kOutcomeCodeFailed);
  EXPECT_TRUE(Contains(f.param.log_text,
                       "Base FolderPath maybe no exist. Please Check BaseFolder=" + unreachable +
                           ".\r\n"));
  // A file one folder down writes its message to ftp.log in the log folder instead.
  EXPECT_EQ(f.Copy("/a/deep.txt"), kOutcomeCodeFailed);
  EXPECT_TRUE(Contains(ReadFile(f.logs.Path("ftp.log")),
                       "Please ReCheck BaseFolder exist Error: " + unreachable));
  // Neither failure creates any part of the unreachable path.
  EXPECT_FALSE(stdfs::exists(f.comp.Path("no")));
}

struct ReadOnlyCase {
  const char* what;
  int attribute_operation;
  int attribute_handling;
  bool confirm;
  Answer answer;
  int expected;
  bool asked;
};

// Root may replace any file, so these hold only because the copy tests the bit itself.
TEST(LocalTransferTest, ReadOnlyDestinationFollowsTheAttributeRules) {
  const ReadOnlyCase cases[] = {
      {"no attribute operation", 0, 0, true, Answer::kOk, kOutcomeCodeFailed, false},
      {"leave (2)", 1, 2, true, Answer::kOk, kOutcomeCodeCancelled, false},
      {"ask (1), Cancel", 1, 1, true, Answer::kCancel, kOutcomeCodeCancelled, true},
      {"ask (1), OK", 1, 1, true, Answer::kOk, kOutcomeCodeDone, true},
      {"ask (1), confirm off", 1, 1, false, Answer::kCancel, kOutcomeCodeDone, false},
      {"overwrite (0)", 1, 0, true, Answer::kCancel, kOutcomeCodeDone, false},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.what);
    CopyFolders f;
    f.base.File("ro.txt", kT + 60, "new");
    f.comp.File("ro.txt", kT, "old").Chmod("ro.txt", 0444);
    // The field is a uint8_t, so the case's int is narrowed here; the values used are 0 and 1.
    f.param.attribute_operation = static_cast<std::uint8_t>(c.attribute_operation);
    f.param.attribute_handling = c.attribute_handling;
    f.param.confirm = c.confirm;
    // An answer is queued in every case; the cases that never ask leave it unused.
    f.front_end.answers.push_back(c.answer);

    EXPECT_EQ(f.Copy("ro.txt"), c.expected);
    const bool done = c.expected == kOutcomeCodeDone;
    EXPECT_EQ(ReadFile(f.comp.Path("ro.txt")), done ? "new" : "old");
    // A destination left alone keeps its bit; one replaced under attribute operation is
    // writable (the source's bits, 0644).
    EXPECT_EQ(Lstat(f.comp.Path("ro.txt")).st_mode & 0777, done ? 0644u : 0444u);
    if (c.asked) {
      ASSERT_EQ(f.front_end.questions.size(), 1u);
      EXPECT_EQ(f.front_end.questions[0].text,
                "処理対象(" + f.comp.Path("ro.txt").string() +
                    ")のファイルは読み取り専用属性を持っています。"
                    "属性をなくして処理を続行できるようにしますか？");
      EXPECT_EQ(f.front_end.questions[0].buttons, QuestionButtons::kOkCancel);
    } else {
      EXPECT_TRUE(f.front_end.questions.empty());
    }
    // With no attribute operation the refusal reaches the log as a read-only file message.
    if (c.attribute_operation == 0) {
      EXPECT_TRUE(Contains(f.param.log_text, "read-only file"));
    }
    // Every outcome, including a cancel after a question, leaves no temporary names.
    EXPECT_TRUE(test::TempNamesBelow(f.comp.Root()).empty());
  }
}

TEST(LocalTransferTest, AReadOnlySourceStaysReadOnlyOnlyWithoutAttributeOperation) {
  for (const int operation : {0, 1}) {
    CopyFolders f;
    f.base.File("ro.txt", kT, "x").Chmod("ro.txt", 0444);
    f.param.attribute_operation = static_cast<std::uint8_t>(operation);
    ASSERT_EQ(f.Copy("ro.txt"), kOutcomeCodeDone);
    // With operation 0 the copy keeps the source's 0444; with 1 it gets 0644.
    EXPECT_EQ(Lstat(f.comp.Path("ro.txt")).st_mode & 0777, operation ? 0644u : 0444u);
  }
}

TEST(LocalTransferTest, LinksAreCopiedAsLinksAndNeverFollowed) {
  CopyFolders f;
  test::TreeBuilder outside;
  outside.File("victim.txt", kT, "victim");
  // A dangling link with a space in its target and its own time, kT - 5, checks that the copy
  // keeps the link's text and time.
  f.base.Link("dangling", "../nowhere/at all", kT - 5)
      .File("plain.txt", kT, "plain")
      .Link("was-file", "plain.txt")
      .File("sub/x.txt", kT, "x");
  // Each destination name is a trap: plain.txt links out to the victim, was-file is a regular
  // file, and sub links to the outside tree.
  f.comp.Link("plain.txt", outside.Path("victim.txt").string())
      .File("was-file", kT, "old")
      .Link("sub", outside.Root().string());

  ASSERT_EQ(f.Copy("dangling"), kOutcomeCodeDone);
  EXPECT_EQ(stdfs::read_symlink(f.comp.Path("dangling")), "../nowhere/at all");
  EXPECT_EQ(Lstat(f.comp.Path("dangling")).st_mtim.tv_sec, kT - 5);
  // A link's recorded size is the length of its target text, 17 bytes here.
  EXPECT_EQ(f.last_destination.size, std::string("../nowhere/at all").size());

  // A link at the destination is replaced, not written through.
  ASSERT_EQ(f.Copy("plain.txt"), kOutcomeCodeDone);
  EXPECT_FALSE(stdfs::is_symlink(f.comp.Path("plain.txt")));
  EXPECT_EQ(ReadFile(f.comp.Path("plain.txt")), "plain");
  EXPECT_EQ(ReadFile(outside.Path("victim.txt")), "victim");

  ASSERT_EQ(f.Copy("was-file"), kOutcomeCodeDone);
  EXPECT_EQ(stdfs::read_symlink(f.comp.Path("was-file")), "plain.txt");

  // A link in place of a destination folder never leads the copy outside the tree.
  EXPECT_EQ(f.Copy("/sub/x.txt"), kOutcomeCodeFailed);
  EXPECT_EQ(test::Names(outside.Root()), std::vector<std::string>{"victim.txt"});
  EXPECT_TRUE(test::TempNamesBelow(f.comp.Root()).empty());
}

TEST(LocalTransferTest, ASourceGoneSinceTheScanFailsAndCreatesNothing) {
  CopyFolders f;
  f.base.File("new/deep/gone.txt", kT, "x");
  // The record is taken while the file exists; removing new afterwards makes the transfer meet a
  // source gone since the scan.
  const CGather source = CopyFolders::Listed(f.base, "/new/deep/gone.txt");
  stdfs::remove_all(f.base.Path("new"));
  CGather destination = source;
  // present = 0 and size = 0 describe a destination with nothing there yet.
  destination.present = 0;
  destination.size = 0;

  EXPECT_EQ(f.transfer.TransferFile(f.param.folders[0].address, f.param.folders[1].address,
                                    source, destination, 0, f.param),
            kOutcomeCodeFailed);
  // Nothing is created, not even the new/deep folders above the missing source.
  EXPECT_TRUE(test::Names(f.comp.Root()).empty());
  EXPECT_TRUE(
      Contains(f.param.log_text, "Copy Error: " + f.base.Path("new/deep/gone.txt").string()));
}

// The copy takes what it reads up to the end of the file, whatever happened to the size since
// the scan: never a mix of a stale length and new bytes.
TEST(LocalTransferTest, ASourceChangingDuringTheCopyGivesWhatWasRead) {
  const std::size_t size = 300000;
  for (const bool grow : {true, false}) {
    SCOPED_TRACE(grow ? "grows" : "shrinks");
    CopyFolders f;
    f.base.File("log.txt", kT, Pattern(size, 3));
    f.comp.File("log.txt", kT - 60, "old");
    const stdfs::path source = f.base.Path("log.txt");
    // The hook fires on the copying status, which appears only above kProgressDisplaySize; 300000
    // bytes is enough for it to show.
    f.front_end.on_status = [&](std::string_view text) {
      if (!text.starts_with("コピー中")) return;
      if (grow) {
        std::ofstream(source, std::ios::app) << "appended while copying";
      } else {
        // Shrinking to 1000 bytes cuts the file below what the scan recorded.
        stdfs::resize_file(source, 1000);
      }
    };
    ASSERT_EQ(f.Copy("log.txt"), kOutcomeCodeDone);
    // The copy must match the source as it stands after the change, and its recorded size must
    // agree.
    EXPECT_EQ(ReadFile(f.comp.Path("log.txt")), ReadFile(source));
    EXPECT_EQ(f.last_destination.size, stdfs::file_size(source));
  }
}

TEST(LocalTransferTest, AStopDuringTheCopyKeepsTheOldFile) {
  CopyFolders f;
  f.base.File("big.bin", kT, Pattern(1 << 20, 5));
  f.comp.File("big.bin", kT - 60, "old");
  f.front_end.on_status = [&](std::string_view text) {
    // Setting stop from the first copying status halts the copy after it has started writing.
    if (text.starts_with("コピー中")) f.stop = 1;
  };
  // A cancelled copy keeps the old bytes and time and still ends its progress with (2, 0).
  EXPECT_EQ(f.Copy("big.bin"), kOutcomeCodeCancelled);
  EXPECT_EQ(ReadFile(f.comp.Path("big.bin")), "old");
  EXPECT_EQ(Lstat(f.comp.Path("big.bin")).st_mtim.tv_sec, kT - 60);
  EXPECT_TRUE(test::TempNamesBelow(f.comp.Root()).empty());
  EXPECT_EQ(f.front_end.status_progress.back(), std::make_pair(2, 0LL));
}

// A converted copy goes through blocks of its own; characters and CR LF pairs that straddle
// them arrive whole. A share destination takes the upload direction, a local one download.
TEST(LocalTransferTest, TheEncodeConversionAppliesInTheDirectionOfTheDestination) {
  std::string local;
  // One CP932 line mixing kanji, kana, half-width kana and ASCII, ending in CR LF.
  const std::string line = text::Utf8ToCp932("漢字かなｶﾅ,text\r\n").value();
  while (local.size() < (std::size_t{5} << 19)) local += line;  // 2.5 MiB, lines of odd length
  ConvertCarry carry;
  std::string server;
  // Converts the whole text once with the upload direction to get the server-side form that both
  // passes compare against.
  ConvertBlock(kConvertUpload, kConvertSjisEucCrLf, local, true, carry, server);

  for (const std::uint16_t kind : {kKindLocal, kKindShare}) {
    CopyFolders f;
    f.param.back_ends.local.encode_conversion = kConvertSjisEucCrLf;
    // For a share destination the base holds the local form and must arrive converted; for a local
    // one it is the reverse.
    const std::string& from = kind == kKindShare ? local : server;
    const std::string& to = kind == kKindShare ? server : local;
    f.base.File("text.txt", kT, from);
    ASSERT_EQ(f.Copy("text.txt", kind), kOutcomeCodeDone);
    // EXPECT_TRUE keeps a failure from printing both multi-megabyte strings.
    EXPECT_TRUE(ReadFile(f.comp.Path("text.txt")) == to) << "kind " << kind;
    EXPECT_EQ(f.last_destination.size, to.size());
  }
}

TEST(LocalTransferTest, FtpAndArchiveSidesAreRefusedWithALogLine) {
  CopyFolders f;
  f.base.File("a.txt", kT, "x");
  const CGather source = CopyFolders::Listed(f.base, "a.txt");
  // Every kind here is refused before any file is touched.
  for (const std::uint16_t kind : {kKindFtp, kKindZip, kKindCab, kKindLzh}) {
    CGather destination = source;
    destination.present = 0;
    destination.kind = kind;
    EXPECT_EQ(f.transfer.TransferFile(f.param.folders[0].address, f.param.folders[1].address,
                                      source, destination, 0, f.param),
              kOutcomeCodeFailed);
  }
  // The log line is kNoTransportLine followed by the destination path and CR LF.
  EXPECT_TRUE(Contains(f.param.log_text, std::string(kNoTransportLine) +
                                             f.comp.Path("a.txt").string() + "\r\n"));
  EXPECT_TRUE(test::Names(f.comp.Root()).empty());
}

TEST(LocalTransferTest, HostileRelativePathsWriteNothing) {
  CopyFolders f;
  // The folders sit one level down, so that a path climbing out of them finds a source.
  f.base.File("in/sub/x.txt", kT, "x").File("escape.txt", kT, "e");
  f.comp.Dir("in");
  // Both addresses point at the in folders, so escape.txt lies just outside the base.
  f.param.folders[0].address = f.base.Path("in").string() + "/*.*";
  f.param.folders[1].address = f.comp.Path("in").string() + "/*.*";
  // Each path is refused, including the two, with a double slash or a dot segment, that would
  // resolve back inside the folder.
  for (const char* path : {"/sub/../../escape.txt", "..", "/sub//x.txt", "/sub/./x.txt"}) {
    SCOPED_TRACE(path);
    CGather source = CopyFolders::Listed(f.base, "/in/sub/x.txt");
    source.relative_path = path;
    CGather destination = source;
    destination.present = 0;
    EXPECT_EQ(f.transfer.TransferFile(f.param.folders[0].address, f.param.folders[1].address,
                                      source, destination, 0, f.param),
              kOutcomeCodeFailed);
  }
  // Only the in folder exists, and it stays empty.
  EXPECT_EQ(test::Names(f.comp.Root()), std::vector<std::string>{"in"});
  EXPECT_TRUE(test::Names(f.comp.Path("in")).empty());
}

}  // namespace
}  // namespace kovalt
