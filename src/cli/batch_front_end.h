// The batch front end of kovalt-cli: each settings row's set is read from its file and run on
// the batch runner's thread as the run commands run theirs; status texts and messages go to
// stderr, questions to the terminal (or are answered by the --yes policy).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "cli/cli_environment.h"
#include "cli/terminal_front_end.h"
#include "core/batch/batch_front_end.h"
#include "core/syncset/sync_set.h"

namespace kovalt::cli {

// The list a batch row's run left: the folders and the shown rows, in list order.
struct BatchRowList {
  std::vector<CChkString> folders;
  std::int32_t list_kind = 0;
  std::vector<CResultRow> rows;
};

class CliBatchFrontEnd : public BatchFrontEnd {
 public:
  // rows are the batch's rows, which outlive the front end. With print_lists, each run's list
  // is printed to out as the run commands print it, once the run has ended.
  CliBatchFrontEnd(const std::vector<BatchRow>& rows, const CliEnvironment& env,
                   FrontEndMode mode, bool print_lists, std::ostream& out, std::ostream& err);

  bool OpenSettings(std::size_t index, const BatchRow& row) override;
  std::shared_ptr<BatchRunEvent> StartRun(std::size_t index, const BatchRow& row) override;
  bool WriteCsv(std::size_t index, const BatchRow& row) override;
  void SelectRow(std::size_t index) override;
  void ShowStatus(std::string_view text) override;
  void ShowStatusLine(std::string_view text) override;
  void ClearStatus() override;
  void ShowMessage(std::string_view text, std::string_view caption) override;
  bool Ask(std::string_view text, std::string_view caption) override;
  // No view was active when the batch started: there is no run context to log through.
  void LogEvent(std::string_view /*text*/) override {}

  // The list of each row whose run went through (or was stopped), by row index. Read once
  // the runner has ended.
  const std::map<std::size_t, BatchRowList>& Lists() const { return lists_; }

 private:
  // Ends a status line that ShowStatusLine left open on the terminal.
  void EndStatusLine();

  const std::vector<BatchRow>& rows_;
  const CliEnvironment& env_;
  const bool print_lists_;
  const bool status_line_in_place_;  // stderr is a terminal: the count-down rewrites its line
  std::ostream& out_;
  std::ostream& err_;
  TerminalFrontEnd terminal_;
  std::optional<SyncSet> set_;  // the set of the last settings row that opened
  std::map<std::size_t, BatchRowList> lists_;
  bool line_open_ = false;
};

}  // namespace kovalt::cli
