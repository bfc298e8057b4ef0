// The start-up command line: options, the file parameter, and what start-up opens.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kovalt::gui {

struct CommandLine {
  bool execute = false;  // "-execute" / "-exec": a batch opened at start-up starts at once
  bool hide = false;     // "-hide": the batch dialog stays hidden
  std::vector<std::string> unknown_options;  // as typed, with their '-' or '/'
  std::optional<std::string> file;           // the last parameter that is not an option
};

// Returns the parsed parameters (the program name not included). A parameter beginning with
// '-' is an option; one beginning with '/' is an option only when no other '/' follows, since
// on this system '/' also begins every absolute path. Option names ignore case; "dde" is
// accepted silently.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

enum class StartOpen {
  kNewWindow,   // a new, empty settings window
  kFile,        // the file parameter
  kRecent,      // the first entry of the recently used list
  kBatch,       // the file parameter is a batch file
  kEmptyForLzh  // an .lzh parameter opens an empty settings window instead
};

// Returns what start-up opens for the file parameter: recent_use is BaseUse/bRecentUse,
// recent_empty tells whether the recently used list is empty.
StartOpen DecideStartOpen(const std::optional<std::string>& file, bool recent_use,
                          bool recent_empty);

// Returns true when path has the extension ext: the text after its last '.' equals ext
// without regard to ASCII case.
bool HasExtension(const std::string& path, const std::string& ext);

}  // namespace kovalt::gui
