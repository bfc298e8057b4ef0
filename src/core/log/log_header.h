// The lines each worker starts its part of the run log with.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace kovalt {

struct CSyncParam;

// Returns the compare header: "-------同期処理開始 YYYY-MM-DD,hh:mm-------\r\n" of the local
// start time. Logged as a line, so an empty line follows it.
std::string CompareHeaderText(std::time_t start_time);

// Returns the delete header: "-------同期削除処理開始YYYY-MM-DD,hh:mm-------\r\n".
std::string DeleteHeaderText(std::time_t start_time);

// Returns the header of a list-driven run: "-----<title> YYYY-MM-DD,hh:mm-------\r\n".
std::string ListHeaderText(std::string_view title, std::time_t start_time);

// Returns the title of a list-driven run: list compare or list synchronise, by list kind
// (update results or delete results).
std::string_view ListRunTitle(bool sync_run, std::int32_t list_kind);

// Logs the start of a compare or synchronise run: "STOP FLAG already is standing %d" when the
// stop flag is set already, the header line, then the processing conditions block.
void LogCompareStart(CSyncParam& param);

// Appends the delete header to the run log text.
void LogDeleteStart(CSyncParam& param);

// Appends the header of a list-driven run with its title to the run log text.
void LogListStart(CSyncParam& param, std::string_view title);

}  // namespace kovalt
