// The archive of listed files: entry names in both modes, rows passed over and why, an existing
// archive added to, archives as the folder entry, and the refusals. Archives are read back with
// the core's LZH reader.
#include "core/app/list_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/backends/lzh/lzh_reader.h"
#include "core/backends/lzh/lzh_rewriter.h"
#include "support/temp_home.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
void WriteBytes(const stdfs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

CResultRow Row(std::string relative_path, bool folder = false) {
  CResultRow row;
  row.relative_path = std::move(relative_path);
  row.folder_flag = folder ? 1 : 0;
  return row;
}

std::vector<std::size_t> All(const std::vector<CResultRow>& rows) {
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) order[i] = i;
  return order;
}

// Every file entry of an archive: stored name to content; "ERROR" when it cannot be read.
std::map<std::string, std::string> Contents(const stdfs::path& archive) {
  LzhReader reader;
  if (!reader.Open(archive.string()).Ok()) return {{"ERROR", "unreadable"}};
  std::map<std::string, std::string> contents;
  for (const LzhEntry& entry : reader.Entries()) {
    std::string data;
    const LzhStatus status = reader.Extract(entry, [&](std::string_view bytes) {
      data += bytes;
      return true;
    });
    contents[entry.name] = status.Ok() ? data : "ERROR";
  }
  return contents;
}

std::vector<ListArchiveOutcome> Outcomes(const ListArchiveResult& result) {
  std::vector<ListArchiveOutcome> outcomes;
  for (const ListArchiveRowNote& note : result.rows) outcomes.push_back(note.outcome);
  return outcomes;
}

class ListArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(base_ / "sub");
    WriteBytes(base_ / "a.txt", "top a");
    WriteBytes(base_ / "sub" / "a.txt", "sub a");
    WriteBytes(base_ / "sub" / "b.txt", "sub b");
  }

  ListArchiveResult Create(const std::vector<CResultRow>& rows, bool with_folder_name,
                           std::string folder = {}) {
    if (folder.empty()) folder = base_.string() + "/";
    return CreateListArchive({folder, archive_.string(), with_folder_name}, rows, All(rows));
  }

  test::TempHome home_;
  stdfs::path base_ = home_.Path() / "Projects";
  stdfs::path archive_ = home_.Path() / "out" / "list.lzh";
};

TEST_F(ListArchiveTest, FileNamesOnlyLetALaterRowReplaceTheEarlierAndPassOverTheRest) {
  stdfs::create_directories(archive_.parent_path());
  stdfs::create_symlink(base_ / "a.txt", base_ / "link.txt");
  const std::vector<CResultRow> rows = {Row("a.txt"),     Row("/sub", true), Row("/sub/a.txt"),
                                        Row("/sub/b.txt"), Row("gone.txt"),   Row("link.txt"),
                                        Row("/sub")};
  const ListArchiveResult result = Create(rows, false);
  ASSERT_EQ(result.status, ListArchiveStatus::kWritten) << result.error;
  EXPECT_EQ(result.stored, 2);
  using O = ListArchiveOutcome;
  EXPECT_EQ(Outcomes(result), (std::vector<O>{O::kReplaced, O::kFolderRow, O::kStored,
                                              O::kStored, O::kMissing, O::kNotAFile,
                                              O::kNotAFile}));
  EXPECT_EQ(result.rows[2].entry, "a.txt");
  EXPECT_EQ(Contents(archive_),
            (std::map<std::string, std::string>{{"a.txt", "sub a"}, {"b.txt", "sub b"}}));
}

