#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/log/log_file.h"
#include "core/param/sync_param.h"
#include "log_test_support.h"
#include "platform/fs/user_folders.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using test::LocalStart;
using test::Slurp;

class LogFileTest : public ::testing::Test {
 protected:
  LogFileTest() {
    // The log folder does not exist yet: writing the log makes it.
    param_.log_folder = Root() / "data" / "Log";
    param_.start_time = LocalStart(2024, 3, 5, 7, 8, 9);
    param_.create_log = 1;
    param_.log_settings = "10100";
    param_.log_text = "line one\r\n";
    param_.log_to_backup = [this](CSyncParam&, const stdfs::path& file) {
      handed_.push_back(file);
    };
  }

  const stdfs::path& Root() { return scratch_.Path(); }

  // Returns the names of the files in folder.
  static std::vector<std::string> Names(const stdfs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : stdfs::directory_iterator(folder, ec)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::PrivateTempFolder scratch_;
  CSyncParam param_;
  std::vector<stdfs::path> handed_;
};

TEST_F(LogFileTest, FileNameRules) {
  struct Case {
    char rule;
    std::string fixed_name;
    std::string expected;
  };
  const Case cases[] = {
      {'0', "", "20240305070809.txt"},
      {'1', "", "202403050708.txt"},
      {'2', "", "2024030507.txt"},
      {'3', "", "20240305.txt"},
      {'4', "run.log", "run.log"},      // no ".txt" for a fixed name
      {'4', "日誌", "日誌"},              // two characters, six bytes
      {'4', "", "202403.txt"},
      {'4', "x", "202403.txt"},
      {'4', "日", "202403.txt"},          // one character, three bytes
      {'4', "a\\b", "a\\b"},            // a backslash is an ordinary character here
      {'5', "run.log", "2024030507.txt"},
      {'a', "", "2024030507.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.rule) + " " + c.fixed_name);
    EXPECT_EQ(LogFileName(c.rule, c.fixed_name, param_.start_time), c.expected);
    param_.log_settings[0] = c.rule;
    param_.fixed_log_name = c.fixed_name;
    ASSERT_TRUE(WriteLogFile(param_));
    EXPECT_EQ(Slurp(param_.log_folder / c.expected), "line one\r\n");
    stdfs::remove(param_.log_folder / c.expected);
  }
}

TEST_F(LogFileTest, HostileFixedNamesStayInTheLogFolder) {
  stdfs::create_directories(Root() / "data" / "sub");
  const std::string hostile[] = {
      "../escape.txt",
      "../../escape.txt",
      (Root() / "abs.txt").string(),
      "sub/../../escape.txt",
      "..",
      ".",
      std::string("run\0.log", 8),
  };
  param_.log_settings = "41100";
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name);
    param_.fixed_log_name = name;
    EXPECT_EQ(LogFileName('4', name, param_.start_time), "202403.txt");
    ASSERT_TRUE(WriteLogFile(param_));
    EXPECT_EQ(Names(param_.log_folder), std::vector<std::string>{"202403.txt"});
    stdfs::remove(param_.log_folder / "202403.txt");
  }
  EXPECT_FALSE(stdfs::exists(Root() / "data" / "escape.txt"));
  EXPECT_FALSE(stdfs::exists(Root() / "escape.txt"));
  EXPECT_FALSE(stdfs::exists(Root() / "abs.txt"));
}

