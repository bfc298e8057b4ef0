/*
 * Finds the help page in a fixed list of folders and loads the program icon from the Qt resources.
 */
#include "gui/help_page.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kovalt::gui {

QStringList HelpFolders() {
  const QString program_dir = QCoreApplication::applicationDirPath();
  // Searched in this order: the program's folder, the compile-time data folder, then a share
  // folder relative to the program.
  return {program_dir + QStringLiteral("/hlphtm"),
          QStringLiteral(KOVALT_DATA_DIR "/kovalt/hlphtm"),
          program_dir + QStringLiteral("/../share/kovalt/hlphtm")};
}

QString HelpPagePath(const QStringList& folders) {
  for (const QString& folder : folders) {
    const QFileInfo page(folder + QStringLiteral("/kovalt_local.html"));
    // Returns the canonical path of the first match, so links and ".." are resolved; an empty
    // QString when no folder holds the file.
    if (page.isFile()) return page.canonicalFilePath();
  }
  return {};
}

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/kovalt/kovalt.svg")); }

}  // namespace kovalt::gui
