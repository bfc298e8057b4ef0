#include "platform/text/case_fold.h"

#include <unicode/casemap.h>
#include <unicode/bytestream.h>
#include <unicode/stringoptions.h>

#include <algorithm>

#include "platform/text/utf.h"

namespace kovalt::text {
namespace {

inline unsigned char AsciiFold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Folds well-formed UTF-8 with ICU's default full folding (no Turkic special case).
std::string IcuFold(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 4);
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT,
                         icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())),
                         sink, nullptr, status);
  // Folding valid UTF-8 into a growing string has no failure mode but memory; keep the
  // text as it is rather than inventing a different name.
  if (U_FAILURE(status)) return std::string(utf8);
  return out;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// The key names are compared by: the folded form, except that ill-formed bytes (legacy
// names on disk) are kept as they are instead of becoming U+FFFD, so that two different
// ill-formed names never compare equal. For well-formed text it is FoldCase's result.
std::string FoldKey(std::string_view text) {
  std::string key;
  while (!text.empty()) {
    std::size_t bad = 0;
    const std::size_t good = ValidUtf8Prefix(text, &bad);
    key += IcuFold(text.substr(0, good));
    if (good == text.size()) break;
    key.append(text.substr(good, bad));
    text.remove_prefix(good + bad);
  }
  return key;
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
  if (IsAscii(utf8)) {
    std::string out(utf8);
    for (char& c : out) c = static_cast<char>(AsciiFold(static_cast<unsigned char>(c)));
    return out;
  }
  // ICU copies ill-formed bytes through unchanged; repair first so the folded form is
  // always valid UTF-8.
  if (!IsValidUtf8(utf8)) return IcuFold(ToValidUtf8(utf8));
  return IcuFold(utf8);
}

int CompareNoCase(std::string_view a, std::string_view b) {
  if (a == b) return 0;  // the common case when pairing names; identical text, identical key
  // Folding works character by character, and an ASCII byte is always a whole character,
  // so a common ASCII prefix can be compared in place. A non-ASCII character may fold to
  // ASCII (KELVIN SIGN to "k"), so the first non-ASCII byte on either side ends the shortcut.
  std::size_t i = 0;
  const std::size_t common = std::min(a.size(), b.size());
  for (; i < common; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca >= 0x80 || cb >= 0x80) break;
    const unsigned char fa = AsciiFold(ca);
    const unsigned char fb = AsciiFold(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  // No character folds to nothing, so a side that ends within the ASCII prefix orders first.
  if (i == a.size() || i == b.size()) {
    return (i == a.size() ? 0 : 1) - (i == b.size() ? 0 : 1);
  }
  return Sign(FoldKey(a.substr(i)).compare(FoldKey(b.substr(i))));
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

}  // namespace kovalt::text
