// The files a row launch opens: which sides, how folder addresses and relative paths join,
// what archives and remote targets give, and the extraction through the core's readers.
#include "core/app/row_launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/archive/zip_writer.h"
#include "core/backends/cab/cab_rewrite.h"
#include "core/backends/lzh/lzh_reader.h"
#include "core/backends/lzh/lzh_rewriter.h"
#include "core/rows/gather.h"
#include "support/temp_home.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

// Writes "<archive>|<entry>" into the file an extraction would make.
class FakeExtractor : public RowArchiveExtractor {
 public:
  bool fail = false;
  int calls = 0;

  // Extract names the output file after the part of relative_path past its last '/': for
  // "/sub/r.txt" rfind gives 4, so the name is "r.txt". With no '/', rfind returns npos and npos +
  // 1 wraps to 0, so the whole path is the name. The body "archive|entry" lets a test tell which
  // side's archive and which entry made each file.
  Status Extract(ArchiveFormat, const std::string& archive_path,
                 std::string_view relative_path, const stdfs::path& folder) override {
    // Counted before the fail check, so a failed extraction still counts as a call, and the
    // plain-folder test can require zero calls.
    ++calls;
    if (fail) return Status::kFailed;
    const std::string name(relative_path.substr(relative_path.rfind('/') + 1));
    std::ofstream(folder / name) << archive_path << "|" << relative_path;
    return Status::kDone;
  }
};

// Both kinds default to 1, and the plain-folder cases rely on that default; the archive and remote
// tests pass kinds explicitly.
CResultRow Row(std::string relative_path, char letter, std::uint32_t code, int base_kind = 1,
               int comp_kind = 1) {
  CResultRow row;
  row.relative_path = std::move(relative_path);
  row.folder_letter = letter;
  row.action_code = code;
  row.base_kind = static_cast<std::uint16_t>(base_kind);
  row.comp_kind = static_cast<std::uint16_t>(comp_kind);
  return row;
}

// Order matters: index 0 is the base folder, and the tests expect letter 'A' to pick index 1 and
// 'B' index 2.
std::vector<CChkString> Folders(std::initializer_list<const char*> addresses) {
  std::vector<CChkString> folders;
  for (const char* a : addresses) folders.push_back({true, 0, a});
  return folders;
}

