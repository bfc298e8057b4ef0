/*
 * Turns folder addresses into one file name and places it beside the current document. NamePart
 * rewrites each address, and BuildRecordName joins the parts and tidies the dashes.
 */
#include "core/syncset/record_name.h"

#include <algorithm>

#include "core/rows/gather.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

// Replaces every non-overlapping occurrence, left to right. Returns how many were replaced.
std::size_t ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  std::size_t count = 0;
  for (std::size_t at = text.find(from); at != std::u16string::npos;
       at = text.find(from, at + to.size())) {
    // The search resumes after the inserted text, so a replacement is never matched again: "a---b"
    // with "--" to "-" gives "a--b" in one call.
    text.replace(at, from.size(), to);
    ++count;
  }
  return count;
}

std::u16string NamePart(std::string_view address) {
  std::u16string part = text::Utf8ToUtf16(address);
  ReplaceAll(part, u"://", u"(");
  std::erase(part, u'<');
  ReplaceAll(part, u">", u")");
  // A drive path keeps its letter after "(": C:\Data becomes (CData.
  const std::size_t pair = part.find(u":\\");
  // Only the first ":\" is rewritten; pair > 0 keeps pair - 1 inside the text.
  if (pair != std::u16string::npos && pair > 0) {
    const char16_t drive = part[pair - 1];
    if (drive >= u'A' && drive <= u'y') part[pair - 1] = u'(';
    part.replace(pair, 2, 1, drive);
  }
  for (char16_t& c : part) {
    if (c == u'\\' || c == u'/' || c == u':') {
      c = u'-';
    } else if (c == u'.') {
      c = u'_';
    }
  }
  return part;
}

}  // namespace

std::string BuildRecordName(const std::vector<CChkString>& folders) {
  std::u16string name;
  for (const CChkString& folder : folders) {
    if (!name.empty()) name += u'-';
    name += NamePart(folder.address);
  }
  if (!name.empty() && name.back() == u'-') name.back() = u')';
  // Repeats until a pass replaces nothing, because one pass only shortens a run of dashes: "a---b"
  // needs two passes to become "a-b".
  while (!name.empty() && ReplaceAll(name, u"--", u"-") > 0) {
    if (name.front() == u'-') name.erase(0, 1);
    std::erase(name, u' ');
  }
  // A name never starts with "-": a Linux path starts with a separator.
  while (!name.empty() && name.front() == u'-') name.erase(0, 1);
  return text::Utf16ToUtf8(name);
}

std::string RecordPath(std::string_view current_path, std::string_view name) {
  const std::size_t last = current_path.rfind(kPathSeparator);
  std::string path(last == std::string_view::npos ? std::string_view()
                                                  : current_path.substr(0, last + 1));
  path.append(name);
  return path;
}

}  // namespace kovalt