TEST_F(ListArchiveTest, FolderNameModeAddsToAnExistingArchiveReplacingSameNames) {
  stdfs::create_directories(archive_.parent_path());
  {
    const stdfs::path old_file = home_.Path() / "old";
    WriteBytes(old_file, "old");
    LzhRewriter old;
    ASSERT_TRUE(old.Open(archive_.string()).Ok());
    ASSERT_TRUE(old.AddFile("keep.txt", old_file.string(), 1'600'000'000).Ok());
    ASSERT_TRUE(old.AddFile("/Projects/sub/a.txt", old_file.string(), 1'600'000'000).Ok());
    ASSERT_TRUE(old.Commit().Ok());
  }
  ::chmod((base_ / "sub" / "b.txt").c_str(), 0444);
  const std::vector<CResultRow> rows = {Row("a.txt"), Row("/sub/a.txt"), Row("/sub/b.txt")};
  const ListArchiveResult result = Create(rows, true);
  ASSERT_EQ(result.status, ListArchiveStatus::kWritten) << result.error;
  EXPECT_EQ(result.stored, 3);
  EXPECT_EQ(Contents(archive_), (std::map<std::string, std::string>{
                                    {"keep.txt", "old"},
                                    {"Projects/a.txt", "top a"},
                                    {"Projects/sub/a.txt", "sub a"},
                                    {"Projects/sub/b.txt", "sub b"}}));

  LzhReader reader;
  ASSERT_TRUE(reader.Open(archive_.string()).Ok());
  const LzhEntry* read_only = reader.Find("/Projects/sub/b.txt");
  ASSERT_NE(read_only, nullptr);
  EXPECT_EQ(read_only->attributes & 0x01, 0x01);
  struct stat st {};
  ASSERT_EQ(::stat((base_ / "sub" / "b.txt").c_str(), &st), 0);
  EXPECT_LE(std::abs(read_only->time - st.st_mtim.tv_sec), 2);
  EXPECT_EQ(reader.Find("/Projects/a.txt")->attributes & 0x01, 0);
}

TEST_F(ListArchiveTest, AnArchiveAsTheFolderEntryIsReadThroughItsTarget) {
  const stdfs::path source = home_.Path() / "source.lzh";
  {
    LzhRewriter writer;
    ASSERT_TRUE(writer.Open(source.string()).Ok());
    ASSERT_TRUE(writer.AddFile("/docs/表.txt", (base_ / "a.txt").string(), 1'600'000'000).Ok());
    ASSERT_TRUE(writer.AddFolder("/docs", 1'600'000'000).Ok());
    ASSERT_TRUE(writer.Commit().Ok());
  }
  stdfs::create_directories(archive_.parent_path());
  const std::vector<CResultRow> rows = {Row("/docs/表.txt"), Row("/docs"), Row("none.txt")};
  const ListArchiveResult result = Create(rows, true, source.string());
  ASSERT_EQ(result.status, ListArchiveStatus::kWritten) << result.error;
  using O = ListArchiveOutcome;
  EXPECT_EQ(Outcomes(result), (std::vector<O>{O::kStored, O::kNotAFile, O::kMissing}));
  EXPECT_EQ(Contents(archive_),
            (std::map<std::string, std::string>{{"source.lzh/docs/表.txt", "top a"}}));
}

TEST_F(ListArchiveTest, RefusalsAndFailuresLeaveTheArchiveAsItWas) {
  stdfs::create_directories(archive_.parent_path());
  const std::vector<CResultRow> rows = {Row("a.txt")};
  struct Case {
    const char* name;
    std::string folder;
    std::string archive;
    ListArchiveStatus status;
  } cases[] = {
      {"FTP folder", "ftp://user:secret@host/pub/", archive_.string(),
       ListArchiveStatus::kRefused},
      {"FTP archive path", base_.string(), "FTP://host/x.lzh", ListArchiveStatus::kRefused},
      {"missing folder", (home_.Path() / "none").string(), archive_.string(),
       ListArchiveStatus::kFolderUnreadable},
      {"LAN profile", "LAN://<nas>/docs", archive_.string(),
       ListArchiveStatus::kFolderUnreadable},
  };
  for (const Case& c : cases) {
    const ListArchiveResult result = CreateListArchive({c.folder, c.archive, false}, rows, {0});
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_FALSE(result.error.empty()) << c.name;
    EXPECT_EQ(result.error.find("secret"), std::string::npos) << result.error;
    EXPECT_EQ(result.stored, 0) << c.name;
  }
  EXPECT_FALSE(stdfs::exists(archive_));

  // Nothing to store: no archive is made.
  EXPECT_EQ(Create({Row("gone.txt"), Row("/sub", true)}, false).status,
            ListArchiveStatus::kNothingStored);
  EXPECT_FALSE(stdfs::exists(archive_));

  // A name without a CP932 form fails alone; the others are stored.
  WriteBytes(base_ / "\xF0\x9F\x98\x80.txt", "emoji");
  const ListArchiveResult mixed = Create({Row("\xF0\x9F\x98\x80.txt"), Row("a.txt")}, false);
  ASSERT_EQ(mixed.status, ListArchiveStatus::kWritten);
  EXPECT_EQ(mixed.rows[0].outcome, ListArchiveOutcome::kFailed);
  EXPECT_FALSE(mixed.rows[0].text.empty());
  EXPECT_EQ(mixed.stored, 1);

  // An existing file that is no LZH archive is never overwritten.
  WriteBytes(archive_, "not an archive");
  const ListArchiveResult damaged = Create(rows, false);
  EXPECT_EQ(damaged.status, ListArchiveStatus::kArchiveUnreadable);
  EXPECT_EQ(ReadBytes(archive_), "not an archive");
}

TEST(ListArchiveDefaultNameTest, IsTheFolderNameWithTheLzhExtension) {
  const struct {
    const char* address;
    const char* name;
  } cases[] = {
      {"/home/user/Projects/", "Projects.LZH"},
      {"/home/user/Projects", "Projects.LZH"},
      {"/data/*.*", "data.LZH"},
      {"/", "RootFs.LZH.LZH"},
      {"/data/set.lzh", "set.lzh.LZH"},
      {"ftp://user:pw@host/pub/dir/", "dir.LZH"},
      {"LAN://<nas>/docs", "docs.LZH"},
      {"//server/share/資料/", "資料.LZH"},
  };
  for (const auto& c : cases) EXPECT_EQ(ListArchiveDefaultName(c.address), c.name) << c.address;
}

}  // namespace
}  // namespace kovalt
