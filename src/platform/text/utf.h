// Conversions between UTF-8 (the core's text), UTF-16 and UTF-16LE byte strings, and
// counting and cutting text in UTF-16 code units as the stored formats measure it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kovalt::text {

// Returns the UTF-16 form of a UTF-8 text; each invalid byte sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Returns the UTF-8 form of a UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// Returns the UTF-16LE bytes of a UTF-8 text (no BOM, no terminator).
std::string Utf8ToUtf16LeBytes(std::string_view utf8);

// Returns the UTF-8 text of UTF-16LE bytes; an odd last byte is dropped.
std::string Utf16LeBytesToUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// True when every byte is below 0x80.
bool IsAscii(std::string_view bytes);

// Returns the length of the longest well-formed UTF-8 prefix of bytes. When that is shorter
// than bytes and bad_length is given, *bad_length receives the length of the ill-formed
// sequence (its maximal subpart, at least 1) that follows the prefix.
std::size_t ValidUtf8Prefix(std::string_view bytes, std::size_t* bad_length = nullptr);

// Returns the bytes unchanged when they are well-formed UTF-8, otherwise with each invalid
// byte sequence (each maximal ill-formed subpart) replaced by U+FFFD.
std::string ToValidUtf8(std::string_view bytes);

// Returns well-formed UTF-8 from which the bytes can be told back exactly: each byte of an
// ill-formed sequence becomes U+FFFD followed by its value in two upper-case hex digits (the
// byte FF becomes U+FFFD "FF"), and a U+FFFD the bytes hold becomes two U+FFFD; everything
// else stays. Bytes that are well-formed UTF-8 without U+FFFD are returned unchanged.
std::string EscapeInvalidUtf8(std::string_view bytes);

// Returns the number of UTF-16 code units the UTF-8 text takes (as Utf8ToUtf16 converts it:
// an invalid byte sequence counts as the one unit of U+FFFD).
std::size_t Utf16Length(std::string_view utf8);

// Returns the longest prefix of the UTF-8 text that fits in max_units UTF-16 code units
// without splitting a surrogate pair (a cut falls only between whole characters).
std::string CutToUtf16Units(std::string_view utf8, std::size_t max_units);

}  // namespace kovalt::text
