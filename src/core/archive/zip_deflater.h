// The deflate compressor of a ZIP writer, kept for all of its entries: one zlib state and one
// pair of buffers serve every file, where a state per entry would cost an allocation (and the
// kernel's zeroing of its pages) for each small file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/archive/zip_status.h"

namespace kovalt {

class ZipDeflater {
 public:
  ZipDeflater();
  ~ZipDeflater();
  ZipDeflater(const ZipDeflater&) = delete;
  ZipDeflater& operator=(const ZipDeflater&) = delete;

  struct Result {
    ZipStatus status = ZipStatus::kOk;  // kCannotReadSource, kCannotWrite or kOk
    std::uint64_t size = 0;             // bytes read (and compressed)
    std::uint32_t crc = 0;              // of those bytes
  };

  // Reads the open file fd to its end and hands the raw deflate stream of its bytes to
  // write, chunk by chunk (write returns false to stop). After a read error the stream is
  // still ended, over the bytes read so far. Returns what was read and how it went.
  Result Compress(int fd, const std::function<bool(std::string_view)>& write);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kovalt
