// The data of one ZIP entry, found through its local header and read by Kovalt itself: as
// stored (for copying into another archive) or uncompressed and checked.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/archive/zip_directory.h"
#include "core/archive/zip_handles.h"
#include "core/archive/zip_status.h"

namespace kovalt {

// Receives a run of an entry's bytes; returns false to stop with kCannotWrite.
using ZipChunkSink = std::function<bool(std::string_view chunk)>;

// Where an entry's data lies, from its local header.
struct LocalEntry {
  std::uint64_t data_offset = 0;  // file offset of the first stored byte
  std::string extra;              // the local extra fields
};

// Reads the local header of entry and checks it against the directory: signature, method,
// and (without a data descriptor) checksum and sizes, ZIP64 ones included. The name is not
// compared: some tools put a placeholder there. Returns kOk or kDamaged.
ZipStatus ReadLocalHeader(const UnzipHandle& archive, const ZipEntry& entry, LocalEntry& local);

// Streams the entry's stored (compressed) bytes that begin at data_offset to sink. Returns
// kOk, kDamaged when the file ends first, or kCannotWrite when sink refused.
ZipStatus ReadStoredBytes(const UnzipHandle& archive, const ZipEntry& entry,
                          std::uint64_t data_offset, const ZipChunkSink& sink);

// Streams the uncompressed data of a file entry to sink. Refuses encrypted entries and
// methods other than stored and deflated; never gives more than the declared size; checks
// that it has exactly the declared size and its CRC. A stop flag, when given, is polled
// between chunks. Returns kOk or the reason it failed.
ZipStatus ReadEntryData(const UnzipHandle& archive, const ZipEntry& entry,
                        const ZipChunkSink& sink, const std::atomic<int>* stop = nullptr);

}  // namespace kovalt
