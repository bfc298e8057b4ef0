/*
 * Handles the start-up migration of extension-set data. OldExtensionSetFolder looks for an old
 * extsets.txt in the data folder, then the documents folder. PrepareDataFiles offers the
 * conversion once, while SubFixed is 0, and marks it done afterwards whatever the user chose.
 * ConvertOldExtensionSets lets the user choose a source folder. It converts that folder's
 * extsets.txt into the current set file and may copy the other data files. Read and write failures
 * are shown to the user with the path and system error text.
 */
#include "gui/extension_set_conversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <vector>

#include "gui/app_context.h"
#include "gui/qt_text.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/user_folders.h"

namespace kovalt::gui {
namespace {

constexpr std::string_view kConvertQuestion =
    "以前の拡張子セットファイルをUNICODE用に変換して使用しますか？";
constexpr std::string_view kConverted = "以前の拡張子セットファイルの変換が成功しました";
constexpr std::string_view kNoSuchFolder =
    "指定のサブフォルダが存在していないため元からのコピーはできません。";
constexpr std::string_view kCopySetsQuestion = "拡張子セットのファイルをコピーしますか？";
constexpr std::string_view kCopyOthersQuestion =
    "kovalt.ini, ftpsite.datなど他のファイルもコピーしますか？";

constexpr std::string_view kReadFailed = "以前の拡張子セットファイルを読み込めませんでした。";
constexpr std::string_view kWriteFailed = "拡張子セットファイルを書き込めませんでした。";
// An old set file is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxOldSetBytes = 16 * 1024 * 1024;

// Builds a three-line message: the description, the path, and the error code's message.
QString FailureText(std::string_view what, const std::filesystem::path& path,
                    const std::error_code& ec) {
  return Q(what) + QLatin1Char('\n') + Q(path.string()) + QLatin1Char('\n') +
         QString::fromStdString(ec.message());
}

}  // namespace

// The data folder is tried first. The first folder holding extsets.txt as a regular file wins, and
// an empty string means none was found.
QString OldExtensionSetFolder(const AppContext& app) {
  std::vector<std::filesystem::path> folders = {app.Data().folder};
  if (const auto documents = fs::DocumentsFolder()) folders.push_back(*documents);
  for (const std::filesystem::path& folder : folders) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder / "extsets.txt", ec)) return Q(folder.string());
  }
  return {};
}

bool ConvertOldExtensionSets(AppContext& app, const FolderChooser& choose_folder,
                             const QString& start) {
  // The chooser may show the data folder: it exists before it is shown.
  QDir().mkpath(Q(app.Data().folder.string()));
  // A missing chooser counts the same as a cancelled choice.
  const QString chosen = choose_folder ? choose_folder(start) : QString();
  if (chosen.isEmpty()) return false;
  const QString caption = QStringLiteral("Kovalt");
  if (!QFileInfo(chosen).isDir()) {
    app.Ask(Q(kNoSuchFolder), caption, QuestionButtons::kOk, QuestionIcon::kExclamation);
    return false;
  }
  if (app.Ask(Q(kCopySetsQuestion), caption, QuestionButtons::kOkCancel,
              QuestionIcon::kQuestion) != Answer::kOk) {
    return false;
  }
  const DataPaths data = app.Data();
  const std::filesystem::path folder(U8(chosen));
  const std::filesystem::path old_sets = folder / "extsets.txt";
  std::error_code ec;
  // A chosen folder without extsets.txt skips conversion but still goes on to the optional copy
  // and returns true.
  if (std::filesystem::exists(old_sets, ec)) {
    // Only a regular file is read (a FIFO would block the start), and the sets the user has
    // are replaced only by sets that were read.
    std::string bytes;
    if (!fs::ReadRegularFile(old_sets, bytes, ec, kMaxOldSetBytes)) {
      app.Ask(FailureText(kReadFailed, old_sets, ec), caption, QuestionButtons::kOk,
              QuestionIcon::kExclamation);
      return false;
    }
    if (!WriteExtensionSetFile(data.ExtSetsFile(), ParseExtensionSets(bytes), ec)) {
      app.Ask(FailureText(kWriteFailed, data.ExtSetsFile(), ec), caption, QuestionButtons::kOk,
              QuestionIcon::kExclamation);
      return false;
    }
  }
  // Copying from the data folder onto itself is not offered.
  const bool same_folder = std::filesystem::equivalent(folder, data.folder, ec);
  if (!same_folder && app.Ask(Q(kCopyOthersQuestion), caption, QuestionButtons::kOkCancel,
                              QuestionIcon::kQuestion) == Answer::kOk) {
    for (const char* name : {"kovalt.ini", "ftpsite.dat", "locallan.dat"}) {
      if (std::filesystem::exists(folder / name, ec)) {
        // Existing files in the data folder are overwritten by the copies.
        std::filesystem::copy_file(folder / name, data.folder / name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
      }
    }
  }
  return true;
}

void PrepareDataFiles(AppContext& app, const FolderChooser& choose_folder) {
  // Only searched while SubFixed is 0.
  const QString old_folder = app.settings.SubFixed == 0 ? OldExtensionSetFolder(app) : QString();
  if (!old_folder.isEmpty()) {
    if (app.Ask(Q(kConvertQuestion), QStringLiteral("Kovalt"), QuestionButtons::kOkCancel,
                QuestionIcon::kQuestion) == Answer::kOk &&
        ConvertOldExtensionSets(app, choose_folder, old_folder)) {
      app.Ask(Q(kConverted), QStringLiteral("Kovalt"), QuestionButtons::kOk,
              QuestionIcon::kInformation);
    }
    // Set and stored even when the user declines or the conversion fails, so the offer appears
    // only once.
    app.settings.SubFixed = 1;
    app.Store("config", "SubFixed");
  }
  // Runs in every case, so the sets in use always come from the current set file.
  app.extension_sets = ReadExtensionSetFile(app.Data().ExtSetsFile());
}

}  // namespace kovalt::gui
