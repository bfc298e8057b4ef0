// libmspack's cabinet decompressor behind RAII owners, reading cabinets through plain
// descriptors and writing extracted data only into a caller's sink that refuses every byte
// past the size it was given.
#pragma once

#include <mspack.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace kovalt {

// Receives extracted bytes; returns false to stop (the extraction then fails).
using CabSink = std::function<bool(std::string_view)>;

// The file access libmspack is given. Output files all lead to the sink armed with Arm().
struct CabIo {
  mspack_system base{};  // first member: libmspack hands this back as its self pointer
  const CabSink* sink = nullptr;
  std::uint64_t limit = 0;    // bytes the armed sink may take
  std::uint64_t written = 0;  // bytes it took
  bool overflow = false;      // more than limit bytes were offered
  bool sink_failed = false;   // the sink said stop

  CabIo();
  void Arm(const CabSink* new_sink, std::uint64_t new_limit);
};

// Owns a decompressor and every cabinet opened through it.
class CabDecompressor {
 public:
  CabDecompressor();
  ~CabDecompressor();
  CabDecompressor(const CabDecompressor&) = delete;
  CabDecompressor& operator=(const CabDecompressor&) = delete;

  bool Valid() const { return decompressor_ != nullptr; }
  mscab_decompressor* Get() const { return decompressor_; }
  CabIo& Io() { return *io_; }
  int LastError() const { return decompressor_->last_error(decompressor_); }

  // A cabinet that is closed with the decompressor unless handed to Adopt's chain.
  using Cabinet = std::unique_ptr<mscabd_cabinet, std::function<void(mscabd_cabinet*)>>;
  Cabinet Open(const char* path);

 private:
  std::unique_ptr<CabIo> io_;  // fixed address: libmspack keeps a pointer to it
  mscab_decompressor* decompressor_ = nullptr;
};

}  // namespace kovalt
