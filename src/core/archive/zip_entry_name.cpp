#include "core/archive/zip_entry_name.h"

#include <vector>

#include "core/archive/zip_extra_field.h"
#include "platform/text/japanese_codec.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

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
  if (IsAscii(name.bytes)) return std::string(name.bytes);
  if ((name.host == kZipHostUnix || name.host == kZipHostMacOs) &&
      text::IsValidUtf8(name.bytes)) {
    return std::string(name.bytes);
  }
  return text::Cp932ToUtf8(name.bytes);
}

std::string_view NameProblemText(NameProblem problem) {
  switch (problem) {
    case NameProblem::kNone: return "";
    case NameProblem::kEmpty: return "empty name";
    case NameProblem::kAbsolute: return "absolute path";
    case NameProblem::kParent: return "'..' component";
    case NameProblem::kNul: return "NUL character";
    case NameProblem::kBadText: return "invalid UTF-8";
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

std::optional<EncodedName> EncodeEntryName(std::string_view relative_path, bool folder) {
  // The run's form marks a path below the root with one leading separator.
  if (!relative_path.empty() && relative_path.front() == '/') relative_path.remove_prefix(1);
  const EntryPath parsed = ParseEntryName(relative_path);
  if (parsed.problem != NameProblem::kNone) return std::nullopt;
  EncodedName encoded;
  std::string_view path = parsed.path;
  if (path.front() == '/') path.remove_prefix(1);
  encoded.bytes = path;
  if (folder) encoded.bytes += '/';
  if (encoded.bytes.size() > kZipMaxNameBytes) return std::nullopt;
  if (!IsAscii(encoded.bytes) && text::IsValidUtf8(encoded.bytes)) encoded.flags = kZipUtf8Flag;
  return encoded;
}

}  // namespace kovalt
