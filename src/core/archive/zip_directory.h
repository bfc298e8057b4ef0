// The central directory of a ZIP archive as Kovalt sees it, read by Kovalt itself: the ZIP64
// end records and each entry's ZIP64 field give the counts, sizes and offsets past 32 bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/archive/zip_entry_name.h"
#include "core/archive/zip_handles.h"
#include "core/archive/zip_status.h"

namespace kovalt {

// One entry of the central directory.
struct ZipEntry {
  std::string stored_name;  // the bytes as stored
  EntryPath place;          // the decoded name in the tree, or why it is refused
  std::int64_t time = 0;    // seconds since 1970: an extra field's exact time, else the DOS fields
  std::uint32_t dos_time = 0;
  std::uint64_t size = 0;   // declared uncompressed size
  std::uint64_t compressed_size = 0;
  std::uint32_t crc = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t version_made_by = 0;
  std::uint16_t internal_attributes = 0;
  std::uint32_t external_attributes = 0;
  std::uint64_t local_offset = 0;  // of the local header, counted from the archive's start
  std::string extra;               // the central extra fields
  std::string comment;
};

// Returns the decoded text of a stored name for log lines: the name text, or the stored
// bytes made valid UTF-8 when the name cannot be decoded.
std::string EntryNameForLog(const ZipEntry& entry);

// True when the file at path is an archive without entries: nothing but the end record
// (and its comment).
bool IsEmptyZipFile(const std::string& path);

// Reads every entry of the directory of an open archive, in archive order. Returns kOk, or
// kDamaged when the directory cannot be read to its end (entries then holds what was read).
ZipStatus ReadZipDirectory(const UnzipHandle& archive, std::vector<ZipEntry>& entries);

}  // namespace kovalt
