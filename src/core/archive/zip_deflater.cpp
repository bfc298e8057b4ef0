/*
 * Compresses a whole open file into one raw deflate stream per call, using a zlib state and two
 * 256 KiB buffers held in State. The first Compress initialises the state; later calls only reset
 * it. Each call reads fd in chunks, adds them to a CRC and byte count, and passes every piece of
 * output to write as it is produced.
 */
#include "core/archive/zip_deflater.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>

namespace kovalt {
namespace {

constexpr std::size_t kChunk = 256 * 1024;

}  // namespace

struct ZipDeflater::State {
  z_stream stream{};
  bool ready = false;
  std::unique_ptr<unsigned char[]> in{new unsigned char[kChunk]};
  std::unique_ptr<unsigned char[]> out{new unsigned char[kChunk]};

  ~State() {
    // deflateEnd runs only when deflateInit2 succeeded.
    if (ready) ::deflateEnd(&stream);
  }
};

ZipDeflater::ZipDeflater() : state_(std::make_unique<State>()) {}
ZipDeflater::~ZipDeflater() = default;

ZipDeflater::Result ZipDeflater::Compress(int fd,
                                          const std::function<bool(std::string_view)>& write) {
  Result result;
  State& s = *state_;
  if (!s.ready) {
    // A negative window size makes zlib write raw deflate with no header or trailer, as a ZIP
    // entry's data needs.
    if (::deflateInit2(&s.stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                       Z_DEFAULT_STRATEGY) != Z_OK) {
      result.status = ZipStatus::kCannotWrite;
      return result;
    }
    s.ready = true;
  } else {
    ::deflateReset(&s.stream);
  }
  uLong crc = ::crc32(0, nullptr, 0);
  bool finished = false;
  while (!finished) {
    int flush = Z_NO_FLUSH;
    const ssize_t n = ::read(fd, s.in.get(), kChunk);
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the stream just as end of file does, but the kCannotReadSource status is
    // kept.
    if (n <= 0) {
      if (n < 0) result.status = ZipStatus::kCannotReadSource;
      flush = Z_FINISH;
      s.stream.avail_in = 0;
    } else {
      crc = ::crc32(crc, s.in.get(), static_cast<uInt>(n));
      result.size += static_cast<std::uint64_t>(n);
      s.stream.next_in = s.in.get();
      s.stream.avail_in = static_cast<uInt>(n);
    }
    // Drain until this input is consumed (or, at the end, until the stream is complete).
    do {
      s.stream.next_out = s.out.get();
      s.stream.avail_out = kChunk;
      const int code = ::deflate(&s.stream, flush);
      const std::size_t produced = kChunk - s.stream.avail_out;
      if (produced != 0 &&
          !write(std::string_view(reinterpret_cast<const char*>(s.out.get()), produced))) {
        result.status = ZipStatus::kCannotWrite;
        return result;
      }
      if (code == Z_STREAM_END) finished = true;
    } while (s.stream.avail_out == 0 || (flush == Z_FINISH && !finished));
  }
  result.crc = static_cast<std::uint32_t>(crc);
  return result;
}

}  // namespace kovalt
