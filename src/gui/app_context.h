// What every window of the program shares: the settings stores and the loaded global
// settings, the extension sets, the start-up flags, the sort direction and the way questions
// reach the user. The main frame owns it for the life of the program.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "core/settings/global_settings.h"
#include "core/settings/question.h"
#include "core/settings/settings_stores.h"
#include "core/syncset/extension_sets.h"

namespace kovalt::gui {

// The status bar as the views and the runs see it (messages 0x483 and 0x47E).
class StatusSink {
 public:
  virtual ~StatusSink() = default;
  // Shows text by its colour code: 0 and 2 the message pane, 1 the last pane, 3 to 6 the last
  // pane on a coloured background; any other code shows nothing.
  virtual void ShowStatus(const QString& text, int colour) = 0;
  // 0 starts the progress bar with a total, 1 sets its position, other values remove it.
  virtual void StatusProgress(int op, long long value) = 0;
};

struct StartFlags {
  bool execute = false;
  bool hide = false;
};

class AppContext {
 public:
  // Loads every global setting and the extension sets of the data folder.
  AppContext(SettingsStores& stores, Questioner& questioner, int screen_width,
             int screen_height);

  SettingsStores& stores;
  GlobalSettings settings;
  Questioner* questioner;  // message boxes; tests put a script here
  StatusSink* status = nullptr;
  StartFlags flags;
  std::vector<ExtensionSet> extension_sets;  // as loaded; empty offers the built-in sets
  bool sort_second_direction = false;        // the result lists' sort direction

  // Returns the data folder as the stores define it now.
  DataPaths Data() const { return stores.Data(); }

  // Returns the extension sets the filter panels offer.
  const std::vector<ExtensionSet>& OfferedSets() const {
    return OfferedExtensionSets(extension_sets);
  }

  // Stores one held setting into its store; failures are silent, as for most keys.
  void Store(std::string_view section, std::string_view key);

  // Asks through the questioner with UTF-8 texts.
  Answer Ask(const QString& text, const QString& caption, QuestionButtons buttons,
             QuestionIcon icon);
};

}  // namespace kovalt::gui
