#include "gui/extension_set_conversion.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/settings/settings_stores.h"
#include "core/syncset/extension_sets.h"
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

// Opens a FIFO for writing after a grace time, which frees a reader blocked on it; records
// whether it had to.
class FifoWatch {
 public:
  explicit FifoWatch(std::filesystem::path fifo)
      : fifo_(std::move(fifo)), thread_([this] {
          for (int i = 0; i < 50 && !done_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
          if (done_) return;
          const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) {
            blocked_ = true;
            ::close(fd);
          }
        }) {}
  ~FifoWatch() { Stop(); }
  // Ends the watch; true when a reader had blocked on the FIFO.
  bool Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return blocked_;
  }

 private:
  std::filesystem::path fifo_;
  std::atomic<bool> done_{false};
  std::atomic<bool> blocked_{false};
  std::thread thread_;
};

TEST_F(ConversionTest, AFifoInPlaceOfASetFileNeverBlocksTheStart) {
  // The data folder's own set file, read at every start.
  std::filesystem::create_directories(app_.Data().folder);
  ASSERT_EQ(::mkfifo(app_.Data().ExtSetsFile().c_str(), 0600), 0);
  app_.settings.SubFixed = 1;
  {
    FifoWatch watch(app_.Data().ExtSetsFile());
    PrepareDataFiles(app_, [](const QString&) { return QString(); });
    EXPECT_FALSE(watch.Stop());
  }
  EXPECT_TRUE(app_.extension_sets.empty());

  // The old file of a chosen folder: nothing is read, the user is told, nothing is written.
  std::filesystem::remove(app_.Data().ExtSetsFile());
  std::filesystem::remove(old_ / "extsets.txt");
  ASSERT_EQ(::mkfifo((old_ / "extsets.txt").c_str(), 0600), 0);
  questions_.answers = {Answer::kOk, Answer::kCancel};
  FifoWatch watch(old_ / "extsets.txt");
  const auto chosen = [&](const QString&) { return QString::fromStdString(old_.string()); };
  EXPECT_FALSE(ConvertOldExtensionSets(app_, chosen, QString()));
  EXPECT_FALSE(watch.Stop());
  EXPECT_FALSE(std::filesystem::exists(app_.Data().ExtSetsFile()));
  ASSERT_FALSE(questions_.asked.empty());
  EXPECT_NE(questions_.asked.back().text.find("extsets.txt"), std::string::npos);
}

TEST_F(ConversionTest, AnUnreadableOldFileLeavesTheSetsAsTheyWere) {
  // A symbolic link to the old file is followed; one to a folder is not a set file.
  std::filesystem::create_directories(app_.Data().folder);
  std::ofstream(app_.Data().ExtSetsFile(), std::ios::binary) << "mine\r\ntxt\r\n";
  const auto linked = home_.Path() / "linked";
  std::filesystem::create_directories(linked);
  std::filesystem::create_directory_symlink(old_, linked / "extsets.txt");
  questions_.answers = {Answer::kOk, Answer::kCancel};
  const auto chosen = [&](const QString&) { return QString::fromStdString(linked.string()); };
  EXPECT_FALSE(ConvertOldExtensionSets(app_, chosen, QString()));
  EXPECT_EQ(ReadExtensionSetFile(app_.Data().ExtSetsFile()).size(), 1u);

  std::filesystem::remove(linked / "extsets.txt");
  std::filesystem::create_symlink(old_ / "extsets.txt", linked / "extsets.txt");
  questions_.answers = {Answer::kOk, Answer::kCancel};
  EXPECT_TRUE(ConvertOldExtensionSets(app_, chosen, QString()));
  EXPECT_EQ(ReadExtensionSetFile(app_.Data().ExtSetsFile()).size(), 2u);
}

TEST_F(ConversionTest, AConversionThatCannotWriteIsNotReportedAsDone) {
  // A file stands where the data folder should be.
  std::filesystem::path folder = app_.Data().folder;
  if (folder.filename().empty()) folder = folder.parent_path();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder.parent_path());
  std::ofstream(folder) << "not a folder";
  questions_.answers = {Answer::kOk, Answer::kOk, Answer::kCancel};
  PrepareDataFiles(app_, [&](const QString&) { return QString::fromStdString(old_.string()); });
  for (const auto& asked : questions_.asked) {
    EXPECT_NE(asked.text, "以前の拡張子セットファイルの変換が成功しました");
  }
  EXPECT_NE(questions_.asked.back().text.find("extsets_unicd.txt"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder));
  EXPECT_TRUE(app_.extension_sets.empty());
}

}  // namespace
}  // namespace kovalt::gui
