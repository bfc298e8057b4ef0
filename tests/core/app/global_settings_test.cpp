#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/app/environment_sheet.h"
#include "core/app/setting_rules.h"
#include "core/settings/settings_stores.h"
#include "support/scripted_questioner.h"
#include "support/temp_home.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

class GlobalSettingsTest : public ::testing::Test {
 protected:
  test::TempHome home_;
  SettingsStores stores_;  // constructed after HOME moved
  test::ScriptedQuestioner questioner_;

  GlobalSettings LoadFresh() {
    GlobalSettings s;
    LoadAllSettings(s, stores_, 1920, 1080);
    return s;
  }

  bool AnyRegularFileUnder(const stdfs::path& root) {
    for (auto& e : stdfs::recursive_directory_iterator(root)) {
      if (e.is_regular_file()) return true;
    }
    return false;
  }
};

TEST_F(GlobalSettingsTest, FreshUserGetsEveryDefaultAndNoFileIsWritten) {
  const GlobalSettings s = LoadFresh();
  const GlobalSettings defaults;
  for (const IntKey& k : IntKeys()) EXPECT_EQ(s.*k.member, defaults.*k.member) << k.key;
  for (const TextKey& k : TextKeys()) EXPECT_EQ(s.*k.member, defaults.*k.member) << k.key;
  EXPECT_EQ(s.left, 10);
  EXPECT_EQ(s.top, 20);
  EXPECT_EQ(s.right - s.left, 1920 - 40);
  EXPECT_EQ(s.bottom, 810);
  EXPECT_EQ(s.showcmd, 5);
  EXPECT_EQ(s.media_size_bytes, 1440 * 1024);
  EXPECT_EQ(s.EXECSORT, -1);
  EXPECT_EQ(s.ASCII_EXT, "-");

  const DataPaths data = stores_.Data();
  EXPECT_EQ(data.folder, home_.Path() / ".local/share/Kovalt/");
  EXPECT_TRUE(stdfs::is_directory(data.folder));
  EXPECT_EQ(data.KovaltIni(), home_.Path() / ".local/share/Kovalt/kovalt.ini");
  EXPECT_EQ(data.LogFolder(), home_.Path() / ".local/share/Kovalt/Log/");
  EXPECT_EQ(FillEnvironmentSheet(s, stores_).MEDIA_SIZE, "1423.5");
  EXPECT_FALSE(AnyRegularFileUnder(home_.Path()));
}

TEST_F(GlobalSettingsTest, EveryKeyRoundTripsThroughItsStore) {
  GlobalSettings written;
  int n = 7;
  for (const IntKey& k : IntKeys()) written.*k.member = n++;
  for (const TextKey& k : TextKeys()) written.*k.member = "値 " + std::string(k.key) + " ｶﾅ";
  written.unipathmode = 0;  // keep kovalt.ini where it is while the table is written
  for (const IntKey& k : IntKeys()) ASSERT_TRUE(StoreSetting(written, stores_, k.section, k.key));
  for (const TextKey& k : TextKeys()) {
    ASSERT_TRUE(StoreSetting(written, stores_, k.section, k.key));
  }

  const GlobalSettings read = LoadFresh();
  for (const IntKey& k : IntKeys()) EXPECT_EQ(read.*k.member, written.*k.member) << k.key;
  for (const TextKey& k : TextKeys()) EXPECT_EQ(read.*k.member, written.*k.member) << k.key;
  // Registry keys went to the per-user store and file keys to kovalt.ini, nowhere else.
  EXPECT_EQ(stores_.User().GetString("BaseUse", "iWide", ""), written.iWide);
  EXPECT_EQ(stores_.Ini().GetString("BaseUse", "iWide", "none"), "none");
  EXPECT_EQ(stores_.Ini().GetInt("SORT_OPTION", "SIZE_MODE", -9), written.SIZE_MODE);
  EXPECT_EQ(stores_.User().GetInt("SORT_OPTION", "SIZE_MODE", -9), -9);
}

