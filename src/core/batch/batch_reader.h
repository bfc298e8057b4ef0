// Reading a batch file (.kvs): lines of code page 932 (or UTF-8 after a BOM) with CR LF
// ends, eight lines to a row: description, name, kind, confirm, path and three lines that
// are not used.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/batch/batch.h"

namespace kovalt {

// The largest batch file read, and the most rows one may hold: far beyond any list of runs a
// user keeps, and small enough that a stray file of blank lines is refused, not loaded.
inline constexpr std::size_t kMaxBatchFileBytes = std::size_t{16} * 1024 * 1024;
inline constexpr std::size_t kMaxBatchRows = 65536;

enum class BatchFault {
  kNotAFile,   // the path names a folder, a FIFO, a device or a socket
  kTooLarge,   // the file is larger than kMaxBatchFileBytes
  kNotText,    // a NUL byte or a UTF-16 mark: a binary file (a settings file), not a batch file
  kBadNumber,  // a kind or confirm line holds text but no number
  kTooManyRows,  // more than kMaxBatchRows rows
};

struct BatchError {
  BatchFault fault;
  std::size_t line = 0;  // the line (from 1) of a content fault
};

// Reads the rows of a batch file's bytes into batch, replacing its rows, and sets its
// encoding and clears its modified flag. A last group of fewer than eight lines is completed
// with empty texts and 0 (a group of empty lines only is no row); the texts of lines 6 to 8
// of a group are not kept. LF alone also ends a line. Returns the error when the bytes are not
// a batch file; batch is then unchanged.
std::optional<BatchError> ReadBatch(std::string_view bytes, Batch& batch);

// Returns the text shown when a batch file cannot be read: its path and what is wrong.
std::string BatchErrorMessage(const std::filesystem::path& path, const BatchError& error);

// Reads the file at path into batch as ReadBatch does. Only a regular file of at most
// kMaxBatchFileBytes is read, without waiting on a FIFO. Returns nullopt on success,
// otherwise the message for the user, naming the file; batch is then unchanged.
std::optional<std::string> LoadBatchFile(const std::filesystem::path& path, Batch& batch);

}  // namespace kovalt
