/*
 * Parses the bytes of a batch file into rows. It first refuses a UTF-16 mark and NUL bytes, then
 * detects the encoding. It then walks the body with LineCursor in groups of eight lines, reading
 * the five used fields, checking the two number lines and decoding the three texts. Rows are
 * gathered apart from batch and moved in only at the end, so any error leaves batch unchanged.
 * LoadBatchFile adds the size-limited file read and turns every failure into a message for the
 * user through BatchErrorMessage.
 */
#include "core/batch/batch_reader.h"

#include <system_error>
#include <vector>

#include "core/batch/batch_number.h"
#include "platform/fs/atomic_file.h"

namespace kovalt {
namespace {

constexpr std::size_t kLinesPerRow = 8;
constexpr std::size_t kFieldLines = 5;

// Hands out the lines of the text one by one: each ends at LF, with one CR before it dropped;
// an end after the last line end starts no further line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view body) : rest_(body) {}

  bool AtEnd() const { return rest_.empty(); }
  std::size_t LinesTaken() const { return taken_; }

  // A last line without an LF is returned whole, keeping any trailing CR, and empties the rest of
  // the text: "a\r\nb" yields "a" and then "b".
  std::string_view Next() {
    const std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    if (end == std::string_view::npos) {
      rest_ = {};
    } else {
      if (line.ends_with('\r')) line.remove_suffix(1);
      rest_.remove_prefix(end + 1);
    }
    ++taken_;
    return line;
  }

 private:
  std::string_view rest_;
  std::size_t taken_ = 0;
};

// The line (from 1) that holds the byte at offset.
std::size_t LineAt(std::string_view body, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset; ++i) line += body[i] == '\n';
  return line;
}

const char* FaultText(BatchFault fault) {
  switch (fault) {
    case BatchFault::kNotAFile: return "通常のファイルではありません";
    case BatchFault::kTooLarge: return "一括ファイルとしては大きすぎます";
    case BatchFault::kNotText: return "一括ファイルではありません（テキストファイルではありません）";
    case BatchFault::kBadNumber: return "一括ファイルではありません（数値の行に数値がありません）";
    case BatchFault::kTooManyRows: return "一括ファイルとしては行が多すぎます";
  }
  return "形式が正しくありません";
}

}  // namespace

std::optional<BatchError> ReadBatch(std::string_view bytes, Batch& batch) {
  if (StartsWithUtf16Mark(bytes)) return BatchError{BatchFault::kNotText, 1};
  const BatchEncoding encoding = DetectBatchEncoding(bytes);
  const std::string_view body = BatchBody(bytes, encoding);
  // The search runs over the body after any BOM, so LineAt counts lines from where the rows begin.
  if (const std::size_t nul = body.find('\0'); nul != std::string_view::npos) {
    return BatchError{BatchFault::kNotText, LineAt(body, nul)};
  }

  std::vector<BatchRow> rows;
  LineCursor lines(body);
  while (!lines.AtEnd()) {
    // first_line is the line of the group's description, so the kind and confirm faults report
    // first_line + 2 and first_line + 3.
    const std::size_t first_line = lines.LinesTaken() + 1;
    BatchLines read;
    std::string* const fields[] = {&read.description, &read.name, &read.kind, &read.confirm,
                                   &read.path};
    bool has_text = false;
    // A group cut short leaves its remaining fields empty, and ReadBatchNumberLine reads an empty
    // field as 0.
    for (std::string* field : fields) {
      if (lines.AtEnd()) break;
      field->assign(lines.Next());
      has_text = has_text || !field->empty();
    }
    std::size_t group_lines = kFieldLines;
    for (; group_lines < kLinesPerRow && !lines.AtEnd(); ++group_lines) lines.Next();
    // A cut last group is completed; one that holds nothing (blank lines after the last
    // row) makes no row.
    if (group_lines < kLinesPerRow && !has_text) break;

    // A full group of eight empty lines still makes a row with kind and confirm 0, because the
    // break above needs a cut group.
    const std::optional<std::uint16_t> kind = ReadBatchNumberLine(read.kind);
    if (!kind) return BatchError{BatchFault::kBadNumber, first_line + 2};
    const std::optional<std::uint16_t> confirm = ReadBatchNumberLine(read.confirm);
    if (!confirm) return BatchError{BatchFault::kBadNumber, first_line + 3};
    // The limit is tested after the number checks, so the 65537th row is refused only when its
    // numbers are valid; a bad number there is reported as such.
    if (rows.size() == kMaxBatchRows) return BatchError{BatchFault::kTooManyRows, first_line};

    BatchRow& row = rows.emplace_back();
    row.description = DecodeBatchLine(read.description, encoding);
    row.name = DecodeBatchLine(read.name, encoding);
    row.kind = *kind;
    row.confirm = *confirm;
    row.path = DecodeBatchLine(read.path, encoding);
    // Keeps the raw, undecoded field lines alongside the decoded row.
    row.read_as = std::move(read);
  }

  // The only point where batch changes, reached only when every group has been read without a
  // fault.
  batch.rows = std::move(rows);
  batch.encoding = encoding;
  batch.modified = false;
  return std::nullopt;
}

// The size and row-count faults name their limit, the content faults name their line, and
// kNotAFile adds nothing.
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
    case BatchFault::kTooManyRows:
      message += "（上限 " + std::to_string(kMaxBatchRows) + " 行）";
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
    // An is_a_directory or invalid_argument error becomes kNotAFile, and file_too_large becomes
    // kTooLarge; any other error shows its system message.
    if (ec == std::errc::is_a_directory || ec == std::errc::invalid_argument) {
      return BatchErrorMessage(path, {BatchFault::kNotAFile});
    }
    if (ec == std::errc::file_too_large) return BatchErrorMessage(path, {BatchFault::kTooLarge});
    return "一括ファイルを開けません: " + path.string() + "\n" + ec.message();
  }
  // The bytes read are checked as a batch file only after the file read has succeeded.
  if (const std::optional<BatchError> error = ReadBatch(bytes, batch)) {
    return BatchErrorMessage(path, *error);
  }
  return std::nullopt;
}

}  // namespace kovalt
