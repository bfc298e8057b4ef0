/*
 * Converts between the comma-separated ASCII_EXT setting and a list of extensions. It keeps the
 * table's limits on the number of entries and on the characters per entry, both when loading and
 * when adding.
 */
#include "core/remote/ascii_extensions.h"

#include "platform/text/utf.h"

namespace kovalt {

const std::vector<std::string>& DefaultAsciiExtensions() {
  static const std::vector<std::string> list = {"html", "htm", "txt"};
  return list;
}

std::vector<std::string> LoadAsciiExtensions(std::string_view ascii_ext) {
  // Only the exact value "-" selects the built-in list; any other value is split.
  if (ascii_ext == kDefaultAsciiExtValue) return DefaultAsciiExtensions();
  std::vector<std::string> list;
  // Pieces beyond the thirtieth are dropped without notice.
  while (list.size() < kMaxAsciiExtensions) {
    const std::size_t comma = ascii_ext.find(',');
    const std::string_view piece = ascii_ext.substr(0, comma);
    // So "txt,,htm" loads only "txt", and an empty value loads nothing.
    if (piece.empty()) break;
    list.push_back(text::CutToUtf16Units(piece, kAsciiExtensionChars));
    if (comma == std::string_view::npos) break;
    ascii_ext.remove_prefix(comma + 1);
  }
  return list;
}

std::string JoinAsciiExtensions(std::span<const std::string> list) {
  std::string joined;
  for (const std::string& entry : list) {
    if (!joined.empty()) joined += ',';
    joined += entry;
  }
  return joined;
}

AddAsciiResult AddAsciiExtension(std::vector<std::string>& list, std::string_view text) {
  if (text.empty()) return AddAsciiResult::kEmpty;
  // A comma inside an entry would split it into two entries when the joined value is loaded again.
  if (text.find(',') != std::string_view::npos) return AddAsciiResult::kComma;
  if (list.size() >= kMaxAsciiExtensions) return AddAsciiResult::kFull;
  list.push_back(text::CutToUtf16Units(text, kAsciiExtensionChars));
  return AddAsciiResult::kAdded;
}

}  // namespace kovalt
