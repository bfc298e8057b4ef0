#include "core/batch/batch_writer.h"

#include <optional>
#include <string_view>

#include "core/batch/batch_number.h"
#include "core/batch/batch_reader.h"
#include "platform/fs/atomic_file.h"

namespace kovalt {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kUnusedLines = 3;

// Lines as read hold no line end or NUL; one made up elsewhere is not trusted.
bool IsLine(std::string_view raw) {
  return raw.find_first_of(std::string_view("\n\0", 2)) == std::string_view::npos;
}

// A CR stays: the reader drops only the one before the line end.
std::string OnOneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\n' || c == '\0') c = ' ';
  }
  return line;
}

// Builds the file in one encoding; nullopt when a text has no form in it.
class Composer {
 public:
  Composer(const Batch& batch, BatchEncoding encoding) : batch_(batch), encoding_(encoding) {
    if (encoding == BatchEncoding::kUtf8Bom) out_.append(kBatchUtf8Bom);
  }

  std::optional<std::string> Run() {
    for (const BatchRow& row : batch_.rows) {
      // Lines read in the other encoding family are of no use.
      const BatchLines* read =
          row.read_as && SameLineBytes(batch_.encoding, encoding_) ? &*row.read_as : nullptr;
      if (!Text(row.description, read ? &read->description : nullptr) ||
          !Text(row.name, read ? &read->name : nullptr)) {
        return std::nullopt;
      }
      Number(row.kind, read ? &read->kind : nullptr);
      Number(row.confirm, read ? &read->confirm : nullptr);
      if (!Text(row.path, read ? &read->path : nullptr)) return std::nullopt;
      for (int i = 0; i < kUnusedLines; ++i) out_.append(kLineEnd);
    }
    return std::move(out_);
  }

  // True when every field of every row is written from the line it was read from.
  static bool AllAsRead(const Batch& batch) {
    for (const BatchRow& row : batch.rows) {
      if (!row.read_as) return false;
      const BatchLines& read = *row.read_as;
      if (!TextAsRead(row.description, read.description, batch.encoding) ||
          !TextAsRead(row.name, read.name, batch.encoding) ||
          !NumberAsRead(row.kind, read.kind) || !NumberAsRead(row.confirm, read.confirm) ||
          !TextAsRead(row.path, read.path, batch.encoding)) {
        return false;
      }
    }
    return true;
  }

 private:
  static bool TextAsRead(std::string_view text, std::string_view raw, BatchEncoding encoding) {
    return IsLine(raw) && DecodeBatchLine(raw, encoding) == text;
  }

  static bool NumberAsRead(std::uint16_t value, std::string_view raw) {
    return IsLine(raw) && ReadBatchNumberLine(raw) == value;
  }

  bool Text(std::string_view text, const std::string* raw) {
    if (raw && TextAsRead(text, *raw, batch_.encoding)) {
      out_.append(*raw);
    } else {
      std::optional<std::string> bytes = EncodeBatchText(OnOneLine(text), encoding_);
      if (!bytes) return false;
      out_.append(*bytes);
    }
    out_.append(kLineEnd);
    return true;
  }

  void Number(std::uint16_t value, const std::string* raw) {
    out_.append(raw && NumberAsRead(value, *raw) ? *raw : std::to_string(value));
    out_.append(kLineEnd);
  }

  const Batch& batch_;
  BatchEncoding encoding_;
  std::string out_;
};

// The bytes in the encoding, when they read back in that encoding. Lines kept from a file
// with undecodable bytes could make up a file that reads otherwise.
std::optional<EncodedBatch> Compose(const Batch& batch, BatchEncoding encoding) {
  std::optional<std::string> bytes = Composer(batch, encoding).Run();
  if (!bytes || DetectBatchEncoding(*bytes) != encoding || StartsWithUtf16Mark(*bytes)) {
    return std::nullopt;
  }
  return EncodedBatch{std::move(*bytes), encoding};
}

}  // namespace

EncodedBatch WriteBatch(const Batch& batch) {
  if (batch.encoding != BatchEncoding::kCp932 && !batch.modified && Composer::AllAsRead(batch)) {
    if (std::optional<EncodedBatch> same = Compose(batch, batch.encoding)) return *same;
  }
  if (std::optional<EncodedBatch> cp932 = Compose(batch, BatchEncoding::kCp932)) return *cp932;
  // UTF-8 after a BOM holds every text and always reads back as UTF-8.
  return {*Composer(batch, BatchEncoding::kUtf8Bom).Run(), BatchEncoding::kUtf8Bom};
}

bool SaveBatchFile(const std::filesystem::path& path, Batch& batch, std::error_code& ec) {
  const EncodedBatch encoded = WriteBatch(batch);
  if (!fs::WriteFileAtomically(path, encoded.bytes, ec)) return false;
  // What was written reads back, so the batch now matches the file on disk.
  [[maybe_unused]] const std::optional<BatchError> unread = ReadBatch(encoded.bytes, batch);
  batch.modified = false;
  return true;
}

}  // namespace kovalt
