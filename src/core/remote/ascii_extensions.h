// The extensions transferred in FTP ASCII mode: the list the FTPTRANS keys of kovalt.ini hold
// and the transfer page of the environment settings edits.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kovalt {

// The table holds this many entries, each of at most this many characters.
inline constexpr std::size_t kMaxAsciiExtensions = 30;
inline constexpr std::size_t kAsciiExtensionChars = 6;

// ASCII_EXT's value for the built-in list.
inline constexpr std::string_view kDefaultAsciiExtValue = "-";

// Returns the built-in list: html, htm, txt.
const std::vector<std::string>& DefaultAsciiExtensions();

// Returns the list an ASCII_EXT value stands for: "-" the built-in list; anything else the
// pieces between commas, each cut to 6 characters, at most 30 of them. An empty piece ends
// the list, as the first empty slot of the table does.
std::vector<std::string> LoadAsciiExtensions(std::string_view ascii_ext);

// Returns the ASCII_EXT value of a list: its entries joined by ",".
std::string JoinAsciiExtensions(std::span<const std::string> list);

enum class AddAsciiResult { kAdded, kEmpty, kComma, kFull };

// Appends text (cut to 6 characters) to the list. Returns kEmpty for an empty text, which
// would end the table, kComma for a text holding the separator of ASCII_EXT, and kFull when
// the list already holds 30 entries; the list is then unchanged.
AddAsciiResult AddAsciiExtension(std::vector<std::string>& list, std::string_view text);

}  // namespace kovalt
