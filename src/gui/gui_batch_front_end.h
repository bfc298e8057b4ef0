// GuiBatchFrontEnd: the batch runner's front end in the desktop program. Every step that
// touches a window is carried out on the UI thread while the runner waits for it; the UI
// thread never waits for the runner. Once closed (the dialog is going away) no step reaches
// a window any more and a waiting runner goes on with a refusal.
#pragma once

#include <QPointer>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "core/batch/batch_front_end.h"

namespace kovalt::gui {

class AppContext;
class CKovaltView;
class CMainFrame;
class CMultiSet;

class GuiBatchFrontEnd : public BatchFrontEnd {
 public:
  // log_folder: where the event lines go; none when no settings window was active as the
  // batch started.
  GuiBatchFrontEnd(CMultiSet& dialog, CMainFrame& frame, AppContext& app,
                   std::optional<std::filesystem::path> log_folder);

  // Called on the UI thread before the runner is stopped and joined.
  void Close();

  bool OpenSettings(std::size_t index, const BatchRow& row) override;
  std::shared_ptr<BatchRunEvent> StartRun(std::size_t index, const BatchRow& row) override;
  bool WriteCsv(std::size_t index, const BatchRow& row) override;
  void SelectRow(std::size_t index) override;
  void ShowStatus(std::string_view text) override;
  void ShowStatusLine(std::string_view text) override;
  void ClearStatus() override;
  void ShowMessage(std::string_view text, std::string_view caption) override;
  bool Ask(std::string_view text, std::string_view caption) override;
  void LogEvent(std::string_view text) override;

 private:
  struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool closing = false;
  };

  // Runs work on the UI thread and returns its value; fallback once closed.
  template <typename R, typename Work>
  R OnUi(Work work, R fallback);

  CMultiSet& dialog_;
  CMainFrame& frame_;
  AppContext& app_;
  std::optional<std::filesystem::path> log_folder_;
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  QPointer<CKovaltView> current_;  // the set the last settings row opened; UI thread only
};

}  // namespace kovalt::gui
