#include "core/log/log_header.h"

#include <cstdio>

#include "core/log/log_texts.h"
#include "core/log/log_time.h"
#include "core/log/processing_conditions.h"
#include "core/param/run_log.h"
#include "core/param/sync_param.h"

namespace kovalt {
namespace {

// Returns "YYYY-MM-DD,hh:mm" of the local time t.
std::string Stamp(std::time_t t) {
  const std::tm tm = LocalTime(t);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d,%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min);
  return text;
}

constexpr std::string_view kHeaderTail = "-------\r\n";

}  // namespace

std::string CompareHeaderText(std::time_t start_time) {
  std::string line(kCompareStartTitle);
  line += ' ';
  line += Stamp(start_time);
  line += kHeaderTail;
  return line;
}

std::string DeleteHeaderText(std::time_t start_time) {
  std::string line(kDeleteStartTitle);
  line += Stamp(start_time);
  line += kHeaderTail;
  return line;
}

std::string ListHeaderText(std::string_view title, std::time_t start_time) {
  std::string line = "-----";
  line += title;
  line += ' ';
  line += Stamp(start_time);
  line += kHeaderTail;
  return line;
}

std::string_view ListRunTitle(bool sync_run, std::int32_t list_kind) {
  const bool deletes = list_kind == kListDelete;
  if (sync_run) return deletes ? kListSyncDeleteTitle : kListSyncTitle;
  return deletes ? kListDeleteCheckTitle : kListCompareTitle;
}

void LogCompareStart(CSyncParam& param) {
  if (const int stop = param.stop->load(std::memory_order_relaxed); stop != 0) {
    LogLine(param.log_text, "STOP FLAG already is standing " + std::to_string(stop));
  }
  LogLine(param.log_text, CompareHeaderText(param.start_time));
  if (const std::string block = CLogput(param); !block.empty()) LogLine(param.log_text, block);
}

void LogDeleteStart(CSyncParam& param) { param.log_text += DeleteHeaderText(param.start_time); }

void LogListStart(CSyncParam& param, std::string_view title) {
  param.log_text += ListHeaderText(title, param.start_time);
}

}  // namespace kovalt
