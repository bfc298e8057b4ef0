#include "gui/extension_set_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/app/settings_stores.h"
#include "gui/app_context.h"
#include "support/scripted_questioner.h"
#include "support/temp_home.h"

namespace kovalt::gui {
namespace {

class ConversionTest : public ::testing::Test {
 protected:
  ConversionTest()
      : stores_(home_.Path() / ".config/Harbrook/Kovalt.conf"),
        app_(stores_, questions_, 1600, 1000) {
    std::filesystem::create_directories(old_);
    // Two sets in CP932, as an older version wrote them: 画像 / jpg,png and txt / txt.
    std::ofstream(old_ / "extsets.txt", std::ios::binary)
        << "\x89\xe6\x91\x9c\r\njpg,png\r\ntxt\r\ntxt\r\n";
    std::ofstream(old_ / "ftpsite.dat", std::ios::binary) << "site";
  }

  test::TempHome home_;
  test::ScriptedQuestioner questions_;
  SettingsStores stores_;
  AppContext app_;
  std::filesystem::path old_ = home_.Path() / "Documents";
};

TEST_F(ConversionTest, OkTakesTheOldSetsAndFilesOver) {
  questions_.answers = {Answer::kOk, Answer::kOk, Answer::kOk, Answer::kOk};
  // The chooser starts where the old file is, and the data folder exists by then.
  PrepareDataFiles(app_, [&](const QString& start) {
    EXPECT_EQ(start.toStdString(), old_.string());
    EXPECT_TRUE(std::filesystem::is_directory(app_.Data().folder));
    return QString::fromStdString(old_.string());
  });
  ASSERT_EQ(app_.extension_sets.size(), 2u);
  EXPECT_EQ(app_.extension_sets[0].name, "画像");
  EXPECT_EQ(app_.extension_sets[0].entry_text, "jpg,png");
  EXPECT_TRUE(std::filesystem::exists(app_.Data().FtpSiteDat()));
  EXPECT_EQ(questions_.asked.back().text, "以前の拡張子セットファイルの変換が成功しました");
  EXPECT_EQ(app_.settings.SubFixed, 1);
  EXPECT_EQ(stores_.User().GetInt("config", "SubFixed", 0), 1);

  // Asked once only.
  const std::size_t asked = questions_.asked.size();
  PrepareDataFiles(app_, [](const QString&) { return QString(); });
  EXPECT_EQ(questions_.asked.size(), asked);
}

TEST_F(ConversionTest, AUserWithoutAnOldFileIsNotAsked) {
  std::filesystem::remove(old_ / "extsets.txt");
  bool chooser_shown = false;
  PrepareDataFiles(app_, [&](const QString&) {
    chooser_shown = true;
    return QString();
  });
  EXPECT_TRUE(questions_.asked.empty());
  EXPECT_FALSE(chooser_shown);
  EXPECT_EQ(app_.settings.SubFixed, 0);  // offered once such a file turns up
}

TEST_F(ConversionTest, CancelOrAMissingFolderConvertsNothing) {
  questions_.answers = {Answer::kCancel};
  PrepareDataFiles(app_, [&](const QString&) { return QString::fromStdString(old_.string()); });
  EXPECT_TRUE(app_.extension_sets.empty());
  EXPECT_EQ(app_.settings.SubFixed, 1);

  questions_.asked.clear();
  const auto absent = [&](const QString&) {
    return QString::fromStdString((home_.Path() / "absent").string());
  };
  EXPECT_FALSE(ConvertOldExtensionSets(app_, absent, QString()));
  ASSERT_EQ(questions_.asked.size(), 1u);
  EXPECT_EQ(questions_.asked[0].text,
            "指定のサブフォルダが存在していないため元からのコピーはできません。");
  EXPECT_FALSE(std::filesystem::exists(app_.Data().ExtSetsFile()));
}

}  // namespace
}  // namespace kovalt::gui
