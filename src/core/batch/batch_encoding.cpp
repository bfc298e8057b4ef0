/*
 * Converts between batch file bytes and UTF-8 text for the three BatchEncoding values. The
 * encoding is detected once for the whole file, and each line is then decoded or encoded on its
 * own in that encoding.
 */
#include "core/batch/batch_encoding.h"

#include "platform/text/japanese_codec.h"
#include "platform/text/utf.h"

namespace kovalt {
BatchEncoding DetectBatchEncoding(std::string_view bytes) {
  if (bytes.starts_with(kBatchUtf8Bom)) return BatchEncoding::kUtf8Bom;
  if (text::IsAscii(bytes) || !text::IsValidUtf8(bytes)) return BatchEncoding::kCp932;
  // Non-ASCII bytes that are valid UTF-8 still count as code page 932 when they also decode
  // exactly as code page 932; only otherwise are they plain UTF-8.
  return text::Cp932ToUtf8Exact(bytes) ? BatchEncoding::kCp932 : BatchEncoding::kUtf8;
}

bool StartsWithUtf16Mark(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

std::string_view BatchBody(std::string_view bytes, BatchEncoding encoding) {
  if (encoding == BatchEncoding::kUtf8Bom && bytes.starts_with(kBatchUtf8Bom)) {
    bytes.remove_prefix(kBatchUtf8Bom.size());
  }
  return bytes;
}

std::string DecodeBatchLine(std::string_view line, BatchEncoding encoding) {
  if (encoding == BatchEncoding::kCp932) return text::Cp932ToUtf8(line);
  return text::ToValidUtf8(line);
}

std::optional<std::string> EncodeBatchText(std::string_view text, BatchEncoding encoding) {
  std::string utf8 = text::ToValidUtf8(text);
  if (encoding == BatchEncoding::kCp932) return text::Utf8ToCp932(utf8);
  return utf8;
}

// Only code page 932 differs from the rest, so kUtf8Bom and kUtf8 compare as equal here.
bool SameLineBytes(BatchEncoding a, BatchEncoding b) {
  return (a == BatchEncoding::kCp932) == (b == BatchEncoding::kCp932);
}

}  // namespace kovalt
