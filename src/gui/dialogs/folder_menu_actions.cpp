#include "gui/dialogs/folder_menu_actions.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QProcess>
#include <QStringList>

#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

bool IsDriveLetterAddress(std::string_view address) {
  if (address.size() < 2 || address[1] != ':') return false;
  const char c = address[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void EnableDriveLetterActions(QMenu& menu, std::string_view address) {
  const bool drive = IsDriveLetterAddress(address);
  for (QAction* action : menu.findChildren<QAction*>()) {
    if (action->objectName() == QStringLiteral("32858") ||
        action->objectName() == QStringLiteral("32859")) {
      action->setEnabled(drive);
    }
  }
}

QUrl FolderAddressUrl(std::string_view address) {
  if (FtpProfileName(address) || address.starts_with("LAN://")) return {};
  if (address.starts_with("ftp://") || address.starts_with("ftps://")) return QUrl(QtText(address));
  if (address.starts_with("//")) return QUrl(QStringLiteral("smb:") + QtText(address));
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
  return !url.isEmpty() && opener_(url);
}

bool FolderMenuActions::LaunchFtpTool(std::string_view address) {
  if (!PrepareToolLaunch(settings_.kickOtherFtp, {})) {
    questioner_.Ask(kFtpToolMissingText, kFtpToolMissingCaption, QuestionButtons::kOk,
                    QuestionIcon::kExclamation);
    return false;
  }
  std::string argument(address);
  if (const auto name = FtpProfileName(address)) {
    const std::optional<FtpToolProfile> profile = lookup_ ? lookup_(*name) : std::nullopt;
    if (!profile) return false;
    argument = FtpToolUrl(*profile);
  }
  const auto launch = PrepareToolLaunch(settings_.kickOtherFtp, std::vector{argument});
  if (!launch) return false;
  QStringList arguments;
  for (const std::string& a : launch->arguments) arguments << QtText(a);
  return QProcess::startDetached(QtText(launch->program), arguments);
}

}  // namespace kovalt::gui
