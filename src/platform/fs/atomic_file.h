// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <filesystem>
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

// Reads a whole file. Returns false and sets ec when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& content,
                   std::error_code& ec);

}  // namespace kovalt::fs
