/*
 * Finds which entry of an extension list a path's extension selects, and turns a match in the
 * archive list into archive bits.
 */
#include "core/target/match_extension.h"

#include "platform/text/case_fold.h"

namespace kovalt {
namespace {

template <typename Entry>
int MatchIn(std::string_view path, std::span<const Entry> list) {
  const std::size_t dot = path.rfind('.');
  // No dot, or a trailing dot as in "name.", means no extension, so the result is 0 whatever the
  // list holds.
  if (dot == std::string_view::npos || dot + 1 == path.size()) return 0;
  const std::string_view extension = path.substr(dot + 1);
  const std::string folded = text::FoldCase(extension);
  int position = 0;
  for (const Entry& item : list) {
    const std::string_view entry = item;
    if (entry.empty()) break;
    ++position;
    // Compared over the extension's length: the entry must begin with the extension.
    if (text::FoldCase(entry).starts_with(folded)) return position;
  }
  return 0;
}

}  // namespace

int MatchExtension(std::string_view path, std::span<const std::string_view> list) {
  return MatchIn(path, list);
}

int MatchExtension(std::string_view path, std::span<const std::string> list) {
  return MatchIn(path, list);
}

int ArchiveBitsOf(std::string_view path) {
  // The position times 0x10: "a.ZI" matches "zip" at position 3, giving 0x30.
  return MatchExtension(path, kArchiveExtensions) * 0x10;
}

}  // namespace kovalt