TEST_F(GlobalSettingsTest, WindowPlacementRoundTrips) {
  GlobalSettings s = LoadFresh();
  s.left = -5;
  s.bottom = 700;
  s.showcmd = 3;
  StoreWindowPlacement(s, stores_.User());
  const GlobalSettings read = LoadFresh();
  EXPECT_EQ(read.left, -5);
  EXPECT_EQ(read.bottom, 700);
  EXPECT_EQ(read.showcmd, 3);
}

TEST_F(GlobalSettingsTest, MediaSizeTakesTheTypedValueThenTheIntegerPartAfterReload) {
  GlobalSettings s = LoadFresh();
  EnvironmentSheetValues v = FillEnvironmentSheet(s, stores_);
  v.MEDIA_SIZE = "1423.5";
  ASSERT_TRUE(ApplyEnvironmentSheet(v, s, stores_, questioner_));
  EXPECT_EQ(s.media_size_bytes, 1457664);
  EXPECT_EQ(stores_.Ini().GetString("CABINET_OPTION", "MEDIA_SIZE", ""), "1423.5");
  EXPECT_EQ(LoadFresh().media_size_bytes, 1457152);
  EXPECT_TRUE(questioner_.asked.empty());
}

TEST(MediaSizeTest, TextsBeyondAnyLimitAreRefusedOrHeldAtTheLargest) {
  // "inf" reads as a number, but no cabinet limit follows from it: the sheet refuses it.
  EXPECT_FALSE(MediaSizeAccepted("inf"));
  EXPECT_TRUE(MediaSizeAccepted("1423.5"));
  // A hand-edited kovalt.ini may hold more than a limit in bytes can.
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(MediaSizeBytes("99999999999999999999999", false), kMax);
  EXPECT_EQ(MediaSizeBytes("inf", false), kMax);
  EXPECT_EQ(MediaSizeBytes("-inf", false), 0);
  EXPECT_EQ(MediaSizeBytes("1423.5", false), 1457664);
}

TEST_F(GlobalSettingsTest, MediaSizeBelow200KeepsTheSheetOpenAndWritesNothing) {
  GlobalSettings s = LoadFresh();
  EnvironmentSheetValues v = FillEnvironmentSheet(s, stores_);
  v.MEDIA_SIZE = "150";
  v.bNoConfirm = true;
  EXPECT_FALSE(ApplyEnvironmentSheet(v, s, stores_, questioner_));
  ASSERT_EQ(questioner_.asked.size(), 1u);
  EXPECT_EQ(questioner_.asked[0].text, kMediaSizeErrorText);
  EXPECT_EQ(questioner_.asked[0].caption, kMediaSizeErrorCaption);
  EXPECT_EQ(s.bNoConfirm, 0);
  EXPECT_FALSE(AnyRegularFileUnder(home_.Path()));
}

TEST_F(GlobalSettingsTest, SheetOkStoresItsKeysButNotTheFtpPortFlag) {
  stores_.User().WriteInt("BaseUse", "bUseFtpPort", 1);
  GlobalSettings s = LoadFresh();
  s.EXECSORT = 1;
  EnvironmentSheetValues v = FillEnvironmentSheet(s, stores_);
  EXPECT_TRUE(v.sort_after_run);
  EXPECT_EQ(v.sort_key, 1);
  v.sort_after_run = false;
  v.bNoConfirm = true;
  v.ftp_error_log = false;
  v.curl_log = true;
  v.check_extsets_at_start = false;
  ASSERT_TRUE(ApplyEnvironmentSheet(v, s, stores_, questioner_));

  EXPECT_EQ(stores_.Ini().GetString("SORT_OPTION", "EXECSORT", ""), "-1");
  EXPECT_EQ(stores_.User().GetInt("BaseUse", "bNoConfirm", 0), 1);
  EXPECT_EQ(stores_.User().GetInt("synchro", "FTPLogFileOutput", 0), 2);
  EXPECT_EQ(stores_.User().GetInt("BaseUse", "bUseFtpPort", 0), 1);
  // SubFixed is written only when its check asks for the question at start-up again.
  EXPECT_EQ(stores_.User().GetString("config", "SubFixed", "absent"), "absent");
  EXPECT_EQ(s.EXECSORT, -1);
}

