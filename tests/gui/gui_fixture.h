// Test support for the desktop program: a fresh user with a main frame whose questions are
// answered by a script, and folder trees with chosen modification times.
#pragma once

#include <QApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/settings/settings_stores.h"
#include "gui/app_context.h"
#include "gui/main_frame.h"
#include "support/scripted_questioner.h"
#include "support/temp_home.h"

namespace kovalt::test {

class GuiFixture {
 public:
  GuiFixture()
      : stores_(home_.Path() / ".config/Harbrook/Kovalt.conf"),
        app_(stores_, questioner_, 1600, 1000) {}

  // Makes the main frame (after a test changed the settings it starts with).
  gui::CMainFrame& Frame() {
    if (!frame_) {
      frame_ = std::make_unique<gui::CMainFrame>(app_);
      frame_->resize(1280, 860);
      frame_->show();
    }
    return *frame_;
  }

  // Takes the main frame down, as the program's end does.
  void DestroyFrame() { frame_.reset(); }

  gui::AppContext& App() { return app_; }
  ScriptedQuestioner& Questions() { return questioner_; }
  const std::filesystem::path& Home() const { return home_.Path(); }

  // Writes a file of size bytes under root with the modification time base + minutes.
  static void WriteFile(const std::filesystem::path& path, std::size_t size, int minutes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(path, base + std::chrono::minutes(minutes));
  }

 private:
  TempHome home_;
  ScriptedQuestioner questioner_;
  SettingsStores stores_;
  gui::AppContext app_;
  std::unique_ptr<gui::CMainFrame> frame_;
};

// Two folders whose compare gives one row of each kind: a.txt newer at the base (update),
// b.txt the same, c.txt missing at the comparison folder, e.txt newer at the comparison
// folder; d.txt exists only there (a delete target).
inline void MakeComparedPair(const std::filesystem::path& base,
                             const std::filesystem::path& comp) {
  GuiFixture::WriteFile(base / "a.txt", 3000, 60);
  GuiFixture::WriteFile(comp / "a.txt", 1000, 0);
  GuiFixture::WriteFile(base / "b.txt", 2000, 10);
  GuiFixture::WriteFile(comp / "b.txt", 2000, 10);
  GuiFixture::WriteFile(base / "c.txt", 1536, 20);
  GuiFixture::WriteFile(base / "e.txt", 500, 0);
  GuiFixture::WriteFile(comp / "e.txt", 700, 90);
  GuiFixture::WriteFile(comp / "d.txt", 10, 5);
}

}  // namespace kovalt::test
