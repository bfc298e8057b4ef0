/*
 * Converts between UTF-8, UTF-16 code units and UTF-16LE bytes, checks and repairs UTF-8, and
 * counts or cuts text in UTF-16 units. DecodeStep reads one non-ASCII sequence and reports its
 * code point, length and validity. AsciiRun skips ASCII eight bytes at a time, and ValidUtf8Prefix
 * joins the two. ToValidUtf8 and EscapeInvalidUtf8 loop over ValidUtf8Prefix: they append the good
 * prefix, handle the bad subpart, then drop both. Utf16Length and CutToUtf16Units walk the text
 * the same way and count a code point at or above U+10000 as two units, so they agree with
 * Utf8ToUtf16.
 */
#include "platform/text/utf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kovalt::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One step of the decoder: the code point and how many bytes it took. An ill-formed
// sequence yields U+FFFD and the length of its maximal subpart (at least 1), the practice
// Unicode recommends, so each bad sequence costs exactly one replacement.
struct Step {
  char32_t code_point;
  std::size_t length;
  bool valid;
};

inline bool IsTrail(unsigned char c) { return (c & 0xC0) == 0x80; }

// Needs left >= 1, since p[0] is read unchecked. A sequence cut off by the end costs one
// replacement for all its bytes: "E3 81" with left 2 passes i = 1, then i = 2 reaches left and
// returns length 2.
Step DecodeStep(const unsigned char* p, std::size_t left) {
  const unsigned char lead = p[0];
  if (lead < 0x80) return {lead, 1, true};
  std::size_t need;
  char32_t cp;
  // Bounds of the second byte exclude overlongs (E0, F0), surrogates (ED) and > U+10FFFF (F4).
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Lead bytes 80..C1 and F5..FF are rejected alone; C0 and C1 could only start overlong forms.
    return {kReplacement, 1, false};
  }
  std::size_t i = 1;
  for (; i <= need; ++i) {
    if (i >= left) return {kReplacement, i, false};
    const unsigned char c = p[i];
    // Example: E0 80 fails here because E0 raised low to A0, so the step is {U+FFFD, 1, false} and
    // decoding resumes at the 80.
    if (i == 1 ? (c < low || c > high) : !IsTrail(c)) return {kReplacement, i, false};
    cp = (cp << 6) | (c & 0x3F);
  }
  // The loop leaves i at need + 1, which is the whole sequence length.
  return {cp, i, true};
}

// Length of the run of ASCII bytes starting at p; checks eight bytes at a time.
std::size_t AsciiRun(const unsigned char* p, std::size_t left) {
  std::size_t i = 0;
  // i never passes left, because it grows by 8 only while at least 8 bytes remain, so left - i
  // cannot wrap.
  while (left - i >= 8) {
    std::uint64_t word;
    // memcpy avoids an unaligned load. The mask tests the top bit of every byte, so byte order
    // does not matter.
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ULL) break;
    i += 8;
  }
  while (i < left && p[i] < 0x80) ++i;
  return i;
}

// No range check: callers pass only scalar values, since Utf16UnitsToUtf8 routes surrogates to
// U+FFFD and DecodeStep rejects them.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

inline bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes UTF-16 units fetched by unit(i), i < count, into UTF-8.
template <typename UnitAt>
std::string Utf16UnitsToUtf8(std::size_t count, UnitAt unit) {
  std::string out;
  out.reserve(count * 3 / 2);
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t u = unit(i);
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (IsHighSurrogate(u) && i + 1 < count && IsLowSurrogate(unit(i + 1))) {
      const char16_t low = unit(++i);
      // Example: D83D DE00 gives (0x3D << 10) | 0x200 = 0xF600, plus 0x10000 = U+1F600.
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u - 0xD800) << 10) | (low - 0xDC00)));
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

// Calls emit(code_point) for each character of the UTF-8 text (U+FFFD for a bad sequence).
template <typename Emit>
void ForEachCodePoint(std::string_view utf8, Emit emit) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      emit(static_cast<char32_t>(p[i]));
      ++i;
      continue;
    }
    // An invalid sequence emits one U+FFFD and skips its maximal subpart, which is how Utf16Length
    // counts it too.
    const Step step = DecodeStep(p + i, n - i);
    emit(step.code_point);
    i += step.length;
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  ForEachCodePoint(utf8, [&out](char32_t cp) {
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // Example: U+1F600 less 0x10000 is 0xF600; 0xF600 >> 10 = 0x3D gives D83D, and 0xF600 &
      // 0x3FF = 0x200 gives DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
  });
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  return Utf16UnitsToUtf8(utf16.size(), [utf16](std::size_t i) { return utf16[i]; });
}

