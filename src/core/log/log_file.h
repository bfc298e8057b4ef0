// Writing the run log text to its log file at the end of a run: the name by the file-name
// rule, the folder, the append mode, and the date-group variant of the backup.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace kovalt {

struct CSyncParam;

// Returns true when name names a file inside a folder and nothing else: not empty, no '/',
// no NUL, and neither "." nor "..".
bool IsPlainFileName(std::string_view name);

// Returns the log file name for the rule character and the local start time: '0' to '3'
// "YYYYMMDDhhmmss", "YYYYMMDDhhmm", "YYYYMMDDhh", "YYYYMMDD" with ".txt"; '4' the fixed name as
// it is when it has more than one character and is a plain file name, otherwise "YYYYMM.txt";
// any other character "YYYYMMDDhh.txt".
std::string LogFileName(char rule, std::string_view fixed_name, std::time_t start_time);

// Returns true when the end of a run writes the log file: create log is on, or the run
// executes with compressed backup on.
bool LogFileWanted(const CSyncParam& param);

// Writes the run log text to the log file: in the log folder (created when missing), or in
// the fixed archive folder when the archive location mode is 2; appended when the append mode
// is '0', otherwise replacing the file. A folder beginning with "ftp" is not written, and a
// failure is silent. After a write, hands the file to the backup archive when position 2 is
// '1' and compressed backup is on. Returns true when the file was written; written, when
// given, receives its path then.
bool WriteLogFile(CSyncParam& param, std::filesystem::path* written = nullptr);

// Writes the log file when LogFileWanted says so. Returns true when it was written.
bool WriteLogFileIfWanted(CSyncParam& param, std::filesystem::path* written = nullptr);

// Appends text (lines the run logged after its log file was written) to the log file at path.
// Returns true on success.
bool AppendToLogFile(const std::filesystem::path& path, std::string_view text);

struct DateGroupLogResult {
  bool group_created = false;  // counts as one backed-up item
  bool written = false;        // the log file was written and handed to the backup archive
  std::filesystem::path path;  // of the log file written
};

// The log of a date-group backup: with create log on, makes the group folder group_name in
// the log folder when missing; with create log and compressed backup on, writes the run log
// text (append rule as above) to "hhmmss.txt" of the start time in it and hands that file to
// the backup archive. A group name that is not a plain file name writes nothing.
DateGroupLogResult WriteDateGroupLog(CSyncParam& param, std::string_view group_name);

}  // namespace kovalt
