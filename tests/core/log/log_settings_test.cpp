#include <gtest/gtest.h>

#include <string>

#include "core/log/log_file_set.h"
#include "core/log/log_settings.h"
#include "core/settings/global_settings.h"
#include "platform/fs/user_folders.h"
#include "platform/store/profile_file.h"

namespace kovalt {
namespace {

TEST(LogSettingsTest, ReadsPositionsAndFallsBackOnShortStrings) {
  const std::string settings = "41103";
  EXPECT_EQ(LogFileNameRule(settings), '4');
  EXPECT_FALSE(LogAppends(settings));
  EXPECT_TRUE(LogToArchive(settings));
  EXPECT_FALSE(LogEveryComparedFile(settings));
  EXPECT_EQ(LogLevel(settings), 3);

  // A settings file may carry fewer than five characters; the rest are those of "30000".
  EXPECT_EQ(LogFileNameRule("1"), '1');
  EXPECT_TRUE(LogAppends("1"));
  EXPECT_EQ(LogLevel("1"), 0);
  EXPECT_EQ(LogLevel("0000x"), 0);

  std::string short_settings = "2";
  SetLogSetting(short_settings, LogSettingPos::kLogLevel, '2');
  EXPECT_EQ(short_settings, "20002");
  EXPECT_EQ(LogLevelCharFromSetting(3), '3');
  EXPECT_EQ(LogLevelCharFromSetting(-1), '0');
  EXPECT_EQ(LogLevelCharFromSetting(12), '0');
}

TEST(LogFileSetTest, OkRebuildsTheFiveCharactersAndTheCreateLogMember) {
  SyncSet set;
  set.form.log_settings = "31011";
  set.doc.create_log = 0;  // the dialog opens with the member, not position 2
  LogFileSetValues values = FillLogFileSet(set);
  EXPECT_EQ(values.file_name_rule, 3);
  EXPECT_EQ(values.append_mode, 1);
  EXPECT_FALSE(values.create_log);
  EXPECT_EQ(values.message_scope, 1);
  EXPECT_EQ(values.level_text, "1");

  struct Case {
    int rule;
    int append;
    bool create;
    int scope;
    std::string level_text;
    std::string expected;
  };
  const Case cases[] = {
      {4, 0, true, 0, "2", "40102"},
      {0, 1, false, 1, "", "01010"},     // empty level text is level 0
      {-1, 0, true, 1, "31", "30113"},   // no selection keeps the rule; first character only
      {2, 0, false, 0, "３", "20000"},   // a full-width digit would break the layout
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    SyncSet edited = set;
    values.file_name_rule = c.rule;
    values.append_mode = c.append;
    values.create_log = c.create;
    values.message_scope = c.scope;
    values.level_text = c.level_text;
    values.fixed_log_name = "run.log";
    const char level = ApplyLogFileSet(values, edited);
    EXPECT_EQ(edited.form.log_settings, c.expected);
    EXPECT_EQ(level, c.expected[4]);
    EXPECT_EQ(edited.doc.create_log, c.create ? 1 : 0);
    EXPECT_EQ(edited.form.fixed_log_name, "run.log");
  }
}

TEST(LogFileSetTest, LevelGoesToKovaltIniAndTheHeldSettings) {
  fs::PrivateTempFolder scratch;
  ProfileFile ini(scratch.Path() / "kovalt.ini");
  ASSERT_TRUE(ini.WriteString("SYNCHRO_OPTION", "ATTRIBUTE", "1"));
  GlobalSettings settings;
  ASSERT_TRUE(StoreLogLevel('3', settings, ini));
  EXPECT_EQ(ini.GetString("SYNCHRO_OPTION", "LOGLEVEL", ""), "3");
  EXPECT_EQ(ini.GetString("SYNCHRO_OPTION", "ATTRIBUTE", ""), "1");
  EXPECT_EQ(settings.LOGLEVEL, 3);
}

}  // namespace
}  // namespace kovalt
