// File-type registration for the user: the desktop entry and the MIME types of .kvt and .kvs
// under the user's data folder, written at start-up when missing (no root needed). A system
// install (cmake --install) brings the same files.
#pragma once

#include <QString>

namespace kovalt::gui {

struct RegistrationResult {
  bool desktop_written = false;
  bool mime_written = false;
  bool icon_written = false;
};

// Returns the desktop entry that starts program with a file.
QString DesktopEntryText(const QString& program);

// Returns the shared-mime-info description of the two file types.
QString MimeTypesXml();

// Writes data_home/applications/kovalt.desktop, data_home/mime/packages/kovalt-mime.xml and
// the icon data_home/icons/hicolor/scalable/apps/kovalt.svg when they are missing, then, with refresh_caches, asks the desktop's tools (when installed)
// to refresh their caches. Returns what was written; failures are silent. Nothing is
// registered for a program path shorter than 11 characters (not started from a real path).
RegistrationResult RegisterFileTypes(const QString& data_home, const QString& program,
                                     bool refresh_caches = true);

// Returns $XDG_DATA_HOME, or ~/.local/share.
QString UserDataHome();

}  // namespace kovalt::gui
