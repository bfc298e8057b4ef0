// A file entry of a ZIP archive read a block at a time: stored or deflated data, never more
// than the declared size, and at its end checked for exactly that size and its CRC. Encrypted
// entries and other methods are refused.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/archive/zip_directory.h"
#include "core/archive/zip_handles.h"
#include "core/archive/zip_status.h"
#include "core/target/target_reader.h"

namespace kovalt {

class ZipEntryReader final : public TargetReader {
 public:
  // archive must stay open while the reader is used.
  ZipEntryReader(const UnzipHandle& archive, ZipEntry entry, std::string path);
  ~ZipEntryReader() override;
  ZipEntryReader(const ZipEntryReader&) = delete;
  ZipEntryReader& operator=(const ZipEntryReader&) = delete;

  TargetResult<std::size_t> Read(std::span<char> buffer) override;

 private:
  ZipStatus Start();
  // Makes stored bytes available in input_; false when none are left.
  bool Refill(ZipStatus& status);
  ZipStatus Produce(std::span<char> buffer, std::size_t& produced);
  TargetError Fail(ZipStatus status);

  const UnzipHandle& archive_;
  ZipEntry entry_;
  std::string path_;
  bool started_ = false;
  bool inflating_ = false;  // the inflater is set up
  bool stream_end_ = false;
  bool finished_ = false;
  std::optional<TargetError> failed_;
  std::uint64_t next_offset_ = 0;  // file offset of the next stored byte not read yet
  std::uint64_t stored_left_ = 0;
  std::string input_;
  std::size_t input_at_ = 0;
  z_stream stream_{};
  uLong crc_ = 0;
  std::uint64_t total_ = 0;
};

// Returns the error of a ZIP status for the entry or archive at path.
TargetError ZipError(ZipStatus status, std::string_view path);

}  // namespace kovalt
