// The text encodings a batch file comes in, and reading and writing its lines in them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kovalt {

enum class BatchEncoding {
  kCp932,    // Japanese code page 932, as Windows writes batch files
  kUtf8Bom,  // UTF-8 after a byte order mark, for texts that code page 932 cannot hold
  kUtf8,     // UTF-8 without a mark: a file that is valid UTF-8 but not valid code page 932
};

inline constexpr std::string_view kBatchUtf8Bom = "\xEF\xBB\xBF";

// The encoding of a batch file's bytes: a UTF-8 BOM means UTF-8; otherwise code page 932,
// unless the bytes do not decode as code page 932 and are valid UTF-8. Files made on Windows
// thus always read as code page 932, even where they happen to be valid UTF-8.
BatchEncoding DetectBatchEncoding(std::string_view bytes);

// True when the bytes start with a UTF-16 byte order mark. Code page 932 has no bytes FE and
// FF, so such a file is UTF-16 text, which is not a batch file.
bool StartsWithUtf16Mark(std::string_view bytes);

// The bytes that follow the BOM, if the encoding has one.
std::string_view BatchBody(std::string_view bytes, BatchEncoding encoding);

// The UTF-8 text of one line's bytes. Undecodable bytes become U+FFFD.
std::string DecodeBatchLine(std::string_view line, BatchEncoding encoding);

// The bytes of a text in the encoding, or nullopt when code page 932 has no form for one of
// its characters. The text is taken as UTF-8; an ill-formed sequence becomes U+FFFD.
std::optional<std::string> EncodeBatchText(std::string_view text, BatchEncoding encoding);

// True when bytes of the one encoding are bytes of the other too: both UTF-8 forms hold the
// same line bytes.
bool SameLineBytes(BatchEncoding a, BatchEncoding b);

}  // namespace kovalt
