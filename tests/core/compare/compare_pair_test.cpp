/*
 * Drives ComparePair through local, archive, connected-target and FTP pairs and checks its
 * returned verdict, the row's texts and action code, the log lines, and the status and progress
 * calls it makes. Each case builds a fresh CompareFolders, so files, parameters, log text and
 * recorded front-end calls start empty. Records come from files written with set times, or are
 * built directly when nothing needs reading. Executing runs put in a scripted transfer and a
 * recording backup to show which pairs are copied, with what overwrite flag, and whether backup
 * runs before copy. The last test pins the exemption-limit, progress-unit and path-join helpers.
 */
#include "core/compare/compare_pair.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "compare_fixture.h"
#include "core/compare/compare_rules.h"
#include "core/param/file_transfer.h"
#include "core/scan/scan_address.h"
#include "support/fake_target.h"

namespace kovalt {
namespace {

using test::CompareFolders;
// Cases offset times from this by 60 seconds, so one side is a whole minute older or newer.
constexpr std::int64_t kTen = CompareFolders::kTen;

// One row of the local method table: the method number, both sides' contents and times, and the
// verdict, texts and action code ComparePair must give.
struct PairCase {
  const char* name;
  int method;
  std::string base_content;
  std::int64_t base_time;
  std::string comp_content;
  std::int64_t comp_time;
  int verdict;
  const char* result;
  const char* action;
  std::uint32_t code;
};

// Method 0 decides by time alone, 1 adds a size step, 2 hashes only when times are equal, and 3
// hashes whatever the times. In this table verdict 1 always pairs with code 1, 0 with 2, and -1
// with 8.
TEST(ComparePairTest, LocalPairsFollowTheMethodTable) {
  // Both contents are 100 bytes, so size steps see equal sizes and only a hash can tell them
  // apart.
  const std::string a(100, 'a');
  const std::string b(100, 'b');
  // For example, "time only, same time, other content" gives verdict 0 although the sizes are 100
  // and 101, because method 0 never looks past the times; under method 3 an equal hash gives
  // verdict 0 even with the base 60 seconds newer.
  const std::vector<PairCase> cases = {
      {"time only, base newer", 0, a, kTen, b, kTen - 60, 1, "更新対象です。",
       "上書きコピーします。", 1},
      {"time only, comparison newer", 0, a, kTen, a, kTen + 1, -1,
       "先方の方が新しいファイルです。", "何もしません。", 8},
      {"time only, same time, other content", 0, a, kTen, a + "x", kTen, 0,
       "同じタイムスタンプでした。", "何もしません。", 2},
      {"size, sizes differ", 1, a, kTen, a + "x", kTen, 1, "更新対象です。SIZEが異なりました。",
       "上書きコピーします。", 1},
      {"size, equal sizes decide nothing", 1, a, kTen, b, kTen, 0,
       "同じタイムスタンプでした。SIZEが一致しました。", "何もしません。", 2},
      {"size, comparison newer", 1, a, kTen - 60, b, kTen, -1,
       "先方の方が新しいファイルです。SIZEが一致しました。", "何もしません。", 8},
      {"hash when equal, contents differ", 2, a, kTen, b, kTen, 1,
       "更新対象です。SIZEが一致しました。SHA256CSが異なりました。", "上書きコピーします。", 1},
      {"hash when equal, contents equal", 2, a, kTen, a, kTen, 0, "SHA256CSが一致しました。",
       "何もしません。", 2},
      {"hash when equal, times decide first", 2, a, kTen, b, kTen - 60, 1,
       "更新対象です。SIZEが一致しました。", "上書きコピーします。", 1},
      {"hash always, equal contents outweigh times", 3, a, kTen, a, kTen - 60, 0,
       "SHA256CSが一致しました。", "何もしません。", 2},
      {"hash always, different contents outweigh times", 3, a, kTen - 60, b, kTen, 1,
       "更新対象です。SIZEが一致しました。SHA256CSが異なりました。", "上書きコピーします。", 1},
      {"hash always, sizes differ", 3, a, kTen, a + "x", kTen, 1,
       "更新対象です。SIZEが異なりました。SHA256CSが異なりました。", "上書きコピーします。", 1},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture per case, so a file written by one case cannot be listed by the next.
    CompareFolders f;
    f.param.compare.method = c.method;
    // With the exception off, no size limit exempts the 100-byte files from hashing.
    f.param.compare.exception = 0;
    const CGather base = f.Write(0, "/sub/a.txt", c.base_content, c.base_time);
    // Kept non-const because ComparePair takes the comparison record by reference and may set
    // fields on it, as folder_index shows below.
    CGather comp = f.Write(1, "/sub/a.txt", c.comp_content, c.comp_time);
    CResultRow row;
    // The first argument is the comparison folder index, here folder 1.
    EXPECT_EQ(ComparePair(1, base, comp, row, f.param), c.verdict);
    EXPECT_EQ(row.result_text, c.result);
    EXPECT_EQ(row.action_text, c.action);
    EXPECT_EQ(row.action_code, c.code);
  }
}

// Checks the fields ComparePair copies into the row from both records, whatever the verdict.
TEST(ComparePairTest, RowCarriesBothSidesAndTheFolderLetter) {
  CompareFolders f;
  const CGather base = f.Write(0, "/sub/a.txt", "12345", kTen);
  CGather comp = f.Write(2, "/sub/a.txt", "12", kTen - 60);
  CResultRow row;
  // A stale index shows that ComparePair resets array_index to 0 rather than keeping the caller's
  // value.
  row.array_index = 9;
  row.result_text = "stale";
  ComparePair(2, base, comp, row, f.param);
  EXPECT_EQ(row.list_position, -1);
  EXPECT_EQ(row.array_index, 0);
  // Folder index 2 maps to letter 'B'; index 1 maps to 'A', as the missing-entry texts below show.
  EXPECT_EQ(row.folder_letter, 'B');
  EXPECT_EQ(row.relative_path, "/sub/a.txt");
  EXPECT_EQ(row.base_time, kTen);
  EXPECT_EQ(row.base_stamp, FormatRowStamp(kTen));
  EXPECT_EQ(row.comp_stamp, FormatRowStamp(kTen - 60));
  // The sizes are the lengths of the written contents, 5 and 2 bytes.
  EXPECT_EQ(row.base_size, 5u);
  EXPECT_EQ(row.comp_size, 2u);
  EXPECT_EQ(row.base_kind, kKindLocal);
  EXPECT_EQ(row.comp_kind, kKindLocal);
  EXPECT_EQ(comp.folder_index, 2);
}

// Records only: the archive and share kinds decide by time, nothing is read.
TEST(ComparePairTest, ArchiveEntriesForgiveOneSecondAhead) {
  struct Case {
    std::uint16_t comp_kind;
    std::int64_t base_minus_comp;
    std::uint32_t code;
    const char* result;
  };
  // For zip, lzh and cab kinds a base 1 second ahead gives code 2 instead of 1, while 2 seconds
  // ahead is an update. Local and share kinds forgive nothing, and a comparison 1 second ahead
  // gives code 8 as usual.
  const Case cases[] = {
      {kKindZip, 1, 2, "比較先が古くなっています。"},
      {kKindZip, -1, 8, "先方の方が新しいファイルです。"},
      {kKindLzh, 1, 2, "比較先が古くなっています。"},
      {kKindCab, 1, 2, "比較先が古くなっています。"},
      {kKindZip, 2, 1, "更新対象です。"},
      {kKindLocal, 1, 1, "更新対象です。"},
      {kKindShare, 1, 1, "更新対象です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.comp_kind << " " << c.base_minus_comp);
    CompareFolders f;
    // No file is written for these paths; the time step alone decides the row.
    const CGather base{"/a.txt", kTen + c.base_minus_comp, 10, kKindLocal, 1, 0, 0};
    CGather comp{"/a.txt", kTen, 10, c.comp_kind, 1, 0, 0};
    CResultRow row;
    ComparePair(1, base, comp, row, f.param);
    EXPECT_EQ(row.action_code, c.code);
    EXPECT_EQ(row.result_text, c.result);
  }
}

// Connected targets say how precise their times are; the coarser side forgives up to a step
// of base time ahead, whatever the kinds of the records.
TEST(ComparePairTest, TheCoarserTargetForgivesLessThanItsStepAhead) {
  struct Case {
    const char* name;
    const char* base_address;
    const char* comp_address;
    std::int64_t base_minus_comp;
    std::uint32_t code;
  };
  // The precision query gives a target's time step in seconds. With step 2, a base 1 second ahead
  // gives code 2 and 2 seconds ahead gives code 1. With step 60, 59 seconds ahead is still
  // forgiven. With exact times on both sides, 1 second ahead is an update.
  const Case cases[] = {
      {"FAT comparison, odd second dropped", "fake://b", "fake://c?precision=2", 1, 2},
      {"FAT comparison, comparison ahead", "fake://b", "fake://c?precision=2", -1, 8},
      {"FAT comparison, a whole step", "fake://b", "fake://c?precision=2", 2, 1},
      {"FAT base", "fake://b?precision=2", "fake://c", 1, 2},
      {"exact on both sides", "fake://b", "fake://c", 1, 1},
      {"minute listings", "fake://b", "fake://c?precision=60", 59, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompareFolders f;
    // Entry 0 serves the base folder and entry 1 the comparison folder passed as index 1 below.
    f.param.targets.resize(2);
    for (int i = 0; i < 2; ++i) {
      std::shared_ptr<FolderTarget> target = test::FakeTarget::Open(
          i == 0 ? c.base_address : c.comp_address, std::make_shared<test::FakeStore>());
      // Each entry holds the opened fake target together with the traits it reports, which carry
      // the precision from its address.
      f.param.targets[static_cast<std::size_t>(i)] = {target, target->Traits(), true};
    }
    const CGather base{"/a.txt", kTen + c.base_minus_comp, 10, kKindLocal, 1, 0, 0};
    // Both records are local, so any forgiveness here comes from the targets and not from the
    // record kinds.
    CGather comp{"/a.txt", kTen, 10, kKindLocal, 1, 0, 0};
    CResultRow row;
    ComparePair(1, base, comp, row, f.param);
    EXPECT_EQ(row.action_code, c.code);
  }
}

// An FTP comparison record switches ComparePair to the FTP method, exception and limit fields; the
// local group is set to method 3 to show it is ignored.
TEST(ComparePairTest, FtpPairsFollowTheFtpGroup) {
  struct Case {
    const char* name;
    int ftp_method;
    std::uint8_t exception;
    int limit_index;
    std::uint64_t base_size, comp_size;
    std::int64_t comp_time;
    int verdict;
    const char* result;
    std::uint32_t code;
  };
  // FTP method 1 decides by size and ignores times, method 2 does the same, 0 is time only, and
  // unknown 4 falls back to time with no size step. Method 3 needs an FTP client, and none is set,
  // so it gives -3 with code 0. Limit index 6 exempts sizes from 1,048,577 bytes, so those skip
  // the hash and never reach the client.
  const Case cases[] = {
      {"sizes equal, times ignored", 1, 0, 2, 10, 10, kTen - 60, 0,
       "比較先が古くなっています。SIZEが一致しました。", 2},
      {"sizes differ, times ignored", 1, 0, 2, 10, 11, kTen + 60, 1,
       "更新対象です。SIZEが異なりました。", 1},
      {"method 2 is sizes only", 2, 0, 2, 10, 10, kTen + 60, 0,
       "比較先が新しくなっています。SIZEが一致しました。", 2},
      {"time only, local method not used", 0, 0, 2, 10, 11, kTen - 60, 1, "更新対象です。", 1},
      {"unknown method: time, no size step", 4, 0, 2, 10, 11, kTen, 0,
       "同じタイムスタンプでした。", 2},
      {"hash needs an FTP client", 3, 0, 2, 10, 10, kTen, -3, "FTP ERROR", 0},
      {"1M exempts 1,048,577 bytes", 3, 1, 6, 1'048'577, 1'048'577, kTen, 0,
       "同じタイムスタンプでした。SIZEが一致しました。", 2},
      {"1M hashes 1,048,576 bytes", 3, 1, 6, 1'048'576, 1'048'576, kTen, -3, "FTP ERROR", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompareFolders f;
    f.param.compare.method = 3;  // the local group must not matter
    f.param.compare.ftp_method = c.ftp_method;
    f.param.compare.ftp_exception = c.exception;
    f.param.compare.ftp_limit_index = c.limit_index;
    // The paths differ only in case; the row takes the comparison record's spelling.
    const CGather base{"/Sub/A.txt", kTen, c.base_size, kKindLocal, 1, 0, 0};
    CGather comp{"/sub/a.txt", c.comp_time, c.comp_size, kKindFtp, 1, 0, 0};
    CResultRow row;
    EXPECT_EQ(ComparePair(1, base, comp, row, f.param), c.verdict);
    EXPECT_EQ(row.result_text, c.result);
    EXPECT_EQ(row.action_code, c.code);
    EXPECT_EQ(row.relative_path, "/sub/a.txt");  // the server's spelling
  }
}

// Local limit index 2 makes 51,201 bytes the smallest exempt size. The larger of the two sizes is
// tested, and exempt pairs fall back to the time and size steps.
TEST(ComparePairTest, SizeExceptionBoundary) {
  struct Case {
    const char* name;
    std::uint8_t exception;
    int limit_index;
    std::size_t base_size, comp_size;
    const char* result;
  };
  // For example, 51,200 against 51,201 takes 51,201, which is exempt, so the size step reports a
  // difference. Local index 6 is outside the table and gives limit 0, so everything is hashed.
  const Case cases[] = {
      {"51,200 bytes are hashed", 1, 2, 51'200, 51'200,
       "更新対象です。SIZEが一致しました。SHA256CSが異なりました。"},
      {"51,201 bytes are not", 1, 2, 51'201, 51'201,
       "比較先が古くなっています。SIZEが一致しました。"},
      {"the larger size counts", 1, 2, 51'200, 51'201, "更新対象です。SIZEが異なりました。"},
      {"exception off", 0, 2, 51'201, 51'201,
       "更新対象です。SIZEが一致しました。SHA256CSが異なりました。"},
      {"index outside the table", 1, 6, 51'201, 51'201,
       "更新対象です。SIZEが一致しました。SHA256CSが異なりました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompareFolders f;
    f.param.compare.method = 3;
    f.param.compare.exception = c.exception;
    f.param.compare.limit_index = c.limit_index;
    // Contents always differ and the base is 60 seconds newer, so a hashed pair reports a content
    // difference while an exempt one reports the older comparison.
    const CGather base = f.Write(0, "b.bin", std::string(c.base_size, 'b'), kTen);
    CGather comp = f.Write(1, "b.bin", std::string(c.comp_size, 'c'), kTen - 60);
    CResultRow row;
    ComparePair(1, base, comp, row, f.param);
    EXPECT_EQ(row.result_text, c.result);
  }
}

// Three pairs whose hashing cannot open a side: a base file removed after listing, a comparison
// path replaced by a FIFO, and a cabinet-kind record with no file behind it. Each gives verdict
// -2, an error text, no action, and a logged open error.
TEST(ComparePairTest, UnhashableSidesGiveErrorRows) {
  CompareFolders f;
  f.param.compare.method = 3;
  f.param.compare.exception = 0;
  // A '1' in the fourth character turns on log lines for compared pairs, so the error line can be
  // checked.
  f.param.log_settings = "30010";
  const CGather listed = f.Write(0, "gone.txt", "x", kTen);
  // The record still says present with size 1, so only the open of the base fails.
  std::filesystem::remove(f.PathOf(0, "gone.txt"));
  CGather comp_of_gone = f.Write(1, "gone.txt", "x", kTen);
  const CGather base_of_fifo = f.Write(0, "fifo", "x", kTen);
  ASSERT_EQ(::mkfifo(f.PathOf(1, "fifo").c_str(), 0644), 0);
  CGather fifo = base_of_fifo;  // listed as a file before it was replaced
  const CGather in_cab{"/c.txt", kTen, 5, kKindLocal, 1, 0, 0};
  CGather cab_entry{"/c.txt", kTen, 5, kKindCab, 1, 0, 0};

  struct Case {
    const char* name;
    const CGather* base;
    CGather* comp;
  };
  const Case cases[] = {{"base file vanished", &listed, &comp_of_gone},
                        {"comparison side is a FIFO", &base_of_fifo, &fifo},
                        {"cabinet entry", &in_cab, &cab_entry}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so ends_with checks the line this pair wrote.
    f.param.log_text.clear();
    CResultRow row;
    EXPECT_EQ(ComparePair(1, *c.base, *c.comp, row, f.param), -2);
    EXPECT_EQ(row.result_text, "SHA256ハッシュ ERROR");
    EXPECT_EQ(row.action_text, "");
    EXPECT_EQ(row.action_code, 0u);
    EXPECT_TRUE(f.param.log_text.ends_with("はSHA256ハッシュでエラー(OPEN)が発生しました。\r\n"))
        << f.param.log_text;
    ComparisonResults results;
    // CompareTimes sees the same failure and reports it as size_result -2 with hash_result -1.
    CompareTimes(*c.base, *c.comp, f.param.folders[0].address, f.param.folders[1].address,
                 f.param, results);
    EXPECT_EQ(results.size_result, -2);
    EXPECT_EQ(results.hash_result, -1);
  }
}

// Equal 3 MiB contents under method 3 give verdict 0 even though the base is newer. Progress
// counts units of 1,000 because 3,145,728 bytes falls between 650,001 and 10,000,000: the total is
// 3145, followed by 1048, 2097 and 3145 after each 1 MiB block.
TEST(ComparePairTest, HashStepReportsStatusAndScaledProgress) {
  CompareFolders f;
  f.param.compare.method = 3;
  f.param.compare.exception = 0;
  constexpr std::uint64_t kSize = 3 * 1024 * 1024;  // sparse, counted in units of 1,000
  // Sparse so the 3 MiB costs almost no disk while still being read in full.
  const CGather base = f.WriteSparse(0, "/sub/big.bin", kSize, 'z', kTen);
  CGather comp = f.WriteSparse(1, "/sub/big.bin", kSize, 'z', kTen - 60);
  CResultRow row;
  EXPECT_EQ(ComparePair(1, base, comp, row, f.param), 0);
  EXPECT_EQ(f.front_end.statuses, (std::vector<std::pair<std::string, int>>{
                                      {"SHA check../sub/big.bin", 0}, {"check end.", 0}}));
  EXPECT_EQ(f.front_end.status_progress, (std::vector<std::pair<int, long long>>{
                                             {0, 3145}, {1, 1048}, {1, 2097}, {1, 3145}}));
}

TEST(ComparePairTest, StopFlagEndsTheHashWithAnErrorRow) {
  CompareFolders f;
  f.param.compare.method = 3;
  f.param.compare.exception = 0;
  // The flag is raised as soon as the hash status appears, yet one block is still reported, so the
  // flag is seen only after a block has been read.
  f.front_end.on_status = [&f](std::string_view text) {
    if (text.starts_with("SHA check..")) f.stop = 1;
  };
  const CGather base = f.WriteSparse(0, "big.bin", 3 * 1024 * 1024, 'z', kTen);
  CGather comp = f.WriteSparse(1, "big.bin", 3 * 1024 * 1024, 'y', kTen);
  CResultRow row;
  // The files differ only in their last byte, which the stopped read never reaches: the pair
  // must not be called different (nor equal).
  EXPECT_EQ(ComparePair(1, base, comp, row, f.param), -2);
  EXPECT_EQ(row.result_text, "SHA256ハッシュ ERROR");
  EXPECT_EQ(f.front_end.status_progress.size(), 2u);  // the start and the first block
}

// A comparison record marked absent is only copied when duplicate copy is on. The action text then
// depends on the subfolder option and on whether the base is a folder, and the letter follows the
// comparison index.
TEST(ComparePairTest, MissingEntriesByDuplicateCopyAndSubfolderOperation) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    bool folder;
    int comp_index;
    const char* result;
    const char* action;
    std::uint32_t code;
  };
  // Duplicate copy together with overwrite, the base flag set for the copying cases.
  const std::uint32_t dup = kOptDuplicateCopy | kOptOverwrite;
  const Case cases[] = {
      {"duplicate copy off", kOptOverwrite, false, 1, "Aに存在していません。", "何もしません。",
       4},
      {"duplicate copy off, folder", kOptOverwrite, true, 1, "Aに存在していません。",
       "何もしません。", 4},
      {"no subfolder operation", dup, false, 1, "Aに存在していません。",
       "コピーします。(要ﾌｫﾙﾀﾞ)", 5},
      {"subfolder operation", dup | kOptSubfolders, false, 2, "Bに存在していません。",
       "コピーします。", 5},
      {"folder record", dup, true, 1, "Aに存在していません。", "フォルダ作成します。", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompareFolders f;
    f.param.option_flags = c.flags;
    // A folder record for the folder cases; file cases replace it with a written file.
    CGather base{"/sub", kTen, 0, kKindLocal, 1, 1, 0};
    if (!c.folder) base = f.Write(0, "/sub/a.txt", "abc", kTen);
    // Missing keeps the path and time but zeroes the size and marks the record absent.
    CGather comp = CompareFolders::Missing(base);
    CResultRow row;
    EXPECT_EQ(ComparePair(c.comp_index, base, comp, row, f.param), 0);
    EXPECT_EQ(row.result_text, c.result);
    EXPECT_EQ(row.action_text, c.action);
    EXPECT_EQ(row.action_code, c.code);
    EXPECT_EQ(row.folder_flag, c.folder ? 1 : 0);
    EXPECT_EQ(row.comp_size, 0u);
    EXPECT_EQ(row.comp_stamp.Text(), "");
    EXPECT_EQ(f.param.log_text, "");  // message scope '0'
  }
}

// With scope "30000" nothing is logged; with "30010" each of the three pairs writes one CRLF-ended
// line naming the base file, its stamp and the comparison folder. Only the pair with differing
// times also shows the comparison stamp.
TEST(ComparePairTest, LogLinesFollowTheMessageScope) {
  CompareFolders f;
  f.param.compare.method = 1;
  const std::string base_dir = f.param.folders[0].address;
  // The folder the log names: the address without its trailing separator.
  std::string comp_dir = f.param.folders[1].address;
  comp_dir.pop_back();
  const std::string stamp(FormatRowStamp(kTen).Text());
  const std::string comp_stamp(FormatRowStamp(kTen - 60).Text());
  // The relative path's leading '/' is dropped when joined, so the log shows base_dir followed by
  // "sub/s.txt".
  const CGather same = f.Write(0, "/sub/s.txt", "same", kTen);
  CGather same_comp = f.Write(1, "/sub/s.txt", "same", kTen);
  const CGather newer = f.Write(0, "n.txt", "new", kTen);
  CGather older = f.Write(1, "n.txt", "old", kTen - 60);
  const CGather missing = f.Write(0, "m.txt", "m", kTen);
  CGather absent = CompareFolders::Missing(missing);
  // One row reused across calls, since each call fills it anew.
  CResultRow row;

  for (const char* settings : {"30000", "30010"}) {
    f.param.log_settings = settings;
    f.param.log_text.clear();
    ComparePair(1, same, same_comp, row, f.param);
    ComparePair(1, newer, older, row, f.param);
    ComparePair(1, missing, absent, row, f.param);
    // The fourth character chooses the message scope.
    if (settings[3] == '0') {
      EXPECT_EQ(f.param.log_text, "");
      continue;
    }
    EXPECT_EQ(f.param.log_text,
              base_dir + "sub/s.txt[" + stamp + "]と" + comp_dir +
                  "の同名のファイルは同じタイムスタンプでした。SIZEが一致しました。\r\n" +
                  base_dir + "n.txt[" + stamp + "]と" + comp_dir + "の同名のファイル[" +
                  comp_stamp + "]では比較先が古くなっています。SIZEが一致しました。\r\n" +
                  base_dir + "m.txt[" + stamp + "]は比較先" + comp_dir +
                  "には存在していません。\r\n");
  }
}

// A FileTransfer that returns a set outcome and records each call's source path, overwrite flag
// and the log text at that moment.
class ScriptedTransfer : public FileTransfer {
 public:
  struct Call {
    std::string source;
    int overwrite;
  };
  int outcome = 1;
  std::vector<Call> calls;
  // Compared with the backup's log line, this shows whether the backup ran before the copy.
  std::vector<std::string> log_on_call;  // what the backup had done by then

  int TransferFile(std::string_view, std::string_view, const CGather& source,
                   CGather& destination, int overwrite, CSyncParam& param) override {
    calls.push_back({source.relative_path, overwrite});
    log_on_call.push_back(param.log_text);
    // Only a successful copy updates the destination size, so the row's comparison size shows
    // whether the copy took.
    if (outcome == 1) destination.size = source.size;
    return outcome;
  }
};

// Records each backup as "index:name" and appends a log line that the transfer's snapshot can
// detect.
class RecordingBackup : public CompressBackup {
 public:
  std::vector<std::string> names;
  void BackupToCompressFile(std::string_view, int comparison_index, std::string_view,
                            std::string_view relative_name, CSyncParam& param) override {
    names.push_back(std::to_string(comparison_index) + ":" + std::string(relative_name));
    param.log_text += "backup\r\n";
  }
};

// The returned verdict is the transfer outcome. Each expected code is the planned code 1 plus 16
// for outcome 1, 32 for outcome 0, or 64 for any negative outcome.
TEST(ComparePairTest, ExecutingRunsApplyTheCopyOutcome) {
  struct Case {
    int outcome;
    const char* text;
    std::uint32_t code;
  };
  const Case cases[] = {{1, "コピー完了。", 17},
                        {0, "コピー失敗。", 33},
                        {-1, "スキップされました。", 65},
                        {-2, "キャンセルされました。", 65},
                        {-3, "権限がありません。", 65}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    CompareFolders f;
    ScriptedTransfer transfer;
    transfer.outcome = c.outcome;
    f.param.transfer = &transfer;
    f.param.execute = 1;
    const CGather base{"/sub/a.txt", kTen, 300, kKindLocal, 1, 0, 0};
    // The comparison is a minute older and 200 bytes, so the pair is an update and a successful
    // copy turns its size into 300.
    CGather comp{"/sub/a.txt", kTen - 60, 200, kKindLocal, 1, 0, 0};
    CResultRow row;
    EXPECT_EQ(ComparePair(1, base, comp, row, f.param), c.outcome);
    EXPECT_EQ(row.action_text, c.text);
    EXPECT_EQ(row.action_code, c.code);
    EXPECT_EQ(row.result_text, "更新対象です。");
    EXPECT_EQ(row.comp_size, c.outcome == 1 ? 300u : 200u);
    ASSERT_EQ(transfer.calls.size(), 1u);
    // The comparison exists, so the copy asks to overwrite.
    EXPECT_EQ(transfer.calls[0].overwrite, 1);
    EXPECT_EQ(f.front_end.statuses.back().first, c.text);
    // An executed pair is logged whatever the message scope.
    EXPECT_TRUE(f.param.log_text.find("の同名のファイル[") != std::string::npos);
  }
}

// Under default option flags a newer comparison is left alone and a missing entry is copied with
// overwrite 0, giving code 21, which is 5 plus 16. With duplicate copy off nothing is copied, so
// only one transfer and one log line result.
TEST(ComparePairTest, ExecutingRunsCopyOnlyWhatThePairCallsFor) {
  CompareFolders f;
  ScriptedTransfer transfer;
  f.param.transfer = &transfer;
  f.param.execute = 1;
  const CGather base{"/a.txt", kTen, 3, kKindLocal, 1, 0, 0};
  CResultRow row;

  CGather newer{"/a.txt", kTen + 60, 3, kKindLocal, 1, 0, 0};
  EXPECT_EQ(ComparePair(1, base, newer, row, f.param), 0);
  EXPECT_EQ(row.action_code, 8u);

  CGather missing = CompareFolders::Missing(base);
  EXPECT_EQ(ComparePair(1, base, missing, row, f.param), 1);
  EXPECT_EQ(row.action_code, 21u);
  EXPECT_EQ(row.action_text, "コピー完了。");
  EXPECT_EQ(row.comp_size, 3u);

  f.param.option_flags = kOptOverwrite;  // duplicate copy off
  missing = CompareFolders::Missing(base);
  EXPECT_EQ(ComparePair(1, base, missing, row, f.param), 0);
  EXPECT_EQ(row.action_code, 4u);

  ASSERT_EQ(transfer.calls.size(), 1u);
  EXPECT_EQ(transfer.calls[0].overwrite, 0);
  // The log ends right after its first CRLF, so it holds a single line: only the executed pair
  // wrote one under the default scope.
  EXPECT_EQ(f.param.log_text.size(), f.param.log_text.find("\r\n") + 2);  // one line
}

// With no transfer assigned, the planned copy fails and gives code 37, which is 5 plus 32, with
// verdict 0.
TEST(ComparePairTest, WithoutTransferAnExecutedCopyFails) {
  CompareFolders f;
  f.param.execute = 1;
  const CGather base{"/a.txt", kTen, 3, kKindLocal, 1, 0, 0};
  CGather missing = CompareFolders::Missing(base);
  CResultRow row;
  EXPECT_EQ(ComparePair(1, base, missing, row, f.param), 0);
  EXPECT_EQ(row.action_text, "コピー失敗。");
  EXPECT_EQ(row.action_code, 37u);
}

// The base is a minute newer, so each pair is an update. The backup names the comparison index and
// the path without its leading '/', and runs before the transfer, except into cabinet-kind targets
// or when there is no comparison file to save.
TEST(ComparePairTest, BackupPrecedesTheOverwriteExceptIntoCabinets) {
  struct Case {
    const char* name;
    std::int32_t compressed_backup;
    std::uint16_t comp_kind;
    bool missing;
    bool backed_up;
  };
  const Case cases[] = {{"backup on", 1, kKindLocal, false, true},
                        {"backup off", 0, kKindLocal, false, false},
                        {"cabinet target", 1, kKindCab, false, false},
                        {"zip target", 1, kKindZip, false, true},
                        {"missing entry has nothing to save", 1, kKindLocal, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompareFolders f;
    ScriptedTransfer transfer;
    RecordingBackup backup;
    f.param.transfer = &transfer;
    f.param.backup = &backup;
    f.param.execute = 1;
    f.param.compressed_backup = c.compressed_backup;
    const CGather base{"/sub/a.txt", kTen + 60, 3, kKindLocal, 1, 0, 0};
    CGather comp{"/sub/a.txt", kTen, 3, c.comp_kind, 1, 0, 0};
    if (c.missing) comp = CompareFolders::Missing(base, c.comp_kind);
    CResultRow row;
    ComparePair(1, base, comp, row, f.param);
    EXPECT_EQ(backup.names, c.backed_up ? std::vector<std::string>{"1:sub/a.txt"}
                                        : std::vector<std::string>{});
    ASSERT_EQ(transfer.log_on_call.size(), 1u);
    EXPECT_EQ(transfer.log_on_call[0], c.backed_up ? "backup\r\n" : "");
  }
}

// HashExemptSize maps a limit index to the smallest exempt size, 0 meaning no exemption. Index 6
// exists only when the second argument is true, and indexes outside the table give 0.
TEST(CompareRulesTest, LimitsAndProgressUnits) {
  EXPECT_EQ(HashExemptSize(0, false), 1025u);
  EXPECT_EQ(HashExemptSize(2, false), 51201u);
  EXPECT_EQ(HashExemptSize(5, true), 512001u);
  EXPECT_EQ(HashExemptSize(6, true), 1048577u);
  EXPECT_EQ(HashExemptSize(6, false), 0u);
  EXPECT_EQ(HashExemptSize(-1, true), 0u);
  EXPECT_EQ(HashExemptSize(7, true), 0u);

  // ProgressUnit steps from 1 to 100, 1,000 and 10,000 just above 65,000, 650,000 and 10,000,000
  // bytes.
  const std::pair<std::uint64_t, std::uint64_t> units[] = {
      {65'000, 1},       {65'001, 100},         {650'000, 100},
      {650'001, 1'000}, {10'000'000, 1'000}, {10'000'001, 10'000}};
  for (const auto& [size, unit] : units) EXPECT_EQ(ProgressUnit(size), unit) << size;

  // JoinFolderPath leaves exactly one separator whether the base ends with one, the relative path
  // starts with one, or neither does.
  EXPECT_EQ(JoinFolderPath("/base/", "/sub/a"), "/base/sub/a");
  EXPECT_EQ(JoinFolderPath("/base", "a"), "/base/a");
}

}  // namespace
}  // namespace kovalt