std::string Utf8ToUtf16LeBytes(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  std::string out;
  out.reserve(units.size() * 2);
  for (const char16_t u : units) {
    // Low byte first, for little-endian order.
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

std::string Utf16LeBytesToUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // Integer halving drops an odd last byte.
  return Utf16UnitsToUtf8(bytes.size() / 2, [p](std::size_t i) {
    return static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  });
}

std::size_t ValidUtf8Prefix(std::string_view bytes, std::size_t* bad_length) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    i += AsciiRun(p + i, n - i);
    if (i == n) break;
    const Step step = DecodeStep(p + i, n - i);
    if (!step.valid) {
      // Written only on failure, so callers preset it to 0.
      if (bad_length != nullptr) *bad_length = step.length;
      return i;
    }
    i += step.length;
  }
  return n;
}

bool IsValidUtf8(std::string_view bytes) { return ValidUtf8Prefix(bytes) == bytes.size(); }

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string ToValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t bad = 0;
    const std::size_t good = ValidUtf8Prefix(bytes, &bad);
    out.append(bytes.substr(0, good));
    if (good == bytes.size()) break;
    AppendUtf8(out, kReplacement);
    // bad is at least 1, so each pass shrinks bytes and the loop ends.
    bytes.remove_prefix(good + bad);
  }
  return out;
}

std::string EscapeInvalidUtf8(std::string_view bytes) {
  static constexpr std::string_view kMark = "\xEF\xBF\xBD";  // U+FFFD
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (IsValidUtf8(bytes) && bytes.find(kMark) == std::string_view::npos) {
    return std::string(bytes);
  }
  std::string out;
  out.reserve(bytes.size() * 2);
  while (!bytes.empty()) {
    std::size_t bad = 0;
    const std::size_t good = ValidUtf8Prefix(bytes, &bad);
    // The mark itself is doubled within the well-formed stretch.
    std::string_view stretch = bytes.substr(0, good);
    // Example: the stretch "x", U+FFFD, "y" becomes "x", U+FFFD, U+FFFD, "y", so a doubled mark
    // can be told apart from an escaped byte.
    for (std::size_t at; (at = stretch.find(kMark)) != std::string_view::npos;) {
      out.append(stretch.substr(0, at + kMark.size()));
      out.append(kMark);
      stretch.remove_prefix(at + kMark.size());
    }
    out.append(stretch);
    if (good == bytes.size()) break;
    // Each byte of the bad subpart gets its own mark: a truncated E3 81 becomes U+FFFD "E3" U+FFFD
    // "81".
    for (std::size_t i = good; i < good + bad; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      out.append(kMark);
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    }
    bytes.remove_prefix(good + bad);
  }
  return out;
}

std::size_t Utf16Length(std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = AsciiRun(p + i, n - i);
    units += run;
    i += run;
    if (i == n) break;
    const Step step = DecodeStep(p + i, n - i);
    units += step.code_point >= 0x10000 ? 2 : 1;
    i += step.length;
  }
  return units;
}

std::string CutToUtf16Units(std::string_view utf8, std::size_t max_units) {
  // Every byte yields at most one unit (a four-byte sequence yields two), so a text no
  // longer in bytes than the limit always fits.
  if (utf8.size() <= max_units) return std::string(utf8);
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < n && units < max_units) {
    if (p[i] < 0x80) {
      // The limit is reached inside an ASCII run at the latest after max_units - units bytes.
      const std::size_t run = AsciiRun(p + i, std::min(n - i, max_units - units));
      if (run > 0) {
        units += run;
        i += run;
        continue;
      }
    }
    const Step step = DecodeStep(p + i, n - i);
    const std::size_t width = step.code_point >= 0x10000 ? 2 : 1;
    // A pair that would need more units than remain ends the cut: with max_units 3, "ab" then
    // U+1F600 stops at "ab".
    if (units + width > max_units) break;
    units += width;
    i += step.length;
  }
  return std::string(utf8.substr(0, i));
}

}  // namespace kovalt::text
