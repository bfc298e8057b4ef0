// The data files at start-up: the one-time offer to take over an older extension set file
// (extsets.txt) and the main settings files from another folder, then the set list.
#pragma once

#include <QString>
#include <functional>

namespace kovalt::gui {

class AppContext;

// Asks for a folder ("コピー元フォルダを選択してください。"), starting in start; empty when
// cancelled.
using FolderChooser = std::function<QString(const QString& start)>;

// Returns the folder holding an extension set file of an older version (extsets.txt): the
// data folder or the documents folder, or an empty text when neither has one.
QString OldExtensionSetFolder(const AppContext& app);

// While config/SubFixed is 0 and an older extension set file exists, offers the conversion
// once and then stores SubFixed 1 whatever the answer (a user who never had such a file is
// not asked); afterwards reads the extension sets of the data folder into app.
void PrepareDataFiles(AppContext& app, const FolderChooser& choose_folder);

// Copies extsets.txt of a chosen folder (the chooser starts in start) into the data folder as
// extsets_unicd.txt and, when asked, kovalt.ini, ftpsite.dat and locallan.dat. The data folder
// is made first. Returns true on success.
bool ConvertOldExtensionSets(AppContext& app, const FolderChooser& choose_folder,
                             const QString& start);

}  // namespace kovalt::gui
