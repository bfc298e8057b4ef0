// Row launches of the result list (WM_ROW_ACTION with wParam 0 to 3, and the double click):
// the row's files are opened with launch tool 1, 2 or 3, started without a shell with every
// file as an argument of its own, or with the application the desktop associates with them
// (xdg-open). Archive entries are extracted into a private temporary folder first, and the
// files extracted for one launch are deleted before the next.
#pragma once

#include <QUrl>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/app/row_launch.h"
#include "core/param/sync_param.h"
#include "core/settings/global_settings.h"
#include "core/settings/question.h"
#include "core/syncset/sync_set.h"
#include "platform/fs/user_folders.h"

namespace kovalt::gui {

// WM_ROW_ACTION's wParam values of the launches.
enum RowAction : int {
  kRowTool1 = 0,
  kRowTool2 = 1,
  kRowTool3 = 2,
  kRowAssociated = 3,
};

class RowLauncher {
 public:
  using Opener = std::function<bool(const QUrl&)>;

  // settings gives the tools (kickAppName, kickAppName2, kickAppName3) and the double click's
  // choice; questions go to questioner.
  RowLauncher(const GlobalSettings& settings, Questioner& questioner);
  ~RowLauncher();
  RowLauncher(const RowLauncher&) = delete;
  RowLauncher& operator=(const RowLauncher&) = delete;

  // Launches action (a RowAction) for rows[row_index]; an index beyond rows launches nothing.
  // folders is the folder list the row's letters refer to (see LaunchFolders). Returns true
  // when a program was started or a file handed to the desktop.
  bool Launch(int action, std::size_t row_index, const std::vector<CResultRow>& rows,
              const std::vector<CChkString>& folders);

  // The double click: Launch with the doubleclickevnt setting as the action.
  bool LaunchDoubleClick(std::size_t row_index, const std::vector<CResultRow>& rows,
                         const std::vector<CChkString>& folders);

  // Returns the folder list a launch uses: the form's working copy of its run, or the sync
  // set's own while that copy is empty.
  static const std::vector<CChkString>& LaunchFolders(const CSyncParam& param,
                                                      const SyncSet& set);

  // The files extracted for the last launch (deleted before the next one).
  const std::vector<std::filesystem::path>& TempFiles() const { return temp_files_; }

  // Replaces the desktop's opener (QDesktopServices::openUrl) and the archive extractor.
  void SetOpener(Opener opener) { opener_ = std::move(opener); }
  void SetExtractor(std::unique_ptr<RowArchiveExtractor> extractor);

 private:
  void RemoveTempFiles();
  void Tell(std::string_view text, std::string_view caption, QuestionIcon icon);

  const GlobalSettings& settings_;
  Questioner& questioner_;
  Opener opener_;
  std::unique_ptr<RowArchiveExtractor> extractor_;
  fs::PrivateTempFolder temp_;
  std::vector<std::filesystem::path> temp_files_;
};

// Returns the URL the desktop opens for a launch file: an smb, ftp or ftps URL as it is,
// anything else as a file URL (a "C:/..." address of a Windows settings file included).
QUrl LaunchFileUrl(const std::string& file);

}  // namespace kovalt::gui
