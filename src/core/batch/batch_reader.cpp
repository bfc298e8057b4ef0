#include "core/batch/batch_reader.h"

#include <system_error>
#include <vector>

#include "core/batch/batch_number.h"
#include "platform/fs/atomic_file.h"

namespace kovalt {
namespace {

constexpr std::size_t kLinesPerRow = 8;
constexpr std::size_t kFieldLines = 5;

// Splits the text into lines at LF, dropping one CR before it; an end after the last line
// end starts no further line.
std::vector<std::string_view> SplitLines(std::string_view body) {
  std::vector<std::string_view> lines;
  while (!body.empty()) {
    const std::size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    if (line.ends_with('\r') && end != std::string_view::npos) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return lines;
}

bool HasText(const std::vector<std::string_view>& lines, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i < last; ++i) {
    if (!lines[i].empty()) return true;
  }
  return false;
}

const char* FaultText(BatchFault fault) {
  switch (fault) {
    case BatchFault::kNotAFile: return "通常のファイルではありません";
    case BatchFault::kTooLarge: return "一括ファイルとしては大きすぎます";
    case BatchFault::kNotText: return "一括ファイルではありません（テキストファイルではありません）";
    case BatchFault::kBadNumber: return "一括ファイルではありません（数値の行に数値がありません）";
  }
  return "形式が正しくありません";
}

}  // namespace

std::optional<BatchError> ReadBatch(std::string_view bytes, Batch& batch) {
  if (StartsWithUtf16Mark(bytes)) {
    return BatchError{BatchFault::kNotText, 1};
  }
  const BatchEncoding encoding = DetectBatchEncoding(bytes);
  const std::vector<std::string_view> lines = SplitLines(BatchBody(bytes, encoding));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find('\0') != std::string_view::npos) {
      return BatchError{BatchFault::kNotText, i + 1};
    }
  }

  std::vector<BatchRow> rows;
  rows.reserve(lines.size() / kLinesPerRow + 1);
  for (std::size_t first = 0; first < lines.size(); first += kLinesPerRow) {
    const std::size_t field_end = std::min(lines.size(), first + kFieldLines);
    // A cut last group is completed; one that holds nothing (blank lines after the last
    // row) makes no row.
    if (lines.size() - first < kLinesPerRow && !HasText(lines, first, field_end)) break;
    BatchLines read;
    std::string* const fields[kFieldLines] = {&read.description, &read.name, &read.kind,
                                              &read.confirm, &read.path};
    for (std::size_t i = first; i < field_end; ++i) fields[i - first]->assign(lines[i]);

    const std::optional<std::uint16_t> kind = ReadBatchNumberLine(read.kind);
    if (!kind) return BatchError{BatchFault::kBadNumber, first + 3};
    const std::optional<std::uint16_t> confirm = ReadBatchNumberLine(read.confirm);
    if (!confirm) return BatchError{BatchFault::kBadNumber, first + 4};

    BatchRow& row = rows.emplace_back();
    row.description = DecodeBatchLine(read.description, encoding);
    row.name = DecodeBatchLine(read.name, encoding);
    row.kind = *kind;
    row.confirm = *confirm;
    row.path = DecodeBatchLine(read.path, encoding);
    row.read_as = std::move(read);
  }

  batch.rows = std::move(rows);
  batch.encoding = encoding;
  batch.modified = false;
  return std::nullopt;
}

std::string BatchErrorMessage(const std::filesystem::path& path, const BatchError& error) {
  std::string message = "一括ファイルを読み込めません: ";
  message += path.string();
  message += "\n";
  message += FaultText(error.fault);
  switch (error.fault) {
    case BatchFault::kNotAFile:
      break;
    case BatchFault::kTooLarge:
      message += "（上限 " + std::to_string(kMaxBatchFileBytes) + " バイト）";
      break;
    default:
      message += "（" + std::to_string(error.line) + " 行目）";
      break;
  }
  return message;
}

std::optional<std::string> LoadBatchFile(const std::filesystem::path& path, Batch& batch) {
  std::string bytes;
  std::error_code ec;
  if (!fs::ReadRegularFile(path, bytes, ec, kMaxBatchFileBytes)) {
    if (ec == std::errc::is_a_directory || ec == std::errc::invalid_argument) {
      return BatchErrorMessage(path, {BatchFault::kNotAFile});
    }
    if (ec == std::errc::file_too_large) return BatchErrorMessage(path, {BatchFault::kTooLarge});
    return "一括ファイルを開けません: " + path.string() + "\n" + ec.message();
  }
  if (const std::optional<BatchError> error = ReadBatch(bytes, batch)) {
    return BatchErrorMessage(path, *error);
  }
  return std::nullopt;
}

}  // namespace kovalt
