#include "platform/text/japanese_codec.h"

#include <iconv.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/text/utf.h"

namespace kovalt::text {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// One glibc iconv conversion descriptor. A descriptor carries shift state, so each
// conversion opens its own: that keeps every call free to run on any thread.
class IconvConverter {
 public:
  // Opens a converter from one encoding to another; throws std::system_error when glibc
  // does not know the pair (a broken installation, not bad input).
  IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == Invalid()) {
      throw std::system_error(errno, std::generic_category(),
                              std::string("iconv_open ") + from + " -> " + to);
    }
  }
  ~IconvConverter() { iconv_close(cd_); }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  // Returns the converted bytes; each byte the source encoding cannot decode (or that
  // starts a sequence cut off by the end) becomes U+FFFD, with escape_bad followed by its
  // value in two hex digits, and conversion resumes after it. Only for a UTF-8 target.
  std::string DecodeToUtf8(std::string_view in, bool escape_bad = false) {
    std::string out;
    out.reserve(in.size() * 3 / 2 + 16);
    Run(in, [&out, escape_bad](unsigned char bad) {
      out.append(kReplacementUtf8);
      if (escape_bad) {
        constexpr char kHex[] = "0123456789ABCDEF";
        out.push_back(kHex[bad >> 4]);
        out.push_back(kHex[bad & 0xF]);
      }
      return true;
    }, out);
    return out;
  }

  // Returns the converted bytes, or nullopt when a character has no form in the target
  // encoding or the source is not well formed.
  std::optional<std::string> Encode(std::string_view in) {
    std::string out;
    out.reserve(in.size() + 16);
    if (!Run(in, [](unsigned char) { return false; }, out)) return std::nullopt;
    return out;
  }

 private:
  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

  // Converts all of in into out. On a bad or truncated sequence calls on_bad(its first
  // byte): true skips
  // one byte and goes on, false stops and returns false. Every pass either converts input or
  // skips a byte, so the loop ends on any input.
  template <typename OnBad>
  bool Run(std::string_view in, OnBad on_bad, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in_ptr = const_cast<char*>(in.data());  // iconv's signature; it never writes there
    std::size_t in_left = in.size();
    char buffer[4096];
    for (;;) {
      char* out_ptr = buffer;
      std::size_t out_left = sizeof(buffer);
      const std::size_t in_before = in_left;
      // A null input pointer asks iconv to write the closing shift sequence, if any.
      const std::size_t result = in_left > 0
                                     ? iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left)
                                     : iconv(cd_, nullptr, nullptr, &out_ptr, &out_left);
      const int error = errno;
      out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
      if (result != static_cast<std::size_t>(-1)) {
        if (in_before == 0) return true;
        continue;
      }
      const bool progressed = in_left < in_before || out_ptr != buffer;
      if (error == E2BIG && progressed) continue;
      if (in_left == 0) return true;  // only the closing shift failed; nothing to emit
      if (!on_bad(static_cast<unsigned char>(*in_ptr))) return false;
      ++in_ptr;
      --in_left;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
  }

  iconv_t cd_;
};

std::string DecodeWith(const char* encoding, std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  return IconvConverter("UTF-8", encoding).DecodeToUtf8(bytes);
}

// Encodes and accepts the result only when it decodes back to the very same text: glibc
// also maps some characters onto look-alikes (U+00A5 to 0x5C, U+301C to the code of
// U+FF5E), which would silently change a name on the way back.
std::optional<std::string> EncodeWith(const char* encoding, std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::optional<std::string> encoded = IconvConverter(encoding, "UTF-8").Encode(utf8);
  if (!encoded) return std::nullopt;
  if (IconvConverter("UTF-8", encoding).DecodeToUtf8(*encoded) != utf8) return std::nullopt;
  return encoded;
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  return EncodeWith("CP932", utf8);
}

std::string Cp932ToUtf8(std::string_view cp932) { return DecodeWith("CP932", cp932); }

std::optional<std::string> Cp932ToUtf8Exact(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  return IconvConverter("UTF-8", "CP932").Encode(cp932);
}

class Cp932Decoder::Converter : public IconvConverter {
 public:
  Converter() : IconvConverter("UTF-8", "CP932") {}
};

Cp932Decoder::Cp932Decoder() = default;
Cp932Decoder::~Cp932Decoder() = default;

std::string Cp932Decoder::DecodeEscaped(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  if (!converter_) converter_ = std::make_unique<Converter>();
  return converter_->DecodeToUtf8(cp932, true);
}

std::string Cp932ToUtf8Escaped(std::string_view cp932) {
  return Cp932Decoder().DecodeEscaped(cp932);
}

std::optional<std::string> Utf8ToEucJp(std::string_view utf8) {
  return EncodeWith("EUC-JP", utf8);
}

std::string EucJpToUtf8(std::string_view eucjp) { return DecodeWith("EUC-JP", eucjp); }

std::string EncodeLegacyText(std::string_view utf8) {
  // CP932 bytes that also form valid UTF-8 (half-width katakana pairs such as "ﾃｽ") would
  // be read back as UTF-8; such a text goes out as UTF-8 with a BOM as well.
  if (std::optional<std::string> cp932 = Utf8ToCp932(utf8);
      cp932 && (IsAscii(*cp932) || !IsValidUtf8(*cp932))) {
    return std::move(*cp932);
  }
  std::string out;
  out.reserve(kUtf8Bom.size() + utf8.size());
  out.append(kUtf8Bom);
  out.append(utf8);
  return out;
}

std::string DecodeLegacyText(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) return ToValidUtf8(bytes.substr(kUtf8Bom.size()));
  if (bytes.starts_with(kUtf16LeBom)) return Utf16LeBytesToUtf8(bytes.substr(kUtf16LeBom.size()));
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Cp932ToUtf8(bytes);
}

}  // namespace kovalt::text
