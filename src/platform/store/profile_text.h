// The text of a settings file in the private-profile format, without any I/O: "[section]"
// headers, "key=value" lines, and comment lines starting with ';' or '#'. Section and key names
// match without regard to ASCII case and with surrounding blanks ignored; within a file the
// first matching section, and in it the first matching key, is the one that counts. Lines end
// in LF or CR LF; a key above the first header belongs to no section and is never found.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kovalt {

// Returns whether name can be written as a section name: something other than blanks, and no
// line break or NUL.
bool IsProfileSectionName(std::string_view name);

// Returns whether name can be written as a key name: as for a section name, and also no '='
// and no leading '[', ';' or '#', which would turn its line into a header or a comment.
bool IsProfileKeyName(std::string_view name);

// Returns whether value can be written: UTF-8 text without a line break or NUL. (A byte that
// is not UTF-8 would make the whole file read as CP932, and every other value with it.)
bool IsProfileValue(std::string_view value);

// Returns the value of key in section, with surrounding blanks and then one pair of enclosing
// double quotes removed, or nullopt when the section or the key is missing.
std::optional<std::string> ProfileLookup(std::string_view text, std::string_view section,
                                         std::string_view key);

// Returns the text after setting key in section to value, or nullopt when a name or the value
// cannot be written (see above). An existing key keeps its line up to the value; a new key is
// added after the last line of its section that is neither blank nor a comment (trailing
// comments usually introduce the next section); a new section is added at the end of the text.
// Every other byte stays as it was. New lines take the text's first line ending (LF when it
// has none). A value that reading would alter (outer blanks, enclosing quotes) is written in
// double quotes, so it reads back unchanged.
std::optional<std::string> ProfileUpdate(std::string_view text, std::string_view section,
                                         std::string_view key, std::string_view value);

// Returns the leading decimal integer of value (an optional '+' or '-', then digits), clamped
// to the range of long long; 0 when value does not start with one.
long long ParseProfileInt(std::string_view value);

}  // namespace kovalt
