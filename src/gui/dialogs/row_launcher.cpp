/*
 * Opens the files of one result row, either with one of the three configured tools or with the
 * desktop's associated application. Launch checks the tool first, then deletes the previous
 * launch's extracted files, then asks CollectRowFiles for the row's files. CollectRowFiles
 * extracts archive entries into the private temporary folder, and those extracted paths are kept
 * in temp_files_ until the next launch or destruction. The opener and extractor are members so
 * they can be replaced. Launch failures are reported to the user through the questioner with an
 * OK-only message.
 */
#include "gui/dialogs/row_launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <system_error>

#include "core/app/launch_tools.h"
#include "core/target/target_address.h"
#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

// FTP and FTP-profile addresses are passed through unchanged. A share becomes an "smb:" URL built
// from the parsed path. Every other form is treated as a local file.
QUrl LaunchFileUrl(const std::string& file) {
  const TargetAddress address = ParseAddress(file);
  switch (address.form) {
    case AddressForm::kFtp:
    case AddressForm::kFtpProfile: return QUrl(QtText(file));
    case AddressForm::kShare: return QUrl(QtText("smb:" + address.path));
    default: return QUrl::fromLocalFile(QtText(file));
  }
}

RowLauncher::RowLauncher(const GlobalSettings& settings, Questioner& questioner)
    : settings_(settings),
      questioner_(questioner),
      opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      extractor_(std::make_unique<ArchiveRowExtractor>()) {}

// Files extracted for the last launch would otherwise stay in the temporary folder.
RowLauncher::~RowLauncher() { RemoveTempFiles(); }

void RowLauncher::SetExtractor(std::unique_ptr<RowArchiveExtractor> extractor) {
  extractor_ = std::move(extractor);
}

// Returns a reference into one of the arguments, so the result is valid only while param or set
// lives.
const std::vector<CChkString>& RowLauncher::LaunchFolders(const CSyncParam& param,
                                                          const SyncSet& set) {
  return param.folders.empty() ? set.doc.folders : param.folders;
}

// Removal errors are swallowed per file, so one undeletable file does not stop the rest from being
// tried. The list is emptied either way.
void RowLauncher::RemoveTempFiles() {
  for (const std::filesystem::path& file : temp_files_) {
    std::error_code ec;
    std::filesystem::remove(file, ec);  // a file already gone is no concern
  }
  temp_files_.clear();
}

// The question's answer is ignored. Only an OK button is offered.
void RowLauncher::Tell(std::string_view text, std::string_view caption, QuestionIcon icon) {
  questioner_.Ask(text, caption, QuestionButtons::kOk, icon);
}

bool RowLauncher::LaunchDoubleClick(std::size_t row_index, const std::vector<CResultRow>& rows,
                                    const std::vector<CChkString>& folders) {
  return Launch(settings_.doubleclickevnt, row_index, rows, folders);
}

bool RowLauncher::Launch(int action, std::size_t row_index, const std::vector<CResultRow>& rows,
                         const std::vector<CChkString>& folders) {
  // The range check keeps the tools[] lookup below within its three entries, because
  // kRowAssociated (3) never indexes it.
  if (action < kRowTool1 || action > kRowAssociated || row_index >= rows.size()) return false;
  const std::string* tools[] = {&settings_.kickAppName, &settings_.kickAppName2,
                                &settings_.kickAppName3};
  // The tool is checked before anything is extracted for it.
  if (action != kRowAssociated) {
    const std::string& command = *tools[action];
    if (command.empty()) return false;
    // The tool is prepared once with no files just to see that it can be started. A missing tool
    // returns here, before the previous launch's temporary files are removed.
    if (!PrepareToolLaunch(command, {})) {
      Tell(kToolMissingText, kToolMissingCaption, QuestionIcon::kStop);
      return false;
    }
  }

  RemoveTempFiles();
  std::filesystem::path temp_folder;
  try {
    // Path() may throw when the private folder cannot be created. This is reported like a failed
    // extraction.
    temp_folder = temp_.Path();
  } catch (const std::filesystem::filesystem_error&) {
    Tell(kRowExtractFailedText, kRowLaunchCaption, QuestionIcon::kExclamation);
    return false;
  }
  RowLaunchFiles collected = CollectRowFiles(rows[row_index], folders, *extractor_, temp_folder);
  // Taken before the status is examined, so files extracted before a failure are still deleted on
  // the next launch or in the destructor.
  temp_files_ = std::move(collected.temp_files);
  switch (collected.status) {
    case RowLaunchStatus::kReady: break;
    case RowLaunchStatus::kNothing: return false;
    case RowLaunchStatus::kNotAvailable:
      Tell(RowLaunchNotAvailableText(collected.unavailable_kind), kRowLaunchCaption,
           QuestionIcon::kInformation);
      return false;
    case RowLaunchStatus::kExtractFailed:
      Tell(kRowExtractFailedText, kRowLaunchCaption, QuestionIcon::kExclamation);
      return false;
  }

  if (action == kRowAssociated) {
    bool opened = false;
    // The opener is called before the ||, so every file is handed to the desktop even after one
    // succeeds. The result is true if any file opened.
    for (const std::string& file : collected.files) opened = opener_(LaunchFileUrl(file)) || opened;
    return opened;
  }
  // The tool is prepared again, now with the row's files as separate arguments, and started
  // detached without a shell.
  const auto launch = PrepareToolLaunch(*tools[action], collected.files);
  if (!launch) return false;
  QStringList arguments;
  for (const std::string& argument : launch->arguments) arguments << QtText(argument);
  return QProcess::startDetached(QtText(launch->program), arguments);
}

}  // namespace kovalt::gui
