// The data files at start-up: the one-time offer to take over an older extension set file
// (extsets.txt) and the main settings files from another folder, then the set list.
#pragma once

#include <QString>
#include <functional>

namespace kovalt::gui {

class AppContext;

// Asks for a folder ("コピー元フォルダを選択してください。"); empty when cancelled.
using FolderChooser = std::function<QString()>;

// While config/SubFixed is 0, offers the conversion once and then stores SubFixed 1 whatever
// the answer; afterwards reads the extension sets of the data folder into app.
void PrepareDataFiles(AppContext& app, const FolderChooser& choose_folder);

// Copies extsets.txt of a chosen folder into the data folder as extsets_unicd.txt and, when
// asked, kovalt.ini, ftpsite.dat and locallan.dat. Returns true on success.
bool ConvertOldExtensionSets(AppContext& app, const FolderChooser& choose_folder);

}  // namespace kovalt::gui
