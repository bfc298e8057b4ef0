// Test support for the dialogs: a fresh user with both settings stores and a scripted
// questioner, the keys a store file holds, and controls found by their numbers.
#pragma once

#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/settings/settings_stores.h"
#include "support/scripted_questioner.h"
#include "support/temp_home.h"

namespace kovalt::test {

class DialogFixture {
 public:
  DialogFixture() : stores_(home_.Path() / ".config/Harbrook/Kovalt.conf") {}

  SettingsStores& Stores() { return stores_; }
  GlobalSettings& Settings() { return settings_; }
  ScriptedQuestioner& Questions() { return questioner_; }
  const std::filesystem::path& Home() const { return home_.Path(); }
  TempHome& HomeFolder() { return home_; }

  // Reads the held settings anew from the stores, as a program start does.
  void Reload() {
    settings_ = GlobalSettings();
    LoadAllSettings(settings_, stores_, 1600, 1000);
  }

 private:
  TempHome home_;
  SettingsStores stores_;
  GlobalSettings settings_;
  ScriptedQuestioner questioner_;
};

// Returns "section/key" for every key line of a store file (none when it does not exist).
inline std::set<std::string> StoredKeys(const std::filesystem::path& file) {
  std::set<std::string> keys;
  std::ifstream in(file);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with('[') && line.ends_with(']')) {
      section = line.substr(1, line.size() - 2);
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      keys.insert(section + "/" + line.substr(0, eq));
    }
  }
  return keys;
}

// Returns the control of type T numbered id below parent; fails the test when it is missing.
template <typename T>
T* Control(QWidget* parent, int id) {
  T* control = parent->findChild<T*>(QString::number(id));
  if (control == nullptr) QTest::qFail(qPrintable(QStringLiteral("no control %1").arg(id)),
                                       __FILE__, __LINE__);
  return control;
}

}  // namespace kovalt::test
