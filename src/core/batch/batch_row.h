// One row of a batch: a settings file to run, or an event between two runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kovalt {

// Row kinds. 0 to 5 run the row's settings file with the run kind of the same number.
inline constexpr std::uint16_t kBatchCompare = 0;
inline constexpr std::uint16_t kBatchSynchronise = 1;
inline constexpr std::uint16_t kBatchDeleteCheck = 2;
inline constexpr std::uint16_t kBatchDelete = 3;
inline constexpr std::uint16_t kBatchListCompare = 4;
inline constexpr std::uint16_t kBatchListSynchronise = 5;
inline constexpr std::uint16_t kBatchConnect = 10;     // dial a dial-up or VPN entry
inline constexpr std::uint16_t kBatchDisconnect = 11;  // hang that connection up
inline constexpr std::uint16_t kBatchFtpClose = 12;    // run kind 12: close the FTP connections
inline constexpr std::uint16_t kBatchCsvOut = 13;      // write the last result list as CSV
inline constexpr std::uint16_t kBatchShutdown = 14;
inline constexpr std::uint16_t kBatchWait = 15;

// The first five lines of a row's group as the file held them, line ends removed. A field
// whose value still reads from its line is written back with that line's very bytes: code
// page 932 has characters with two codes, and encoding the text again would pick one.
struct BatchLines {
  std::string description;
  std::string name;
  std::string kind;
  std::string confirm;
  std::string path;

  bool operator==(const BatchLines&) const = default;
};

struct BatchRow {
  std::string description;  // free text, the list item's text
  std::string name;         // settings file name or window title; an event's parameter
  std::uint16_t kind = kBatchCompare;
  std::uint16_t confirm = 0;  // 0: the run does not ask
  std::string path;           // settings file path; an event's fixed text or CSV folder
  std::optional<BatchLines> read_as;  // none for rows made in the program

  bool operator==(const BatchRow&) const = default;
};

// The text of column 2 for a kind; empty for a kind no row is made with.
std::string_view BatchKindText(std::uint16_t kind);

// The text of column 3 for a confirm value.
std::string_view BatchConfirmText(std::uint16_t confirm);

}  // namespace kovalt
