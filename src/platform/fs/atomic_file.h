// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <sys/types.h>

namespace kovalt::fs {

// Writes content to a temporary file beside path, flushes it to disk and renames it over
// path. Returns false and sets ec on failure; the old file, if any, is then unchanged and no
// temporary file is left. An existing file keeps its permission bits; a new one gets mode.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                         std::error_code& ec, mode_t mode = 0644);

// True for a name of the form WriteFileAtomically gives its temporary file beside a target:
// ".<target name>.kvtmp-<12 hex digits>".
bool IsAtomicTempName(std::string_view name);

// Reads a whole file into content. Returns false and sets ec when it cannot be read; a file
// longer than max_bytes is refused with std::errc::file_too_large and content left empty.
bool ReadWholeFile(const std::filesystem::path& path, std::string& content,
                   std::error_code& ec,
                   std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// Reads a whole regular file into content, as ReadWholeFile does, but refuses anything else
// before reading a byte and without blocking: a folder with std::errc::is_a_directory, a
// FIFO, device or socket with std::errc::invalid_argument, and a file longer than max_bytes
// with std::errc::file_too_large.
bool ReadRegularFile(const std::filesystem::path& path, std::string& content,
                     std::error_code& ec, std::size_t max_bytes);

}  // namespace kovalt::fs
