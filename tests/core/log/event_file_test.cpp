#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/log/event_file.h"
#include "core/param/sync_param.h"
#include "log_test_support.h"
#include "platform/fs/user_folders.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using test::Slurp;

TEST(EventLineTest, FieldsAreCutBetweenWholeCharacters) {
  const std::string ascii_300(300, 'a');
  // 85 three-byte characters are 255 bytes; a prefix byte makes the 86th straddle the limit.
  std::string kana;
  for (int i = 0; i < 90; ++i) kana += "あ";
  const std::string kana_85 = kana.substr(0, 255);
  const std::string kana_84 = kana.substr(0, 252);

  struct Case {
    std::string text;
    std::optional<std::string> detail;
    std::string expected;
  };
  const Case cases[] = {
      {"winInet:mkdir", "dir", "winInet:mkdir: dir\r\n"},
      {"Start Ftp connection", std::nullopt, "Start Ftp connection\r\n"},
      {"statusbar-msg:", "", "statusbar-msg:: \r\n"},
      {ascii_300, ascii_300, std::string(255, 'a') + ": " + std::string(255, 'a') + "\r\n"},
      {kana, "x" + kana, kana_85 + ": x" + kana_84 + "\r\n"},
      {"550 no such\r\nfile", "a\nb", "550 no such  file: a b\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.substr(0, 40));
    const std::optional<std::string_view> detail =
        c.detail ? std::optional<std::string_view>(*c.detail) : std::nullopt;
    EXPECT_EQ(EventLine(c.text, detail), c.expected);
  }
}

class EventFileTest : public ::testing::Test {
 protected:
  stdfs::path LogFolder() { return scratch_.Path() / "Log"; }

  fs::PrivateTempFolder scratch_;
};

TEST_F(EventFileTest, LinesAppendToTheNamedFileAndRestartBeginsAnew) {
  CSyncParam param;
  param.log_folder = LogFolder();  // missing: made by the first event
  ASSERT_TRUE(LogEvent(param, "", "libcurl:mkdir", "/a/b"));
  ASSERT_TRUE(LogEvent(param, "", "libcurl: ftp close", "user operation"));
  ASSERT_TRUE(LogEvent(param, "ftp_err.log", "Open or CopyError:", "disk full"));
  EXPECT_EQ(Slurp(LogFolder() / "ftp.log"),
            "libcurl:mkdir: /a/b\r\nlibcurl: ftp close: user operation\r\n");
  EXPECT_EQ(Slurp(LogFolder() / "ftp_err.log"), "Open or CopyError:: disk full\r\n");

  const std::time_t now = test::LocalStart(2024, 12, 31, 23, 59, 58);
  ASSERT_TRUE(RestartFtpLog(LogFolder(), now));
  ASSERT_TRUE(LogEvent(param, "", "Start Ftp connection", "ftp mode =libcurl"));
  EXPECT_EQ(Slurp(LogFolder() / "ftp.log"),
            "2024/12/31 23:59:58\r\nStart Ftp connection: ftp mode =libcurl\r\n");

  EXPECT_FALSE(LogEvent(LogFolder(), "../ftp.log", "escape"));
  EXPECT_FALSE(stdfs::exists(scratch_.Path() / "ftp.log"));
}

TEST_F(EventFileTest, ConcurrentWritersNeverTearLines) {
  constexpr int kWriters = 4;
  constexpr int kLines = 200;
  const stdfs::path folder = LogFolder();  // the scratch folder is made on first use
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&folder, w] {
      const std::string detail(200, static_cast<char>('a' + w));
      for (int i = 0; i < kLines; ++i) LogEvent(folder, "", "writer " + std::to_string(w), detail);
    });
  }
  for (std::thread& t : writers) t.join();

  std::istringstream lines(Slurp(LogFolder() / "ftp.log"));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ASSERT_EQ(line.size(), 8 + 2 + 200 + 1u) << line;  // "writer N: " + detail + "\r"
    const char mark = static_cast<char>('a' + (line[7] - '0'));
    ASSERT_EQ(line.substr(10, 200), std::string(200, mark));
    ++count;
  }
  EXPECT_EQ(count, kWriters * kLines);
}

}  // namespace
}  // namespace kovalt
