#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/log/log_header.h"
#include "core/log/log_path.h"
#include "core/log/log_texts.h"
#include "core/log/processing_conditions.h"
#include "core/param/sync_param.h"
#include "log_test_support.h"

namespace kovalt {
namespace {

using test::LocalStart;

class RunLogTextTest : public ::testing::Test {
 protected:
  RunLogTextTest() {
    doc_.folders = {{true, 0, "/home/u/src/"},
                    {true, 0, "/mnt/backup/"},
                    {false, 0, "ftp://user:pa:ss@host/dir/"}};
    doc_.ext_only = {"txt", "doc"};
    doc_.name_except = {"^~\\$", "tmp"};
    doc_.folder_name_except = {".git/"};
    param_.doc = &doc_;
    // As a run holds them once connected: local folders as search addresses.
    param_.folders = doc_.folders;
    param_.folders[0].address = "/home/u/src/*.*";
    param_.folders[1].address = "/mnt/backup/*.*";
    param_.stop = &stop_;
    param_.start_time = LocalStart(2024, 3, 5, 7, 8, 9);
    param_.extension_mode = 1;
    param_.file_name_mode = 2;
    param_.folder_name_mode = 0;
  }

  CKovaltDoc doc_;
  std::atomic<int> stop_{0};
  CSyncParam param_;
};

TEST_F(RunLogTextTest, HeadersOfTheThreeWorkerKinds) {
  const std::time_t t = param_.start_time;
  EXPECT_EQ(CompareHeaderText(t), "-------同期処理開始 2024-03-05,07:08-------\r\n");
  EXPECT_EQ(DeleteHeaderText(t), "-------同期削除処理開始2024-03-05,07:08-------\r\n");
  EXPECT_EQ(ListHeaderText(ListRunTitle(false, kListUpdate), t),
            "-----リスト確認開始 2024-03-05,07:08-------\r\n");
  EXPECT_EQ(ListRunTitle(false, kListDelete), kListDeleteCheckTitle);
  EXPECT_EQ(ListRunTitle(true, kListUpdate), kListSyncTitle);
  EXPECT_EQ(ListRunTitle(true, kListDelete), kListSyncDeleteTitle);

  // The delete and list headers are appended as they are; nothing follows them.
  param_.log_text = "earlier\r\n";
  LogDeleteStart(param_);
  LogListStart(param_, kListSyncTitle);
  EXPECT_EQ(param_.log_text,
            "earlier\r\n" + DeleteHeaderText(t) + ListHeaderText(kListSyncTitle, t));
}

TEST_F(RunLogTextTest, CompareStartLogsStopFlagHeaderAsLineAndBlock) {
  param_.log_settings = "30000";
  stop_ = 2;
  LogCompareStart(param_);
  EXPECT_EQ(param_.log_text,
            "STOP FLAG already is standing 2\r\n"
            "-------同期処理開始 2024-03-05,07:08-------\r\n\r\n");

  param_.log_text.clear();
  stop_ = 0;
  param_.log_settings = "30001";
  LogCompareStart(param_);
  EXPECT_EQ(param_.log_text, CompareHeaderText(param_.start_time) + "\r\n" + CLogput(param_) +
                                 "\r\n");
}

TEST_F(RunLogTextTest, ProcessingConditionsByLogLevel) {
  const std::string folders =
      "基: /home/u/src\r\n"
      "A : /mnt/backup\r\n"
      "B : ftp://user:****@host/dir\r\n";
  struct Case {
    char level;
    std::string expected;
  };
  const Case cases[] = {
      {'0', ""},
      {'1', folders + "拡張子で限定\r\n特定のファイル名を除外\r\n"},
      {'2', folders + "拡張子で限定\r\n特定のファイル名を除外\r\n"},
      {'3', folders + "拡張子で限定: txt,doc\r\n特定のファイル名を除外: ^~\\$,tmp\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    param_.log_settings = std::string("3000") + c.level;
    EXPECT_EQ(CLogput(param_), c.expected);
  }

  // Modes pick the list: folder names except, extensions only with an empty list.
  param_.log_settings = "30003";
  param_.extension_mode = 1;
  doc_.ext_only.clear();
  param_.file_name_mode = 0;
  param_.folder_name_mode = 2;
  EXPECT_EQ(CLogput(param_), folders + "拡張子で限定: \r\n特定のサブフォルダ名を除外: .git/\r\n");
}

TEST(AddressForLogTest, HidesOnlyThePasswordOfFtpAddresses) {
  EXPECT_EQ(AddressForLog("ftp://user:secret@host/dir/"), "ftp://user:****@host/dir/");
  EXPECT_EQ(AddressForLog("ftps://u:p@ss@host"), "ftps://u:****@host");
  EXPECT_EQ(AddressForLog("ftp://user@host/a:b@c/"), "ftp://user@host/a:b@c/");
  EXPECT_EQ(AddressForLog("ftp://<site>/dir/"), "ftp://<site>/dir/");
  EXPECT_EQ(AddressForLog("/home/u:x@y/"), "/home/u:x@y/");
}

// Log lines name the folder without its search pattern and the entry by one separator.
TEST(LogPathTest, JoinsTheFolderAndTheRelativePathByOneSeparator) {
  struct Case {
    const char* address;
    const char* relative;
    const char* path;
  };
  const Case cases[] = {
      {"/d/base/*.*", "a.txt", "/d/base/a.txt"},
      {"/d/base/*.*", "/sub/deep/a.txt", "/d/base/sub/deep/a.txt"},
      {"/d/base/", "/sub", "/d/base/sub"},
      {"/d/base/*.*", "", "/d/base"},
      {"/*.*", "a.txt", "/a.txt"},
      {"/*.*", "/sub/a.txt", "/sub/a.txt"},
      {"file:///d/base/*.*", "a.txt", "/d/base/a.txt"},
      {"/d/t.zip", "j.txt", "/d/t.zip/j.txt"},
      {"/d/t.zip", "/s/j.txt", "/d/t.zip/s/j.txt"},
      {"ftp://u:pw@host/dir/*", "/s/j.txt", "ftp://u:****@host/dir/s/j.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogPath(c.address, c.relative), c.path) << c.address << " + " << c.relative;
  }
}

}  // namespace
}  // namespace kovalt
