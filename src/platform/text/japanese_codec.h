// Japanese legacy encodings (Windows code page 932 and EUC-JP) and the rules for text files
// exchanged with Windows: written in CP932 when that loses nothing, else UTF-8 with a BOM.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kovalt::text {

// Returns the CP932 bytes of a UTF-8 text, or nullopt when a character has no CP932 form
// (or the text is not valid UTF-8). A character counts as having a form only when its bytes
// read back as that same character: U+00A5 and U+301C, which would come back as "\" and
// U+FF5E, have none.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// Returns the UTF-8 text of CP932 bytes; an undecodable byte becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// Returns the UTF-8 text of CP932 bytes, or nullopt when a byte cannot be decoded.
std::optional<std::string> Cp932ToUtf8Exact(std::string_view cp932);

// Returns the UTF-8 text of CP932 bytes; an undecodable byte becomes U+FFFD followed by its
// value in two upper-case hex digits, so that different bytes never give the same text
// (decoded CP932 never holds U+FFFD itself).
std::string Cp932ToUtf8Escaped(std::string_view cp932);

// Decodes many CP932 texts, one after the other on one thread, as Cp932ToUtf8Escaped does:
// one converter serves them all, where each call of that function opens its own.
class Cp932Decoder {
 public:
  Cp932Decoder();
  ~Cp932Decoder();
  Cp932Decoder(const Cp932Decoder&) = delete;
  Cp932Decoder& operator=(const Cp932Decoder&) = delete;

  std::string DecodeEscaped(std::string_view cp932);

 private:
  class Converter;
  std::unique_ptr<Converter> converter_;  // opened at the first text that is not ASCII
};

// Returns the EUC-JP bytes of a UTF-8 text, or nullopt when a character has no EUC-JP form
// (in the same strict sense as Utf8ToCp932).
std::optional<std::string> Utf8ToEucJp(std::string_view utf8);

// Returns the UTF-8 text of EUC-JP bytes; an undecodable byte becomes U+FFFD.
std::string EucJpToUtf8(std::string_view eucjp);

// The bytes a legacy text file is written with: CP932 when every character has a CP932
// form, otherwise the UTF-8 BOM followed by the UTF-8 text, so that nothing is lost. CP932
// bytes that happen to be valid UTF-8 (some runs of half-width katakana) would be read back
// as UTF-8 by DecodeLegacyText, so such a text is written as UTF-8 with the BOM too.
std::string EncodeLegacyText(std::string_view utf8);

// The UTF-8 text of a legacy text file's bytes: a UTF-8 BOM is dropped and the rest taken
// as UTF-8; a UTF-16LE BOM decodes the rest as UTF-16LE; valid UTF-8 stays as it is;
// anything else is read as CP932.
std::string DecodeLegacyText(std::string_view bytes);

}  // namespace kovalt::text
