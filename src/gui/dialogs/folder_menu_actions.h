// The folder list's context-menu items that reach outside the program: "エクスプローラ" opens
// an entry with the desktop's file manager (xdg-open), "FTPツール１の起動" starts the FTP tool
// without a shell, and "UP"/"DOWN" apply only to drive-letter addresses.
#pragma once

#include <QUrl>
#include <functional>
#include <optional>
#include <string_view>

#include "core/app/launch_tools.h"
#include "core/settings/global_settings.h"
#include "core/settings/question.h"

class QMenu;

namespace kovalt::gui {

// Returns true for an address of the drive-letter form "X:" (a letter and a colon, as a
// settings file made on Windows holds), the only addresses "UP" and "DOWN" change.
bool IsDriveLetterAddress(std::string_view address);

// Enables "UP" (32858) and "DOWN" (32859) in a context menu, found by their objectNames
// among its actions and submenus, for drive-letter addresses only.
void EnableDriveLetterActions(QMenu& menu, std::string_view address);

// Returns the URL the desktop opens for a folder address: a local path as a file URL, a share
// (//server/share/...) as an smb URL, an ftp:// or ftps:// address as it is; an empty URL for
// the profile forms (ftp://<name>, LAN://<name>), which only the program can resolve.
QUrl FolderAddressUrl(std::string_view address);

class FolderMenuActions {
 public:
  // Finds an FTP site profile by its stored name ("<name>").
  using ProfileLookup = std::function<std::optional<FtpToolProfile>(std::string_view name)>;
  using Opener = std::function<bool(const QUrl&)>;

  // settings gives the FTP tool (kickOtherFtp); lookup may be empty while no profiles exist.
  FolderMenuActions(const GlobalSettings& settings, Questioner& questioner,
                    ProfileLookup lookup = {});

  // "エクスプローラ": returns true when the address was handed to the desktop.
  bool OpenInFileManager(std::string_view address);

  // "FTPツール１の起動": starts the FTP tool with the address, or for a profile address with
  // the profile's URL, as its one argument. A missing tool is told with message 213; a
  // profile that cannot be found launches nothing. Returns true when the tool was started.
  bool LaunchFtpTool(std::string_view address);

  // Replaces the desktop's opener (QDesktopServices::openUrl).
  void SetOpener(Opener opener) { opener_ = std::move(opener); }

 private:
  const GlobalSettings& settings_;
  Questioner& questioner_;
  ProfileLookup lookup_;
  Opener opener_;
};

}  // namespace kovalt::gui
