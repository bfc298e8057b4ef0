// Extension sets: named, reusable comma-separated filter entries kept in extsets_unicd.txt
// in the data folder, one text per line, name and entry text alternating.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kovalt {

inline constexpr char kExtensionSetFileName[] = "extsets_unicd.txt";

struct ExtensionSet {
  std::string name;
  std::string entry_text;  // e.g. "jpg,gif,png"

  bool operator==(const ExtensionSet&) const = default;
};

// Returns the sets held by the bytes of an extension set file (CP932, UTF-8 with or without
// BOM); with an odd number of lines the last set's entry text is empty.
std::vector<ExtensionSet> ParseExtensionSets(std::string_view bytes);

// Returns the file's bytes for the sets: name line and entry text line per set, CRLF line
// ends, in CP932 (UTF-8 with BOM when a text has no CP932 form).
std::string FormatExtensionSets(const std::vector<ExtensionSet>& sets);

// Returns the sets of the file at path; empty when it is missing, unreadable or empty.
std::vector<ExtensionSet> ReadExtensionSetFile(const std::filesystem::path& path);

// Replaces the file at path with the sets, atomically. Returns false and sets ec when it
// cannot be written, or when a text holds a line break (std::errc::invalid_argument), which
// the file cannot carry; the old file is then unchanged.
bool WriteExtensionSetFile(const std::filesystem::path& path,
                           const std::vector<ExtensionSet>& sets, std::error_code& ec);

// Returns the four sets offered when the file provides none.
const std::vector<ExtensionSet>& BuiltInExtensionSets();

// Returns the sets the filter panel offers: those loaded, or the built-in ones when none were.
const std::vector<ExtensionSet>& OfferedExtensionSets(const std::vector<ExtensionSet>& loaded);

}  // namespace kovalt
