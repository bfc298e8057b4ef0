#include "core/remote/convert_block.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <vector>

#include "platform/text/japanese_codec.h"

namespace kovalt {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr char kCodePageDefault = '?';

enum class UpLineEnd { kKeep, kCrLfToLf, kCrToLf };
enum class DownLineEnd { kKeep, kLfToCrLf, kLfToCr };

struct TypeRule {
  bool japanese;  // Shift_JIS <-> EUC-JP
  UpLineEnd up;
  DownLineEnd down;
};

// Conversion types 0 to 3; types 4 and 5 (UTF-8) take their own path. A CR LF that is already
// there survives every round trip: download leaves an LF after a CR alone, and type 2 upload
// turns only a lone CR into LF.
constexpr TypeRule kTypeRules[] = {
    {true, UpLineEnd::kKeep, DownLineEnd::kKeep},
    {true, UpLineEnd::kCrLfToLf, DownLineEnd::kLfToCrLf},
    {true, UpLineEnd::kCrToLf, DownLineEnd::kLfToCr},
    {false, UpLineEnd::kCrLfToLf, DownLineEnd::kLfToCrLf},
};

unsigned char U(char c) { return static_cast<unsigned char>(c); }
void Put(std::string& out, unsigned b) { out.push_back(static_cast<char>(b)); }

bool IsSjisLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsSjisTrail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool IsHalfKana(unsigned b) { return b >= 0xA1 && b <= 0xDF; }
bool IsEucByte(unsigned b) { return b >= 0xA1 && b <= 0xFE; }

// Appends the EUC-JP form of the Shift_JIS pair s1 s2 (s1 at most 0xEF: rows 1 to 94).
void SjisPairToEuc(unsigned s1, unsigned s2, std::string& out) {
  unsigned row = (s1 < 0xA0 ? s1 - 0x70 : s1 - 0xB0) * 2;
  unsigned cell;
  if (s2 < 0x9F) {
    row -= 1;
    cell = s2 - (s2 > 0x7F ? 0x20 : 0x1F);
  } else {
    cell = s2 - 0x7E;
  }
  Put(out, row | 0x80);
  Put(out, cell | 0x80);
}

// Appends the Shift_JIS form of the EUC-JP pair e1 e2.
void EucPairToSjis(unsigned e1, unsigned e2, std::string& out) {
  const unsigned row = e1 - 0x80;
  const unsigned cell = e2 - 0x80;
  Put(out, ((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0));
  if (row & 1) {
    Put(out, cell + (cell <= 0x5F ? 0x1F : 0x20));
  } else {
    Put(out, cell + 0x7E);
  }
}

// Types 0 to 3, local to server. Returns the number of bytes consumed.
std::size_t UploadLegacy(const TypeRule& rule, std::string_view in, bool last,
                         std::string& out) {
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned b = U(in[i]);
    if (b == '\r' && rule.up != UpLineEnd::kKeep) {
      if (i + 1 == n && !last) break;  // the LF that may follow is in the next block
      const bool crlf = i + 1 < n && in[i + 1] == '\n';
      if (rule.up == UpLineEnd::kCrLfToLf) {
        out.push_back(crlf ? '\n' : '\r');
      } else {
        out.append(crlf ? "\r\n" : "\n");
      }
      i += crlf ? 2 : 1;
      continue;
    }
    if (rule.japanese && IsSjisLead(b)) {
      if (i + 1 == n && !last) break;
      if (i + 1 < n && IsSjisTrail(U(in[i + 1]))) {
        if (b <= 0xEF) {
          SjisPairToEuc(b, U(in[i + 1]), out);
        } else {
          // Rows beyond 94 (user-defined and vendor characters) have no EUC-JP form.
          out.append(in.substr(i, 2));
        }
        i += 2;
        continue;
      }
    } else if (rule.japanese && IsHalfKana(b)) {
      Put(out, 0x8E);
    }
    out.push_back(static_cast<char>(b));
    ++i;
  }
  return i;
}

// Types 0 to 3, server to local. Returns the number of bytes consumed.
std::size_t DownloadLegacy(const TypeRule& rule, std::string_view in, bool last,
                           ConvertCarry& carry, std::string& out) {
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned b = U(in[i]);
    if (b == '\n' && rule.down != DownLineEnd::kKeep) {
      if (carry.after_cr) {
        out.push_back('\n');  // the LF of a CR LF that is already there
      } else if (rule.down == DownLineEnd::kLfToCrLf) {
        out.append("\r\n");
      } else {
        out.push_back('\r');
      }
      carry.after_cr = false;
      ++i;
      continue;
    }
    if (rule.japanese && (b == 0x8E || IsEucByte(b))) {
      if (i + 1 == n && !last) break;
      if (i + 1 < n) {
        const unsigned t = U(in[i + 1]);
        if (b == 0x8E ? IsHalfKana(t) : (t > 0xA0 && t != 0xFF)) {
          if (b == 0x8E) {
            Put(out, t);
          } else {
            EucPairToSjis(b, t, out);
          }
          carry.after_cr = false;
          i += 2;
          continue;
        }
      }
    }
    out.push_back(static_cast<char>(b));
    carry.after_cr = b == '\r';
    ++i;
  }
  return i;
}

