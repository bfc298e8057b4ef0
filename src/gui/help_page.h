// The help page (hlphtm/kovalt_local.html) and the program's icon.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace kovalt::gui {

// The folders searched for hlphtm/kovalt_local.html, in order: beside the program (a build
// tree), then the installed data folder.
QStringList HelpFolders();

// Returns the first existing kovalt_local.html in folders, or an empty text.
QString HelpPagePath(const QStringList& folders = HelpFolders());

// The application icon (the SVG that is also installed with the desktop entry).
QIcon ProgramIcon();

}  // namespace kovalt::gui
