// The central directory of a ZIP archive as Kovalt sees it, and the checked reading of one
// entry's data.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
  // Where minizip finds the entry again (unz64_file_pos).
  std::uint64_t directory_offset = 0;
  std::uint64_t number = 0;
};

// Returns the decoded text of a stored name for log lines: the name text, or the stored
// bytes made valid UTF-8 when the name cannot be decoded.
std::string EntryNameForLog(const ZipEntry& entry);

// True when the file at path is an archive without entries: nothing but the end record
// (and its comment). minizip cannot open such an archive, though it writes them itself.
bool IsEmptyZipFile(const std::string& path);

// Reads every entry of the directory of an open archive, in archive order. Returns kOk, or
// kDamaged when the directory cannot be read to its end (entries then holds what was read).
ZipStatus ReadZipDirectory(const UnzipHandle& archive, std::vector<ZipEntry>& entries);

// Makes entry the current entry of the archive. Returns false when minizip cannot go there.
bool GoToEntry(const UnzipHandle& archive, const ZipEntry& entry);

// Receives a run of an entry's bytes; returns false to stop with kCannotWrite.
using ZipChunkSink = std::function<bool(std::string_view chunk)>;

// Streams the uncompressed data of a file entry to sink. Refuses encrypted entries and
// methods other than stored and deflated; stops as soon as the data would pass the declared
// size; checks that it has exactly the declared size and its CRC. A stop flag, when given,
// is polled between chunks. Returns kOk or the reason it failed.
ZipStatus ReadEntryData(const UnzipHandle& archive, const ZipEntry& entry,
                        const ZipChunkSink& sink, const std::atomic<int>* stop = nullptr);

}  // namespace kovalt