TEST_F(LogFileTest, TwoRunsInOneMinuteAppendOrReplace) {
  const stdfs::path file = param_.log_folder / "202403050708.txt";
  for (const char mode : {'0', '1'}) {
    SCOPED_TRACE(mode);
    stdfs::remove_all(param_.log_folder);
    param_.log_settings = std::string("1") + mode + "100";
    param_.log_text = "first\r\n";
    ASSERT_TRUE(WriteLogFile(param_));
    param_.log_text = "second\r\n";
    param_.start_time += 30;  // same minute
    ASSERT_TRUE(WriteLogFile(param_));
    param_.start_time -= 30;
    EXPECT_EQ(Slurp(file), mode == '0' ? "first\r\nsecond\r\n" : "second\r\n");
    EXPECT_EQ(Names(param_.log_folder).size(), 1u);  // no temporary file left
  }
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, WhenTheEndOfARunWritesAndHandsOver) {
  struct Case {
    const char* what;
    std::int32_t create_log;
    std::int32_t execute;
    std::int32_t compressed_backup;
    bool written;
    bool handed;
  };
  const Case cases[] = {
      {"compare, create log off", 0, 0, 0, false, false},
      {"synchronise without backup, create log off", 0, 1, 0, false, false},
      {"compare with backup on, create log off", 0, 0, 1, false, false},
      {"synchronise with backup, create log off", 0, 1, 1, true, false},
      {"compare, create log on", 1, 0, 0, true, false},
      {"synchronise with backup, create log on", 1, 1, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::remove_all(param_.log_folder);
    handed_.clear();
    param_.create_log = c.create_log;
    param_.log_settings = c.create_log ? "10100" : "10000";
    param_.execute = c.execute;
    param_.compressed_backup = c.compressed_backup;
    EXPECT_EQ(WriteLogFileIfWanted(param_), c.written);
    EXPECT_EQ(stdfs::exists(param_.log_folder / "202403050708.txt"), c.written);
    EXPECT_EQ(handed_, c.handed ? std::vector<stdfs::path>{param_.log_folder / "202403050708.txt"}
                                : std::vector<stdfs::path>{});
  }
}

TEST_F(LogFileTest, FixedArchiveFolderTakesTheLogInMode2) {
  const stdfs::path archive = Root() / "archive";
  stdfs::create_directories(archive);
  param_.archive_location_mode = 2;
  param_.fixed_archive_folder = archive.string();
  ASSERT_TRUE(WriteLogFile(param_));
  EXPECT_EQ(Slurp(archive / "202403050708.txt"), "line one\r\n");
  EXPECT_TRUE(Names(param_.log_folder).empty());  // the log folder is still made

  // A folder on an FTP site is not written; a missing fixed folder is not made.
  for (const std::string folder : {"ftp://host/backup/", "ftps://host/b/"}) {
    param_.fixed_archive_folder = folder;
    EXPECT_FALSE(WriteLogFile(param_));
  }
  param_.fixed_archive_folder = (Root() / "missing").string();
  EXPECT_FALSE(WriteLogFile(param_));
  EXPECT_FALSE(stdfs::exists(Root() / "missing"));
}

TEST_F(LogFileTest, UnwritableLogFolderIsIgnored) {
  stdfs::create_directories(Root() / "data");
  { std::ofstream(param_.log_folder) << "a file where the folder should be"; }
  EXPECT_FALSE(WriteLogFile(param_));
  param_.log_folder.clear();
  EXPECT_FALSE(WriteLogFile(param_));
}

TEST_F(LogFileTest, DateGroupLog) {
  const stdfs::path group = param_.log_folder / "202403050708";
  param_.log_settings = "00100";
  param_.compressed_backup = 1;
  DateGroupLogResult result = WriteDateGroupLog(param_, "202403050708");
  EXPECT_TRUE(result.group_created);
  EXPECT_TRUE(result.written);
  EXPECT_EQ(Slurp(group / "070809.txt"), "line one\r\n");
  EXPECT_EQ(handed_, std::vector<stdfs::path>{group / "070809.txt"});

  // The folder exists now, and the append rule applies to the file.
  result = WriteDateGroupLog(param_, "202403050708");
  EXPECT_FALSE(result.group_created);
  EXPECT_EQ(Slurp(group / "070809.txt"), "line one\r\nline one\r\n");

  // Without compressed backup only the folder is made; without create log nothing at all.
  param_.compressed_backup = 0;
  result = WriteDateGroupLog(param_, "2024030508");
  EXPECT_TRUE(result.group_created);
  EXPECT_FALSE(result.written);
  EXPECT_TRUE(Names(param_.log_folder / "2024030508").empty());
  param_.create_log = 0;
  param_.compressed_backup = 1;
  EXPECT_FALSE(WriteDateGroupLog(param_, "2024030509").group_created);
  EXPECT_FALSE(stdfs::exists(param_.log_folder / "2024030509"));

  param_.create_log = 1;
  EXPECT_FALSE(WriteDateGroupLog(param_, "../out").group_created);
  EXPECT_FALSE(stdfs::exists(Root() / "data" / "out"));
}

}  // namespace
}  // namespace kovalt