TEST_F(GlobalSettingsTest, FailedSizeModeWriteIsReportedWithTheIniPath) {
  GlobalSettings s = LoadFresh();
  // A folder where kovalt.ini should be makes every write of it fail.
  stdfs::create_directories(stores_.Data().KovaltIni());
  EnvironmentSheetValues v = FillEnvironmentSheet(s, stores_);
  ASSERT_TRUE(ApplyEnvironmentSheet(v, s, stores_, questioner_));
  ASSERT_EQ(questioner_.asked.size(), 1u);
  EXPECT_EQ(questioner_.asked[0].caption, kIniWriteErrorCaption);
  EXPECT_EQ(questioner_.asked[0].text, stores_.Data().KovaltIni().string());
}

TEST_F(GlobalSettingsTest, SubfolderChangeMovesTheDataFilesIntoDocuments) {
  stdfs::create_directories(home_.Path() / "Documents");
  const DataPaths old_data = stores_.Data();
  ProfileFile(old_data.KovaltIni()).WriteString("SORT_OPTION", "SIZE_MODE", "2");
  std::ofstream(old_data.FtpSiteDat()) << "site";

  GlobalSettings s = LoadFresh();
  EnvironmentSheetValues v = FillEnvironmentSheet(s, stores_);
  v.unipathmode = true;
  v.pathSub = "/Kovalt Data";  // one leading separator is dropped
  v.SIZE_MODE = 1;
  ASSERT_TRUE(ApplyEnvironmentSheet(v, s, stores_, questioner_));

  ASSERT_EQ(questioner_.asked.size(), 1u);
  EXPECT_EQ(questioner_.asked[0].text, kCopySettingsQuestion);
  const stdfs::path moved = home_.Path() / "Documents/Kovalt Data/";
  EXPECT_EQ(stores_.Data().folder, moved);
  EXPECT_EQ(s.pathSub, "Kovalt Data");
  EXPECT_TRUE(stdfs::exists(moved / "ftpsite.dat"));
  EXPECT_EQ(ProfileFile(moved / "kovalt.ini").GetInt("SORT_OPTION", "SIZE_MODE", 0), 1);
  EXPECT_EQ(LoadFresh().SIZE_MODE, 1);
}

TEST_F(GlobalSettingsTest, SubfolderChangeDeclinedStillStoresTheNewLocation) {
  stdfs::create_directories(home_.Path() / "Documents/Sub");
  GlobalSettings s = LoadFresh();
  EnvironmentSheetValues v = FillEnvironmentSheet(s, stores_);
  v.unipathmode = true;
  v.pathSub = "Sub/";
  questioner_.answers = {Answer::kCancel};
  ASSERT_TRUE(ApplyEnvironmentSheet(v, s, stores_, questioner_));
  EXPECT_EQ(stores_.User().GetString("config", "pathSub", ""), "Sub");
  EXPECT_EQ(stores_.Data().folder, home_.Path() / "Documents/Sub/");
  EXPECT_FALSE(stdfs::exists(home_.Path() / "Documents/Sub/kovalt.ini"));
}

TEST(LeadingNumberTest, ReadsLikeTheCLibraryButWithAFixedDecimalPoint) {
  struct Case {
    const char* text;
    double whole;
    double fraction;
  } cases[] = {
      {"1423.5", 1423, 1423.5}, {" 200", 200, 200},     {"+12.25kb", 12, 12.25},
      {"abc", 0, 0},            {"", 0, 0},             {"-3.5", -3, -3.5},
      {"1,5", 1, 1},            {"99999999999", 99999999999.0, 99999999999.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeadingNumber(c.text, true), c.whole) << c.text;
    EXPECT_EQ(LeadingNumber(c.text, false), c.fraction) << c.text;
  }
}

}  // namespace
}  // namespace kovalt
