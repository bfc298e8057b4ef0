/*
 * Reads and rewrites private-profile text one line at a time: ParseLine classifies a line and
 * records its byte offsets, and ProfileLookup and ProfileUpdate both walk the text from offset 0
 * by following each line's next. Lookup returns at the first matching key, or gives up at the
 * first header after a matching section. Update splices the new value or line into the original
 * text by those offsets, so every other byte is copied unchanged. EncodeValue pairs with lookup's
 * quote stripping, so a written value reads back as given; ParseProfileInt stands apart from the
 * line handling.
 */
#include "platform/store/profile_text.h"

#include <cstddef>
#include <limits>

#include "platform/text/utf.h"

namespace kovalt {
namespace {

// '\n' is not a blank because lines are split on it first; '\r' is a blank, so a stray CR inside a
// line is trimmed like a space.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The view is given an explicit length of 3 so that it holds the NUL; a plain "\r\n\0" literal
// would end at the NUL and search only CR and LF.
bool HasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

enum class LineKind { kBlank, kComment, kHeader, kPair, kOther };

// One line of the text: [begin, end) is its content without the line ending, next the offset
// of the following line (the text's size for the last line).
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;
  LineKind kind = LineKind::kBlank;
  std::string_view name;           // section name of a header, key name of a pair
  std::size_t value_begin = 0;     // first non-blank after '=' of a pair
};

Line ParseLine(std::string_view text, std::size_t begin) {
  Line line;
  line.begin = begin;
  std::size_t nl = text.find('\n', begin);
  if (nl == std::string_view::npos) {
    line.end = line.next = text.size();
  } else {
    line.next = nl + 1;
    // A CR before the LF lies outside the content but inside [end, next), so splicing at end keeps
    // the CR LF ending: for "a=1\r\n" at 0, end is 3 and next is 5.
    line.end = (nl > begin && text[nl - 1] == '\r') ? nl - 1 : nl;
  }
  std::string_view content = text.substr(begin, line.end - begin);
  std::string_view trimmed = Trim(content);
  if (trimmed.empty()) {
    line.kind = LineKind::kBlank;
  } else if (trimmed.front() == ';' || trimmed.front() == '#') {
    line.kind = LineKind::kComment;
  } else if (std::size_t close = trimmed.rfind(']');
             trimmed.front() == '[' && close != std::string_view::npos && close > 0) {
    // The last ']' closes the name, so a name may itself hold ']'.
    line.kind = LineKind::kHeader;
    line.name = Trim(trimmed.substr(1, close - 1));
  } else if (std::size_t eq = content.find('='); eq != std::string_view::npos) {
    line.kind = LineKind::kPair;
    // '=' is searched for in the untrimmed content, so "  k = v" gives the name "k"; a line such
    // as "[x=1" that has no ']' falls through to here as a pair named "[x".
    line.name = Trim(content.substr(0, eq));
    // value_begin is an offset into the whole text, not into content, so ProfileUpdate can splice
    // at it directly.
    std::size_t v = begin + eq + 1;
    while (v < line.end && IsBlank(text[v])) ++v;
    line.value_begin = v;
  } else {
    line.kind = LineKind::kOther;
  }
  return line;
}

// Returns the stored form of a value whose outer blanks or enclosing quotes reading would strip.
std::string EncodeValue(std::string_view value) {
  // Only values that reading would alter are quoted: " a" is stored as "\" a\"", and "\"x\"" as
  // "\"\"x\"\"", from which lookup strips one pair to give "\"x\"" back.
  const bool needs_quotes =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                         (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  if (!needs_quotes) return std::string(value);
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted += '"';
  quoted += value;
  quoted += '"';
  return quoted;
}

std::string_view LineEnding(std::string_view text) {
  std::size_t nl = text.find('\n');
  // Only the first line's ending decides; a text with no LF at all gets LF.
  return (nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r') ? "\r\n" : "\n";
}

}  // namespace

bool IsProfileSectionName(std::string_view name) {
  name = Trim(name);
  return !name.empty() && !HasLineBreakOrNul(name);
}

bool IsProfileKeyName(std::string_view name) {
  name = Trim(name);
  return IsProfileSectionName(name) && name.find('=') == std::string_view::npos &&
         name.front() != '[' && name.front() != ';' && name.front() != '#';
}

bool IsProfileValue(std::string_view value) {
  return !HasLineBreakOrNul(value) && text::IsValidUtf8(value);
}

std::optional<std::string> ProfileLookup(std::string_view text, std::string_view section,
                                         std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  // A name that is blank after trimming can never match a header or pair, so it is answered
  // without scanning.
  if (section.empty() || key.empty()) return std::nullopt;
  bool inside = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const Line line = ParseLine(text, pos);
    pos = line.next;
    if (line.kind == LineKind::kHeader) {
      if (inside) return std::nullopt;  // only the first section of that name counts
      inside = SameName(line.name, section);
    } else if (inside && line.kind == LineKind::kPair && SameName(line.name, key)) {
      // A single '"' is kept, because stripping needs both a leading and a trailing quote with at
      // least two characters.
      std::string_view value = Trim(text.substr(line.value_begin, line.end - line.value_begin));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return std::string(value);
    }
  }
  return std::nullopt;
}

std::optional<std::string> ProfileUpdate(std::string_view text, std::string_view section,
                                         std::string_view key, std::string_view value) {
  if (!IsProfileSectionName(section) || !IsProfileKeyName(key) || !IsProfileValue(value)) {
    return std::nullopt;
  }
  section = Trim(section);
  key = Trim(key);
  const std::string_view eol = LineEnding(text);

  bool inside = false;
  bool found_section = false;
  Line anchor;  // last line of the section that is neither blank nor a comment
  for (std::size_t pos = 0; pos < text.size();) {
    const Line line = ParseLine(text, pos);
    pos = line.next;
    if (line.kind == LineKind::kHeader) {
      // Stopping at the next header leaves later sections of the same name untouched, matching
      // lookup, which reads only the first.
      if (inside) break;
      inside = SameName(line.name, section);
      if (inside) {
        found_section = true;
        anchor = line;
      }
    } else if (inside) {
      if (line.kind == LineKind::kPair && SameName(line.name, key)) {
        // The key, '=' and the blanks before the value are kept, and so is everything from
        // line.end on: "k = old\r\n" becomes "k = new\r\n".
        std::string out(text.substr(0, line.value_begin));
        out += EncodeValue(value);
        out += text.substr(line.end);
        return out;
      }
      // A new key therefore lands before the trailing blank and comment lines of the section, or
      // right after the header when the section has no other lines.
      if (line.kind != LineKind::kBlank && line.kind != LineKind::kComment) anchor = line;
    }
  }

  std::string entry(key);
  entry += '=';
  entry += EncodeValue(value);

  std::string out;
  out.reserve(text.size() + section.size() + entry.size() + 8);
  if (found_section) {
    out += text.substr(0, anchor.next);
    // The anchor is the last line of the text and lacks its line ending.
    if (anchor.next == anchor.end) {
      out += eol;
      out += entry;
    } else {
      out += entry;
      out += eol;
    }
    out += text.substr(anchor.next);
    return out;
  }
  out += text;
  // A text that does not end in a line break gets one, so the new header starts on its own line.
  if (!text.empty() && text.back() != '\n') out += eol;
  out += '[';
  out += section;
  out += ']';
  out += eol;
  out += entry;
  out += eol;
  return out;
}

long long ParseProfileInt(std::string_view value) {
  bool negative = false;
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  // Accumulate towards the negative side, whose range is one larger.
  constexpr long long kMin = std::numeric_limits<long long>::min();
  long long n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // This test holds exactly when n * 10 - digit would go below kMin; once n is clamped to kMin
    // it stays there, because every later test holds too.
    if (n < (kMin + digit) / 10) {
      n = kMin;
    } else {
      n = n * 10 - digit;
    }
  }
  if (negative) return n;
  // "9223372036854775808" accumulates to exactly kMin, whose negation would overflow, so it is
  // clamped to the maximum; "-9223372036854775808" returns kMin as it stands.
  return n == kMin ? std::numeric_limits<long long>::max() : -n;
}

}  // namespace kovalt