// Reads the whole file as text for comparing the extracted bodies.
std::string Content(const stdfs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets its own TempHome. temp_ is declared after home_ so that home_ is built before
// temp_ derives its path from it.
class RowLaunchTest : public ::testing::Test {
 protected:
  test::TempHome home_;
  stdfs::path temp_ = home_.Path() / "tmp";
  FakeExtractor extractor_;

  // Every collection goes through the fixture's fake extractor and temp folder, so calls and
  // failures can be steered per test.
  RowLaunchFiles Collect(const CResultRow& row, const std::vector<CChkString>& folders) {
    return CollectRowFiles(row, folders, extractor_, temp_);
  }
};

// Base and comparison addresses join the relative path with exactly one separator, whether or not
// the address ends in '/' or the path starts with one. "/comp a" + "/sub/a b.txt" gives "/comp
// a/sub/a b.txt". The cases named "missing", a letter past the list ('C' would be index 3) and no
// letter all give only the base file.
TEST_F(RowLaunchTest, PlainFoldersGiveTheBaseFileAndTheComparisonFileWhenItExists) {
  const auto folders = Folders({"/base/", "/comp a", "/comp b/"});
  struct Case {
    const char* name;
    CResultRow row;
    std::vector<std::string> files;
  } cases[] = {
      {"update target", Row("/sub/a b.txt", 'A', 1), {"/base/sub/a b.txt", "/comp a/sub/a b.txt"}},
      {"second folder", Row("x.txt", 'B', 2 | 16), {"/base/x.txt", "/comp b/x.txt"}},
      {"missing there", Row("x.txt", 'A', 4), {"/base/x.txt"}},
      {"missing, copied", Row("x.txt", 'B', 5 | 16), {"/base/x.txt"}},
      {"letter beyond the list", Row("x.txt", 'C', 1), {"/base/x.txt"}},
      {"no letter", Row("x.txt", 0, 1), {"/base/x.txt"}},
  };
  for (const Case& c : cases) {
    const RowLaunchFiles got = Collect(c.row, folders);
    EXPECT_EQ(got.status, RowLaunchStatus::kReady) << c.name;
    EXPECT_EQ(got.files, c.files) << c.name;
    EXPECT_TRUE(got.temp_files.empty()) << c.name;
  }
  EXPECT_EQ(extractor_.calls, 0);
}

// An empty relative path, an empty folder list or an empty base address give kNothing. An empty
// comparison address only ends the list, so the base file is still returned.
TEST_F(RowLaunchTest, EmptyPathsAndAddressesLaunchNothingOrStopTheList) {
  EXPECT_EQ(Collect(Row("", 'A', 1), Folders({"/b/", "/c/"})).status, RowLaunchStatus::kNothing);
  EXPECT_EQ(Collect(Row("x", 'A', 1), {}).status, RowLaunchStatus::kNothing);
  EXPECT_EQ(Collect(Row("x", 'A', 1), Folders({"", "/c/"})).status, RowLaunchStatus::kNothing);
  EXPECT_EQ(Collect(Row("x", 'A', 1), Folders({"/b/", ""})).files,
            std::vector<std::string>{"/b/x"});
}

// Each side is extracted into its own folder: "launch-base" for the base and "launch-" plus the
// row's letter for the comparison side. Both extracted files are listed in temp_files for later
// removal.
TEST_F(RowLaunchTest, ArchiveSidesAreExtractedIntoAFolderPerSide) {
  const auto folders = Folders({"/base/old.zip", "/comp/new.zip"});
  const RowLaunchFiles got = Collect(Row("/sub/r.txt", 'A', 1, kKindZip, kKindZip), folders);
  ASSERT_EQ(got.status, RowLaunchStatus::kReady);
  ASSERT_EQ(got.files.size(), 2u);
  EXPECT_EQ(got.files[0], (temp_ / "launch-base" / "r.txt").string());
  EXPECT_EQ(got.files[1], (temp_ / "launch-A" / "r.txt").string());
  EXPECT_EQ(got.temp_files, (std::vector<stdfs::path>{got.files[0], got.files[1]}));
  EXPECT_EQ(Content(got.files[0]), "/base/old.zip|/sub/r.txt");
  EXPECT_EQ(Content(got.files[1]), "/comp/new.zip|/sub/r.txt");
}

// LZH and CAB sides extract, but an FTP or share comparison side is not available. The base side
// extracted before the remote one was reached is still handed back in temp_files. The last case
// makes the fake extractor fail, giving kExtractFailed.
TEST_F(RowLaunchTest, OnlyRemoteSidesAreUnreachableAndExtractionsMadeSoFarAreHandedBack) {
  const auto folders = Folders({"/base.lzh", "/comp.cab", "LAN://<nas>"});
  const RowLaunchFiles archives = Collect(Row("a.txt", 'A', 1, kKindLzh, kKindCab), folders);
  EXPECT_EQ(archives.status, RowLaunchStatus::kReady);
  EXPECT_EQ(archives.files.size(), 2u);

  const RowLaunchFiles ftp = Collect(Row("a.txt", 'A', 1, kKindLzh, kKindFtp), folders);
  EXPECT_EQ(ftp.status, RowLaunchStatus::kNotAvailable);
  EXPECT_EQ(ftp.temp_files.size(), 1u);  // the base side was extracted before
  EXPECT_NE(RowLaunchNotAvailableText(ftp.unavailable_kind).find("FTP"), std::string::npos);

  const RowLaunchFiles lan = Collect(Row("a.txt", 'B', 1, kKindLocal, kKindShare), folders);
  EXPECT_EQ(lan.status, RowLaunchStatus::kNotAvailable);
  EXPECT_NE(RowLaunchNotAvailableText(lan.unavailable_kind).find("LAN"), std::string::npos);

  extractor_.fail = true;
  EXPECT_EQ(Collect(Row("a.txt", 'A', 4, kKindCab), folders).status,
            RowLaunchStatus::kExtractFailed);
}

TEST_F(RowLaunchTest, SearchAddressesOfARunsFolderListNameTheirFolders) {
  const RowLaunchFiles got = Collect(Row("d/f.txt", 'A', 1, kKindLocal, kKindShare),
                                     Folders({"/base/*.*", "//server/share/dir/*.*"}));
  EXPECT_EQ(got.files,
            (std::vector<std::string>{"/base/d/f.txt", "smb://server/share/dir/d/f.txt"}));
  EXPECT_EQ(Collect(Row("f.txt", 'A', 4), Folders({"/*.*", "/c/"})).files,
            std::vector<std::string>{"/f.txt"});
}

TEST_F(RowLaunchTest, SharesAreOpenedByTheirSmbUrl) {
  const RowLaunchFiles got = Collect(Row("/d/f.txt", 'A', 1, kKindLocal, kKindShare),
                                     Folders({"/base/", "//server/share/dir/"}));
  EXPECT_EQ(got.files,
            (std::vector<std::string>{"/base/d/f.txt", "smb://server/share/dir/d/f.txt"}));
}

// Builds a ZIP, an LZH and a CAB, each holding the same entry whose name mixes non-ASCII, a space,
// ';' and '$'. The real extractor must write it under its last path part, and fail for a missing
// entry or a missing archive.
TEST_F(RowLaunchTest, ArchiveExtractorReadsEachFormatUnderTheEntrysFileName) {
  const stdfs::path source = home_.Path() / "source.txt";
  std::ofstream(source) << "entry body";
  const std::string entry = "/資料/a b;$x.txt";
  const stdfs::path zip = home_.Path() / "set.zip";
  {
    CZipWriter writer;
    ASSERT_TRUE(writer.Open(zip.string(), CZipWriter::kCreate, true));
    CGather record;
    record.relative_path = entry;
    record.time = 1'600'000'000;
    ASSERT_EQ(writer.Add(source.string(), record), 1);
    ASSERT_TRUE(writer.Close());
  }
  const stdfs::path lzh = home_.Path() / "set.lzh";
  {
    LzhRewriter writer;
    ASSERT_TRUE(writer.Open(lzh.string()).Ok());
    ASSERT_TRUE(writer.AddFile(entry, source.string(), 1'600'000'000).Ok());
    ASSERT_TRUE(writer.Commit().Ok());
  }
  const stdfs::path cab = home_.Path() / "set.cab";
  {
    const CabAdd add{entry, source.string(), -1, 1'600'000'000, 0644};
    ASSERT_EQ(WriteCabinetSet(cab.string(), std::span(&add, 1), CabWriterOptions{}),
              CabStatus::kOk);
  }

  const struct {
    ArchiveFormat format;
    stdfs::path archive;
  } cases[] = {{ArchiveFormat::kZip, zip}, {ArchiveFormat::kLzh, lzh}, {ArchiveFormat::kCab, cab}};
  ArchiveRowExtractor extractor;
  using S = RowArchiveExtractor::Status;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive.string());
    // One folder per format, named by the archive's extension, e.g. "out-.zip".
    const stdfs::path folder = home_.Path() / ("out-" + c.archive.extension().string());
    stdfs::create_directories(folder);
    EXPECT_EQ(extractor.Extract(c.format, c.archive.string(), entry, folder), S::kDone);
    EXPECT_EQ(Content(folder / "a b;$x.txt"), "entry body");
    EXPECT_EQ(extractor.Extract(c.format, c.archive.string(), "/none.txt", folder), S::kFailed);
    EXPECT_EQ(extractor.Extract(c.format, (home_.Path() / "absent").string(), "a", folder),
              S::kFailed);
    // After both failed calls, the first directory entry found is still the extracted file.
    EXPECT_EQ(stdfs::directory_iterator(folder)->path().filename(), "a b;$x.txt");
  }
  // The time of an entry goes with the file (archives keep even seconds).
  const auto extracted = stdfs::last_write_time(home_.Path() / "out-.lzh" / "a b;$x.txt");
  // file_clock is converted to system time before counting seconds. 1'600'000'000 is even, so a
  // two-second archive time keeps it exactly.
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::file_clock::to_sys(extracted).time_since_epoch())
                .count(),
            1'600'000'000);
}

// hostile.lzh comes from KOVALT_TEST_DATA or, when unset, the relative "tests/data". Of its five
// entries only "ok.txt" may be extracted.
TEST_F(RowLaunchTest, UnsafeLzhNamesAreNeverExtracted) {
  const char* root = std::getenv("KOVALT_TEST_DATA");
  const stdfs::path hostile = stdfs::path(root != nullptr ? root : "tests/data") / "lzh" /
                              "hostile.lzh";
  LzhReader reader;
  reader.Open(hostile.string());
  ASSERT_EQ(reader.Entries().size(), 5u);
  ArchiveRowExtractor extractor;
  const stdfs::path folder = home_.Path() / "out";
  stdfs::create_directories(folder);
  for (const LzhEntry& entry : reader.Entries()) {
    const bool safe = entry.name == "ok.txt";
    EXPECT_EQ(extractor.Extract(ArchiveFormat::kLzh, hostile.string(), entry.relative_path,
                                folder),
              safe ? RowArchiveExtractor::Status::kDone : RowArchiveExtractor::Status::kFailed)
        << entry.name;
  }
  std::vector<stdfs::path> written;
  // Walks the whole temp home, not just the output folder, so an entry written outside "out"
  // through its name would be caught.
  for (const auto& file : stdfs::recursive_directory_iterator(home_.Path())) {
    if (file.is_regular_file()) written.push_back(file.path());
  }
  EXPECT_EQ(written, std::vector<stdfs::path>{folder / "ok.txt"});
}

}  // namespace
}  // namespace kovalt
