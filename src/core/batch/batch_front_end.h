// What the batch runner needs from the program that shows the batch: the desktop program
// implements it with its documents and views, kovalt-cli with the sets it loads itself. The
// runner calls every member on its own thread; an implementation that has to reach a user
// interface thread blocks until that thread has done the step.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "core/batch/batch_row.h"
#include "core/batch/batch_run_event.h"

namespace kovalt {

class BatchFrontEnd {
 public:
  virtual ~BatchFrontEnd() = default;

  // Step 0: opens the settings file of row (its path column) and remembers it as the current
  // set; an open one is activated. False when it could not be opened.
  virtual bool OpenSettings(std::size_t index, const BatchRow& row) = 0;

  // Step 1: starts the run of row.kind (0 to 5, or 12 to close the FTP connections of the
  // current set) on the current set with the row's confirm value. Returns the run's
  // completion event, which is set when the run ends (at once for a run that did not start);
  // null when there is no current set.
  virtual std::shared_ptr<BatchRunEvent> StartRun(std::size_t index, const BatchRow& row) = 0;

  // Step 3: writes every result row of the current set, in stored order, as CSV to the path
  // column followed by the name column. False when there is no current set or the file could
  // not be written.
  virtual bool WriteCsv(std::size_t index, const BatchRow& row) = 0;

  // Marks the row being worked on.
  virtual void SelectRow(std::size_t index) = 0;

  // A status text: shown in the status line and added to the status log.
  virtual void ShowStatus(std::string_view text) = 0;
  // Replaces the status line without a log line (the shutdown count-down).
  virtual void ShowStatusLine(std::string_view text) = 0;
  virtual void ClearStatus() = 0;

  // A message box with an OK button.
  virtual void ShowMessage(std::string_view text, std::string_view caption) = 0;
  // A Yes/No (or OK/Cancel) question; true for Yes or OK.
  virtual bool Ask(std::string_view text, std::string_view caption) = 0;

  // An event line of the operation log ("CMultiSet: " and the text), written through the run
  // context that was active when the batch started; ignored when there was none.
  virtual void LogEvent(std::string_view text) = 0;
};

}  // namespace kovalt
