#include "core/archive/zip_entry_name.h"

#include <vector>

#include "core/archive/zip_extra_field.h"
#include "core/base/path_join.h"
#include "platform/text/japanese_codec.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsDrive(std::string_view component) {
  return component.size() == 2 && component[1] == ':' &&
         ((component[0] >= 'A' && component[0] <= 'Z') ||
          (component[0] >= 'a' && component[0] <= 'z'));
}

}  // namespace

std::optional<std::string> EntryNameText(const StoredName& name) {
  if ((name.flags & kZipUtf8Flag) != 0) {
    if (!text::IsValidUtf8(name.bytes)) return std::nullopt;
    return std::string(name.bytes);
  }
  if (const auto unicode = UnicodePathOfExtra(name.extra, name.bytes);
      unicode && text::IsValidUtf8(*unicode)) {
    return std::string(*unicode);
  }
  if (text::IsAscii(name.bytes)) return std::string(name.bytes);
  const bool utf8 = text::IsValidUtf8(name.bytes);
  // UTF-8 names often happen to be valid CP932 too; from a Unix host they are UTF-8.
  if (utf8 && (name.host == kZipHostUnix || name.host == kZipHostMacOs)) {
    return std::string(name.bytes);
  }
  if (std::optional<std::string> cp932 = text::Cp932ToUtf8Exact(name.bytes)) return cp932;
  if (utf8) return std::string(name.bytes);
  return text::Cp932ToUtf8Escaped(name.bytes);
}

std::string_view NameProblemText(NameProblem problem) {
  switch (problem) {
    case NameProblem::kNone: return "";
    case NameProblem::kEmpty: return "empty name";
    case NameProblem::kAbsolute: return "absolute path";
    case NameProblem::kParent: return "'..' component";
    case NameProblem::kNul: return "NUL character";
    case NameProblem::kBadText: return "invalid UTF-8";
    case NameProblem::kBackslash: return "backslash in a name";
    case NameProblem::kTooLong: return "name longer than 65535 bytes";
  }
  return "";
}

EntryPath ParseEntryName(std::string_view text) {
  EntryPath result;
  if (text.find('\0') != std::string_view::npos) {
    result.problem = NameProblem::kNul;
    return result;
  }
  if (!text.empty() && IsSeparator(text.front())) {
    result.problem = NameProblem::kAbsolute;
    return result;
  }
  result.folder = !text.empty() && IsSeparator(text.back());

  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string_view component = text.substr(start, end - start);
    if (component == "..") {
      result.problem = NameProblem::kParent;
      return result;
    }
    if (components.empty() && IsDrive(component)) {
      result.problem = NameProblem::kAbsolute;
      return result;
    }
    if (!component.empty() && component != ".") components.push_back(component);
    start = end + 1;
  }
  if (components.empty()) {
    result.problem = NameProblem::kEmpty;
    return result;
  }
  if (components.size() == 1) {
    result.path = components.front();
    return result;
  }
  for (const std::string_view component : components) {
    result.path += '/';
    result.path += component;
  }
  return result;
}

EncodedName EncodeEntryName(std::string_view relative_path, bool folder) {
  EncodedName encoded;
  // The run's form marks a path below the root with one leading separator.
  const EntryPath parsed = ParseEntryName(WithoutLeadingSeparator(relative_path));
  if (parsed.problem != NameProblem::kNone) {
    encoded.problem = parsed.problem;
    return encoded;
  }
  // On Linux '\' is a character of a name; stored, every Windows tool would make folders of
  // it, and no spelling keeps it one name there.
  if (relative_path.find('\\') != std::string_view::npos) {
    encoded.problem = NameProblem::kBackslash;
    return encoded;
  }
  std::string_view path = parsed.path;
  if (path.front() == '/') path.remove_prefix(1);
  encoded.text = path;
  if (folder) encoded.text += '/';
  encoded.bytes = encoded.text;
  // A Linux name that is no UTF-8 stays as its bytes, without flag or field.
  if (!text::IsAscii(encoded.text) && text::IsValidUtf8(encoded.text)) {
    std::optional<std::string> cp932 = text::Utf8ToCp932(encoded.text);
    encoded.bytes = cp932 ? std::move(*cp932) : encoded.text;
    encoded.flags = cp932 ? 0 : kZipUtf8Flag;
    // Also beside bit 11: unzip reads a flagged name from an MS-DOS host as OEM text.
    encoded.extra = UnicodePathExtraField(encoded.bytes, encoded.text);
    if (encoded.extra.empty()) {
      // Too long for the field: only UTF-8 keeps the name whole for every tool.
      encoded.bytes = encoded.text;
      encoded.flags = kZipUtf8Flag;
    }
  }
  if (encoded.bytes.size() > kZipMaxNameBytes) {
    encoded = EncodedName{};
    encoded.problem = NameProblem::kTooLong;
  }
  return encoded;
}

}  // namespace kovalt
