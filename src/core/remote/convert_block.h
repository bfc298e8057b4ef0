// The character-code and line-end conversions of FTP transfers and converted local copies,
// applied block by block. Upload turns local text (Shift_JIS, CR LF) into the server's form;
// download turns it back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kovalt {

// Directions of a conversion.
inline constexpr int kConvertUpload = 1;    // local to server
inline constexpr int kConvertDownload = 2;  // server to local

// Encode-conversion indexes of a run: 0 none, 1 to 6 select conversion types 0 to 5.
inline constexpr int kConvertNone = 0;
inline constexpr int kConvertSjisEuc = 1;        // "SJIS-EUC"
inline constexpr int kConvertSjisEucCrLf = 2;    // "SJIS-EUC/CRLF"
inline constexpr int kConvertSjisEucCr = 3;      // "SJIS-EUC/CR"
inline constexpr int kConvertCrLfLf = 4;         // "CRLF-LF"
inline constexpr int kConvertSjisUtf8N = 5;      // "SJIS:UTF-8N"
inline constexpr int kConvertSjisUtf8 = 6;       // "SJIS:UTF-8"

// The most bytes a block can leave unconverted for the next one.
inline constexpr int kConvertCarryMax = 4;

// What the conversion of one file carries from one block to the next. Each file starts with a
// fresh one.
struct ConvertCarry {
  std::array<char, kConvertCarryMax> bytes{};  // unfinished character or line end
  int count = 0;                               // how many of bytes are used
  std::uint64_t bytes_so_far = 0;  // input bytes converted so far (0 before the first block)
  bool started = false;   // the start of the file has been handled (byte order mark)
  bool after_cr = false;  // the last byte converted was a CR: a following LF ends a CR LF
};

// Returns true when index selects a conversion (1 to 6).
constexpr bool IsConversion(int index) { return index >= 1 && index <= 6; }

// ConvertBlock: converts one block of a file in direction (kConvertUpload or kConvertDownload)
// by encode-conversion index (1 to 6) and appends the result to out. The caller puts the
// carry's bytes in front of the bytes it read: block is carried bytes followed by new ones.
// Unless last is true (no more bytes follow), an unfinished character or line end at the end
// of block is not converted but stored in carry for the next call. Returns the number of
// bytes carried (0 to 4). Index 0, or any index outside 1 to 6, appends block unchanged and
// returns 0. The output has no size limit, so a conversion never fails.
int ConvertBlock(int direction, int index, std::string_view block, bool last,
                 ConvertCarry& carry, std::string& out);

}  // namespace kovalt
