// One global setting changed from typed text: the rule of every key, refusals that leave the
// stores as they were, and values that reach the store and the held settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/app/environment_sheet.h"
#include "core/app/setting_change.h"
#include "core/settings/settings_keys.h"
#include "support/scripted_questioner.h"
#include "support/temp_home.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

// Binary mode keeps the bytes unchanged for the byte-for-byte comparisons.
std::string Slurp(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Collects "section/key" for every int and text key of the table and requires the rules to cover
// exactly that set, with none missing and none extra. Each rule must also have a unique bare key,
// non-empty help, and a default text that passes its own check.
TEST(SettingRulesTest, EveryKeyOfTheTableHasOneRuleWithHelpAndItsDefaultPasses) {
  std::set<std::string> table;
  for (const IntKey& k : IntKeys()) table.insert(std::string(k.section) + "/" + std::string(k.key));
  for (const TextKey& k : TextKeys()) {
    table.insert(std::string(k.section) + "/" + std::string(k.key));
  }
  std::set<std::string> ruled;
  std::set<std::string> names;
  for (const SettingRule& rule : SettingRules()) {
    ruled.insert(std::string(rule.section) + "/" + std::string(rule.key));
    // A bare key must name one setting only.
    EXPECT_TRUE(names.insert(std::string(rule.key)).second) << rule.key;
    EXPECT_FALSE(rule.help.empty()) << rule.key;
    EXPECT_EQ(CheckSettingValue(rule, DefaultSettingText(rule)), std::nullopt) << rule.key;
  }
  EXPECT_EQ(ruled, table);
}

TEST(SettingRulesTest, ValuesAreCheckedAgainstTheirRule) {
  // Thirty-one comma-separated items, one past the limit of 30 the ASCII_EXT case expects.
  const std::string thirty_one = "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z,0,1,2,3,4";
  const struct Case {
    const char* name;
    std::string value;
    // A refusal passes when this text appears anywhere in the returned reason.
    const char* refusal;  // a piece of the reason; nullptr: accepted
  } cases[] = {
      {"ATTRIBUTE", "0", nullptr},
      {"ATTRIBUTE", "3", "from 0 to 2"},
      {"ATTRIBUTE", "2x", "from 0 to 2"},
      {"ATTRIBUTE", "", "from 0 to 2"},
      {"bNoConfirm", "1", nullptr},
      {"bNoConfirm", "2", "0 or 1"},
      {"EXECSORT", "-1", nullptr},
      {"EXECSORT", "-2", "from -1 to 1"},
      {"DIFIDX", "-40", nullptr},
      {"DIFIDX", "9999999999", "whole number"},
      {"MEDIA_SIZE", "1423.5", nullptr},
      {"MEDIA_SIZE", "150", "200Kバイト以上を設定してください"},
      {"MEDIA_SIZE", "1423.5KB", "number of kilobytes"},
      {"MEDIA_SIZE", "inf", "200Kバイト以上を設定してください"},
      {"MEDIA_SIZE", "99999999999999999", "at most 16 characters"},  // more than the edit takes
      {"iWide", "", nullptr},
      {"iWide", "640", nullptr},
      {"iWide", "-3", "at least 0"},
      {"MAXWIDE", "12", nullptr},
      {"pathSub", "/Kovalt Data", nullptr},  // one leading separator is dropped, as the sheet does
      {"pathSub", "//home/me", "not a full path"},
      {"pathSub", "a/../../b", "\"..\""},
      {"ASCII_EXT", "-", nullptr},
      {"ASCII_EXT", "txt,csv,htm", nullptr},
      {"ASCII_EXT", "txt,,htm", "none of them empty"},
      {"ASCII_EXT", "markdown", "at most 6"},
      {"ASCII_EXT", thirty_one, "at most 30"},
      {"SEPARATOR", "\\t", nullptr},
      {"SEPARATOR", "\"", "double quote"},
      {"kickAppName", "/usr/bin/meld", nullptr},
      {"kickAppName", "a\nb", "one line"},
      {"kickAppName", "/opt/\xE9" "dit", "UTF-8"},
  };
  for (const Case& c : cases) {
    const SettingRule* rule = FindSettingByName(c.name);
    ASSERT_NE(rule, nullptr) << c.name;
    const auto refusal = CheckSettingValue(*rule, c.value);
    if (c.refusal == nullptr) {
      EXPECT_EQ(refusal, std::nullopt) << c.name << " " << c.value;
    } else {
      ASSERT_TRUE(refusal.has_value()) << c.name << " " << c.value;
      EXPECT_NE(refusal->find(c.refusal), std::string::npos) << c.name << ": " << *refusal;
    }
  }
}

// Lookup ignores case, and the section may be left out. A section that does not hold the key finds
// nothing.
TEST(SettingRulesTest, NamesAreFoundWithOrWithoutSectionAndCase) {
  EXPECT_EQ(FindSettingByName("attribute"), FindSettingByName("SYNCHRO_OPTION/ATTRIBUTE"));
  EXPECT_EQ(FindSettingByName("synchro_option/Attribute")->key, "ATTRIBUTE");
  EXPECT_EQ(FindSettingByName("BaseUse/ATTRIBUTE"), nullptr);
  EXPECT_EQ(FindSettingByName("NoSuchKey"), nullptr);
}

class SettingChangeTest : public ::testing::Test {
 protected:
  // Members, home_ included, are built before this body runs, so the stores load from the
  // temporary home with a 1920x1080 screen.
  SettingChangeTest() { LoadAllSettings(settings_, stores_, 1920, 1080); }

  // FindSettingByName is dereferenced unchecked, so tests must pass existing names. An empty
  // return means the change was accepted.
  std::string Change(std::string_view name, std::string_view value) {
    return ChangeSetting(*FindSettingByName(name), value, settings_, stores_, questioner_);
  }
  // A fresh load from the stores shows what was written, not what settings_ holds.
  GlobalSettings Reloaded() {
    GlobalSettings s;
    LoadAllSettings(s, stores_, 1920, 1080);
    return s;
  }

  test::TempHome home_;
  SettingsStores stores_;
  GlobalSettings settings_;
  test::ScriptedQuestioner questioner_;
};

TEST_F(SettingChangeTest, AcceptedValuesReachTheHeldSettingsAndTheirStore) {
  ASSERT_EQ(Change("ATTRIBUTE", "0"), "");
  ASSERT_EQ(Change("bNoConfirm", "1"), "");
  ASSERT_EQ(Change("kickAppName", "/usr/bin/meld --diff"), "");
  EXPECT_EQ(settings_.ATTRIBUTE, 0);
  const GlobalSettings stored = Reloaded();
  EXPECT_EQ(stored.ATTRIBUTE, 0);
  EXPECT_EQ(stored.bNoConfirm, 1);
  EXPECT_EQ(stored.kickAppName, "/usr/bin/meld --diff");
  EXPECT_EQ(ProfileFile(stores_.Data().KovaltIni()).GetString("SYNCHRO_OPTION", "ATTRIBUTE", ""),
            "0");
  // bNoConfirm lands in the user store under BaseUse, while ATTRIBUTE goes to the data folder's
  // kovalt.ini under SYNCHRO_OPTION.
  EXPECT_EQ(stores_.User().GetString("BaseUse", "bNoConfirm", ""), "1");
  EXPECT_EQ(SettingFile(*FindSettingByName("ATTRIBUTE"), stores_), stores_.Data().KovaltIni());

  // The cabinet limit follows the typed size at once, as after the cabinet page.
  ASSERT_EQ(Change("MEDIA_SIZE", "1423.5"), "");
  // 1423.5 kilobytes times 1024 is 1457664 bytes.
  EXPECT_EQ(settings_.media_size_bytes, 1457664);
}

// Two accepted changes first make both files exist. Then three refusals must leave their bytes,
// the held value and the questioner untouched.
TEST_F(SettingChangeTest, RefusedValueLeavesBothStoresByteForByte) {
  ASSERT_EQ(Change("ATTRIBUTE", "1"), "");
  ASSERT_EQ(Change("bRecentUse", "1"), "");
  const std::string ini = Slurp(stores_.Data().KovaltIni());
  const std::string user = Slurp(stores_.User().Path());
  EXPECT_NE(Change("ATTRIBUTE", "5"), "");
  EXPECT_NE(Change("MEDIA_SIZE", "100"), "");
  EXPECT_NE(Change("bRecentUse", "yes"), "");
  EXPECT_EQ(Slurp(stores_.Data().KovaltIni()), ini);
  EXPECT_EQ(Slurp(stores_.User().Path()), user);
  EXPECT_EQ(settings_.ATTRIBUTE, 1);
  EXPECT_TRUE(questioner_.asked.empty());
}

TEST_F(SettingChangeTest, UnwritableStoreIsReportedWithItsPath) {
  // A directory in the ini's place makes the write fail, and the reason must name that path.
  stdfs::create_directories(stores_.Data().KovaltIni());
  const std::string failure = Change("SIZE_MODE", "2");
  EXPECT_NE(failure.find(stores_.Data().KovaltIni().string()), std::string::npos) << failure;
}

// Only turning unipathmode on moves the data folder into Documents with the subfolder, and it asks
// once whether to copy the settings. The default scripted answer lets them come along, since
// ATTRIBUTE still reloads as 0 there.
TEST_F(SettingChangeTest, MovedDataFolderTakesTheSettingsFilesAlongWhenTheUserAgrees) {
  stdfs::create_directories(home_.Path() / "Documents");
  ASSERT_EQ(Change("ATTRIBUTE", "0"), "");  // a kovalt.ini to take along
  // The subfolder alone does not move anything while unipathmode is off.
  ASSERT_EQ(Change("pathSub", "/Kovalt Data"), "");
  EXPECT_TRUE(questioner_.asked.empty());
  ASSERT_EQ(Change("unipathmode", "1"), "");
  ASSERT_EQ(questioner_.asked.size(), 1u);
  EXPECT_EQ(questioner_.asked[0].text, kCopySettingsQuestion);
  EXPECT_EQ(stores_.Data().folder, home_.Path() / "Documents/Kovalt Data/");
  EXPECT_EQ(Reloaded().pathSub, "Kovalt Data");
  EXPECT_EQ(Reloaded().ATTRIBUTE, 0);

  // Declined: the folder moves back, and what it holds stays where it was.
  questioner_.answers = {Answer::kCancel};
  // After declining, a later write goes to the old folder, so the Documents copy has no SIZE_MODE.
  ASSERT_EQ(Change("unipathmode", "0"), "");
  EXPECT_EQ(stores_.Data().folder, home_.Path() / ".local/share/Kovalt/");
  ASSERT_EQ(Change("SIZE_MODE", "2"), "");
  EXPECT_EQ(ProfileFile(home_.Path() / "Documents/Kovalt Data/kovalt.ini")
                .GetString("SORT_OPTION", "SIZE_MODE", ""),
            "");
}

}  // namespace
}  // namespace kovalt
