/*
 * Starts the configured shutdown command as a child process with no shell. On failure it writes
 * into error a Japanese text that depends on how the process ended, followed by the trimmed err
 * text the process produced.
 */
#include "core/batch/command_shutdown.h"

#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "core/app/launch_tools.h"
#include "platform/proc/child_process.h"

namespace kovalt {
namespace {

// An all-blank text gives empty, and "  no disk\n" gives "no disk".
std::string Trimmed(const std::string& text) {
  constexpr std::string_view kBlank = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

}  // namespace

CommandShutdown::CommandShutdown(std::string command) : command_(std::move(command)) {}

bool CommandShutdown::Run(std::string& error, std::stop_token stop) {
  const std::vector<std::string> words = SplitToolOptions(command_);
  // A blank command, or one whose first word is empty, fails before any process starts.
  if (words.empty() || words.front().empty()) {
    error = "シャットダウンコマンドが設定されていません";
    return false;
  }
  // The first word is the program and the rest are its arguments. The stop token is passed on, and
  // kStopped below reports a stop.
  const proc::RunResult r =
      proc::RunProcess(words.front(), std::span(words).subspan(1), {}, std::move(stop));
  if (r.Succeeded()) return true;
  switch (r.end) {
    case proc::RunEnd::kNotStarted:
      error = "シャットダウンコマンドを起動できません: " + words.front() + " (" +
              std::error_code(r.start_error, std::generic_category()).message() + ")";
      break;
    case proc::RunEnd::kStopped:
      error = "シャットダウンコマンドを中止しました";
      break;
    case proc::RunEnd::kSignalled:
      error = "シャットダウンコマンドがシグナル " + std::to_string(r.exit_status) + " で終了しました";
      break;
    default:
      error = "シャットダウンコマンドが失敗しました（終了コード " + std::to_string(r.exit_status) + "）";
      break;
  }
  // Any trimmed err text is added after a colon.
  if (const std::string said = Trimmed(r.err); !said.empty()) error += ": " + said;
  return false;
}

}  // namespace kovalt
