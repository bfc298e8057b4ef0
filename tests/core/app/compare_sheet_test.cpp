// The comparison settings sheet's model: where the local group comes from and where OK puts
// it, and that the FTP group always goes to the global settings.
#include "core/app/compare_sheet.h"

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace kovalt {
namespace {

class CompareSheetTest : public ::testing::Test {
 protected:
  test::TempHome home_;
  SettingsStores stores_;
  GlobalSettings settings_;

  bool Stored(std::string_view key) {
    return stores_.User().GetString("synchro", key, "absent") != "absent";
  }
};

TEST_F(CompareSheetTest, LocalGroupComesFromTheSetOnlyWhileItKeepsItsOwn) {
  settings_.ICMP = 1;
  settings_.IOVERSIZE = 4;
  settings_.ForceSmallCopy = 2;  // only the value 1 counts as on
  SyncSet set;
  set.form.compare = {3, 7, 0, 5, 0};

  CompareSheetValues from_global = FillCompareSheet(settings_, &set);
  EXPECT_EQ(from_global.local, (CompareGroupValues{1, true, 4}));
  EXPECT_EQ(from_global.difidx, 2);
  EXPECT_FALSE(from_global.embedded);
  EXPECT_FALSE(from_global.ForceSmallCopy);
  EXPECT_EQ(FillCompareSheet(settings_, nullptr), from_global);

  set.form.compare.embedded = 1;
  const CompareSheetValues from_set = FillCompareSheet(settings_, &set);
  EXPECT_EQ(from_set.local, (CompareGroupValues{3, false, 5}));
  EXPECT_EQ(from_set.difidx, 7);
  EXPECT_TRUE(from_set.embedded);
}

TEST_F(CompareSheetTest, EmbeddedCheckKeepsTheLocalGroupOutOfTheGlobalStore) {
  SyncSet set;
  CompareSheetValues v = FillCompareSheet(settings_, &set);
  v.local = {2, false, 1};
  v.embedded = true;
  v.ftp = {3, false, 6};
  v.ThinkCharLarge = false;
  v.ForceSmallCopy = true;

  EXPECT_TRUE(ApplyCompareSheet(v, settings_, stores_, &set));
  EXPECT_EQ(set.form.compare, (CompareBlock{2, 2, 0, 1, 1}));
  for (auto key : {"ICMP", "DIFIDX", "bIsSumCheck", "IOVERSIZE"}) EXPECT_FALSE(Stored(key)) << key;
  EXPECT_EQ(settings_.ICMP, 0);
  EXPECT_EQ(stores_.User().GetInt("synchro", "ICMPFTP", -1), 3);
  EXPECT_EQ(stores_.User().GetInt("synchro", "bIsSumCheckFTP", -1), 0);
  EXPECT_EQ(stores_.User().GetInt("synchro", "IOVERSIZEFTP", -1), 6);
  EXPECT_EQ(stores_.User().GetInt("synchro", "ThinkCharLarge", -1), 0);
  EXPECT_EQ(stores_.User().GetInt("synchro", "ForceSmallCopy", -1), 1);
}

TEST_F(CompareSheetTest, WithoutTheCheckTheGlobalStoreTakesTheLocalGroup) {
  struct Case {
    const char* name;
    bool have_set;
    std::uint8_t set_embedded_before;
    bool check;
    bool set_changed;
  } cases[] = {
      {"no settings window, check ignored", false, 0, true, false},
      {"set without its own copy", true, 0, false, false},
      {"set gives its copy up", true, 1, false, true},
  };
  for (const Case& c : cases) {
    test::TempHome home;
    SettingsStores stores;
    GlobalSettings settings;
    SyncSet set;
    set.form.compare = {1, 9, 1, 3, c.set_embedded_before};
    CompareSheetValues v = FillCompareSheet(settings, c.have_set ? &set : nullptr);
    v.local = {3, true, 5};
    v.embedded = c.check;
    EXPECT_EQ(ApplyCompareSheet(v, settings, stores, c.have_set ? &set : nullptr), c.set_changed)
        << c.name;
    EXPECT_EQ(set.form.compare.embedded, 0) << c.name;
    EXPECT_EQ(stores.User().GetInt("synchro", "ICMP", -1), 3) << c.name;
    EXPECT_EQ(stores.User().GetInt("synchro", "IOVERSIZE", -1), 5) << c.name;
    EXPECT_EQ(stores.User().GetInt("synchro", "bIsSumCheck", -1), 1) << c.name;
    EXPECT_EQ(settings.ICMP, 3) << c.name;
  }
}

}  // namespace
}  // namespace kovalt
