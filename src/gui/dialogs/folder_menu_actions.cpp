/*
 * Decides how a folder address leaves the program. IsDriveLetterAddress recognises "X:" addresses,
 * and EnableDriveLetterActions enables or disables two menu actions by that test. FolderAddressUrl
 * turns the parsed address form into a URL the desktop can open, or an empty URL where it cannot.
 * FolderMenuActions keeps the settings, questioner, profile lookup and a replaceable opener.
 * OpenInFileManager goes through that opener, while LaunchFtpTool checks the tool, resolves a
 * profile name and starts the tool detached.
 */
#include "gui/dialogs/folder_menu_actions.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QProcess>
#include <QStringList>

#include "core/target/target_address.h"
#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

bool IsDriveLetterAddress(std::string_view address) {
  // The size check comes before reading index 1: "C:" passes, "C" and "1:" fail.
  if (address.size() < 2 || address[1] != ':') return false;
  const char c = address[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void EnableDriveLetterActions(QMenu& menu, std::string_view address) {
  const bool drive = IsDriveLetterAddress(address);
  // findChildren searches recursively by default, so actions inside submenus are found too; a
  // non-drive address disables both actions.
  for (QAction* action : menu.findChildren<QAction*>()) {
    if (action->objectName() == QStringLiteral("32858") ||
        action->objectName() == QStringLiteral("32859")) {
      action->setEnabled(drive);
    }
  }
}

QUrl FolderAddressUrl(std::string_view address) {
  const TargetAddress parsed = ParseAddress(address);
  switch (parsed.form) {
    case AddressForm::kFtpProfile:
      // A profile's site is known only to the profile; an unclosed name is no profile.
      if (parsed.problem == AddressProblem::kNone) return {};
      return QUrl(QtText(address));
    case AddressForm::kLanProfile: return {};
    case AddressForm::kFtp: return QUrl(QtText(address));
    // The parsed path gets the "smb:" scheme in front of it, not the whole address.
    case AddressForm::kShare: return QUrl(QStringLiteral("smb:") + QtText(parsed.path));
    default: break;
  }
  // Every form not handled above, including a plain local path, becomes a file URL.
  return QUrl::fromLocalFile(QtText(address));
}

FolderMenuActions::FolderMenuActions(const GlobalSettings& settings, Questioner& questioner,
                                     ProfileLookup lookup)
    : settings_(settings),
      questioner_(questioner),
      lookup_(std::move(lookup)),
      opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

bool FolderMenuActions::OpenInFileManager(std::string_view address) {
  const QUrl url = FolderAddressUrl(address);
  // An empty URL returns false before the opener is called, so profile forms never reach the
  // desktop.
  return !url.isEmpty() && opener_(url);
}

bool FolderMenuActions::LaunchFtpTool(std::string_view address) {
  // A first call with no arguments only checks that a tool is configured; when it fails, the user
  // is told and nothing starts.
  if (!PrepareToolLaunch(settings_.kickOtherFtp, {})) {
    questioner_.Ask(kFtpToolMissingText, kFtpToolMissingCaption, QuestionButtons::kOk,
                    QuestionIcon::kExclamation);
    return false;
  }
  std::string argument(address);
  // For a profile address, a missing lookup or an unknown name returns false without any message.
  if (const auto name = FtpProfileName(address)) {
    const std::optional<FtpToolProfile> profile = lookup_ ? lookup_(*name) : std::nullopt;
    if (!profile) return false;
    argument = FtpToolUrl(*profile);
  }
  // The second call builds the program and its argument list with the single argument.
  const auto launch = PrepareToolLaunch(settings_.kickOtherFtp, std::vector{argument});
  if (!launch) return false;
  QStringList arguments;
  for (const std::string& a : launch->arguments) arguments << QtText(a);
  // The tool is started detached, without a shell; the result says whether it started.
  return QProcess::startDetached(QtText(launch->program), arguments);
}

}  // namespace kovalt::gui
