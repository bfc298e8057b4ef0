#include "core/param/regex_cache.h"

#include "platform/text/utf.h"

namespace kovalt {

namespace {

// Compiles pattern into regex. A pattern without back-references is matched by the automaton
// that follows all of its states at once, in time the name's length times the pattern's size;
// the backtracking matcher takes time doubling with each character on patterns such as
// "(a+)+$", and a long name would hold the run for good.
void Compile(const std::wstring& pattern, std::optional<std::wregex>& regex) {
#if defined(__GLIBCXX__)
  try {
    regex.emplace(pattern, std::regex_constants::ECMAScript | std::regex_constants::__polynomial);
    return;
  } catch (const std::regex_error& e) {
    if (e.code() != std::regex_constants::error_complexity) throw;
    // A back-reference needs the backtracking matcher.
  }
#endif
  regex.emplace(pattern, std::regex_constants::ECMAScript);
}

}  // namespace

RegexCache::Lookup RegexCache::Get(std::string_view pattern) {
  Lookup lookup;
  auto it = compiled_.find(std::string(pattern));
  if (it == compiled_.end()) {
    std::optional<std::wregex> regex;
    std::wstring wide;
    WidenForRegex(pattern, wide);
    try {
      Compile(wide, regex);
    } catch (const std::regex_error& e) {
      regex.reset();
      lookup.first_failure = true;
      lookup.error = e.what();
    }
    it = compiled_.emplace(std::string(pattern), std::move(regex)).first;
  }
  if (it->second) lookup.regex = &*it->second;
  return lookup;
}

void WidenForRegex(std::string_view utf8, std::wstring& out) {
  out.clear();
  const std::u16string utf16 = text::Utf8ToUtf16(utf8);
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char32_t unit = utf16[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) +
                                         (utf16[i + 1] - 0xDC00)));
      ++i;
    } else {
      out.push_back(static_cast<wchar_t>(unit));
    }
  }
}

}  // namespace kovalt