// Returns the length of the longest prefix of in that ends between whole Shift_JIS
// characters; with last, all of in.
std::size_t WholeSjisPrefix(std::string_view in, bool last) {
  std::size_t i = 0;
  while (i < in.size()) {
    if (IsSjisLead(U(in[i]))) {
      if (i + 1 == in.size()) return last ? in.size() : i;
      i += 2;
    } else {
      ++i;
    }
  }
  return in.size();
}

// Returns the length of the UTF-8 character that starts at in[i] as the conversion reads
// them: a lead byte with all of its continuation bytes, otherwise the single byte. Returns 0
// when the character is cut off by the end of in.
std::size_t Utf8CharLength(std::string_view in, std::size_t i) {
  const unsigned b = U(in[i]);
  std::size_t need = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k == in.size()) return 0;
    if ((U(in[i + k]) & 0xC0) != 0x80) return 1;
  }
  return need + 1;
}

// Returns the length of the longest prefix of in that ends between whole UTF-8 characters;
// with last, all of in.
std::size_t WholeUtf8Prefix(std::string_view in, bool last) {
  std::size_t i = 0;
  while (i < in.size()) {
    const std::size_t length = Utf8CharLength(in, i);
    if (length == 0) return last ? in.size() : i;
    i += length;
  }
  return in.size();
}

// Appends the code-page form of UTF-8 text; a character the code page lacks (or a byte that
// is no character) becomes the default character. Text that converts as a whole goes in one
// step; otherwise it is halved until the characters at fault stand alone.
void Utf8ToCodePage(std::string_view in, std::string& out) {
  if (in.empty()) return;
  if (std::optional<std::string> whole = text::Utf8ToCp932(in)) {
    out.append(*whole);
    return;
  }
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < in.size();) {
    starts.push_back(i);
    const std::size_t length = Utf8CharLength(in, i);
    i += length == 0 ? 1 : length;  // a cut-off character: each byte stands alone
  }
  if (starts.size() == 1) {
    out.push_back(kCodePageDefault);
    return;
  }
  const std::size_t middle = starts[starts.size() / 2];
  Utf8ToCodePage(in.substr(0, middle), out);
  Utf8ToCodePage(in.substr(middle), out);
}

// Types 4 and 5. Returns the number of bytes consumed.
std::size_t ConvertUtf8(int direction, bool with_bom, std::string_view in, bool last,
                        ConvertCarry& carry, std::string& out) {
  std::size_t start = 0;
  if (direction == kConvertUpload) {
    if (with_bom && !carry.started && !in.empty()) out.append(kUtf8Bom);
    if (!in.empty()) carry.started = true;
    const std::size_t whole = WholeSjisPrefix(in, last);
    out.append(text::Cp932ToUtf8(in.substr(0, whole)));
    return whole;
  }
  if (with_bom && !carry.started) {
    const std::size_t seen = std::min(in.size(), kUtf8Bom.size());
    if (in.substr(0, seen) == kUtf8Bom.substr(0, seen)) {
      if (seen < kUtf8Bom.size() && !last) return 0;  // the mark may go on in the next block
      if (seen == kUtf8Bom.size()) start = seen;
    }
  }
  if (!in.empty() || last) carry.started = true;
  const std::size_t whole = start + WholeUtf8Prefix(in.substr(start), last);
  Utf8ToCodePage(in.substr(start, whole - start), out);
  return whole;
}

}  // namespace

int ConvertBlock(int direction, int index, std::string_view block, bool last,
                 ConvertCarry& carry, std::string& out) {
  carry.count = 0;
  if (!IsConversion(index)) {
    out.append(block);
    carry.bytes_so_far += block.size();
    return 0;
  }
  const int type = index - 1;
  std::size_t consumed;
  if (type >= 4) {
    consumed = ConvertUtf8(direction, type == 5, block, last, carry, out);
  } else if (direction == kConvertUpload) {
    consumed = UploadLegacy(kTypeRules[type], block, last, out);
  } else {
    consumed = DownloadLegacy(kTypeRules[type], block, last, carry, out);
  }
  const std::size_t rest = block.size() - consumed;
  assert(rest <= kConvertCarryMax);
  for (std::size_t k = 0; k < rest; ++k) carry.bytes[k] = block[consumed + k];
  carry.count = static_cast<int>(rest);
  carry.bytes_so_far += consumed;
  return carry.count;
}

}  // namespace kovalt
