/*
 * Lists an LZH archive by walking its headers, and decodes entry data through liblhasa or, for
 * stored methods, by copying and checksumming it directly. Open reads headers one after another
 * and records each entry, together with an index keyed by relative path. Both extraction paths
 * pull compressed bytes through DataSource and ReadCompressed, which never read beyond the entry's
 * compressed size and note read failures. Both finish with CheckDataEnd and a CRC-16 comparison.
 * ExtractToFd wraps Extract with a sink that writes to a descriptor.
 */
#include "core/backends/lzh/lzh_reader.h"

#include <fcntl.h>
#include <lhasa.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/backends/lzh/lzh_crc.h"
#include "core/backends/lzh/lzh_header.h"
#include "core/backends/lzh/lzh_name.h"
#include "platform/fs/write_all.h"

namespace kovalt {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

// The compressed bytes of one entry, handed to liblhasa's decoder on request.
struct DataSource {
  int fd = -1;
  std::uint64_t offset = 0;
  std::uint64_t left = 0;
  bool failed = false;
};

// Serves liblhasa and ExtractStored alike. It asks for at most the bytes left of the entry and
// retries EINTR; on a read error or the end of the file it marks the source failed and returns
// what it has. E.g. with 10 left and a length of 4096 it reads 10, and afterwards returns 0
// without reading.
std::size_t ReadCompressed(void* buffer, std::size_t length, void* user) {
  auto& source = *static_cast<DataSource*>(user);
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, source.left));
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(source.fd, static_cast<char*>(buffer) + got, want - got,
                              static_cast<off_t>(source.offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      source.failed = true;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  source.offset += got;
  source.left -= got;
  return got;
}

struct DecoderFree {
  void operator()(LHADecoder* decoder) const { lha_decoder_free(decoder); }
};

// What is wrong once an entry's data has been read to its end: the archive failed or was cut
// short, or fewer bytes came than the entry declares. Ok otherwise.
LzhStatus CheckDataEnd(const DataSource& source, std::uint64_t total, const LzhEntry& entry,
                       const std::string& what) {
  // failed means a read gave an error or 0 bytes before the compressed size was used up.
  if (source.failed) {
    return LzhStatus::Fail(what + ": the archive ends early or cannot be read");
  }
  // Equal totals pass; more than the declared size is already caught while reading.
  if (total < entry.size) {
    return LzhStatus::Fail(what + ": the data ends after " + std::to_string(total) + " of " +
                           std::to_string(entry.size) + " bytes (damaged)");
  }
  return {};
}

}  // namespace

// All state is reset first, so a reopen never mixes the entries of two files.
LzhStatus LzhReader::Open(const std::string& path) {
  path_ = path;
  entries_.clear();
  index_.clear();
  // Non-blocking, so that a FIFO put in place of the archive is refused rather than waited on.
  fd_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd_) return LzhStatus::Fail("LZH: cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd_.Get(), &st) != 0) {
    return LzhStatus::Fail("LZH: cannot read " + path + ": " + std::strerror(errno));
  }
  // Only regular files are read, and the size from fstat bounds every header read.
  if (!S_ISREG(st.st_mode)) return LzhStatus::Fail("LZH: " + path + " is not a file");
  const auto file_size = static_cast<std::uint64_t>(st.st_size);
  std::uint64_t offset = 0;
  while (true) {
    LzhEntry entry;
    std::string error;
    const LzhHeaderRead read = ReadLzhHeader(fd_.Get(), file_size, offset, entry, error);
    // An end marker, or the end of the file, ends the listing with success.
    if (read == LzhHeaderRead::kEnd) return {};
    if (read == LzhHeaderRead::kDamaged) {
      // Damage before any entry at offset 0 means the file is no LZH archive at all; later damage
      // keeps the entries read so far.
      if (entries_.empty() && offset == 0) {
        return LzhStatus::Fail("LZH: " + path + " is not an LZH archive (" + error + ")");
      }
      return LzhStatus::Fail(error + " in " + path);
    }
    offset = entry.data_offset + entry.compressed_size;
    // try_emplace keeps the first entry of a repeated path; a folder record's key gets a trailing
    // '/', so a folder and a file of one path are found separately.
    index_.try_emplace(entry.folder ? entry.relative_path + '/' : entry.relative_path,
                       entries_.size());
    entries_.push_back(std::move(entry));
  }
}

// The path is normalized with LzhRelativePath, so "sub/name", "/sub/name" and "./sub//name" all
// give the key "/sub/name".
const LzhEntry* LzhReader::Find(std::string_view relative_path, bool folder) const {
  std::string key = LzhRelativePath(relative_path);
  if (folder) key += '/';
  const auto found = index_.find(key);
  return found == index_.end() ? nullptr : &entries_[found->second];
}

LzhStatus LzhReader::Extract(const LzhEntry& entry, const Sink& sink) const {
  const std::string what = "LZH: \"" + entry.name + "\" in " + path_;
  if (entry.folder) return LzhStatus::Fail(what + " is a folder");
  if (entry.method == "-lh0-" || entry.method == "-lz4-") return ExtractStored(entry, sink, what);
  // The method is copied because entry is const and a non-const pointer is passed on.
  std::string method = entry.method;
  LHADecoderType* type = lha_decoder_for_name(method.data());
  if (type == nullptr) {
    return LzhStatus::Fail(what + ": the method " + entry.method + " is not supported");
  }
  DataSource source{fd_.Get(), entry.data_offset, entry.compressed_size};
  // One byte past the declared size is asked for, so that longer data shows.
  const std::unique_ptr<LHADecoder, DecoderFree> decoder(lha_decoder_new(
      type, ReadCompressed, &source, static_cast<std::size_t>(entry.size + 1)));
  if (!decoder) return LzhStatus::Fail(what + ": out of memory");
  // Not cleared first: the decoder fills what is used.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBlock);
  std::uint64_t total = 0;
  while (true) {
    // want never exceeds entry.size + 1 - total; e.g. with size 100 and total 100 exactly 1 more
    // byte is asked for, and getting it means the data is too long.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, entry.size + 1 - total));
    const std::size_t got =
        lha_decoder_read(decoder.get(), reinterpret_cast<std::uint8_t*>(buffer.get()), want);
    // 0 ends the output; CheckDataEnd then judges whether that came early.
    if (got == 0) break;
    total += got;
    if (total > entry.size) {
      return LzhStatus::Fail(what + ": the data is longer than the declared " +
                             std::to_string(entry.size) + " bytes (damaged)");
    }
    const std::string_view bytes(buffer.get(), got);
    if (!sink(bytes)) return LzhStatus::Fail(what + ": the extracted data cannot be written");
  }
  // Short or unreadable data is reported before the CRC, so a cut-off entry gets that message
  // rather than a CRC mismatch.
  if (LzhStatus end = CheckDataEnd(source, total, entry, what); !end.Ok()) return end;
  // The decoder keeps the CRC of everything it handed out.
  if (lha_decoder_get_crc(decoder.get()) != entry.crc) {
    return LzhStatus::Fail(what + ": CRC mismatch (damaged)");
  }
  return {};
}

// Stored data is read as it lies: liblhasa would only copy it, at the cost of its slower CRC.
LzhStatus LzhReader::ExtractStored(const LzhEntry& entry, const Sink& sink,
                                   const std::string& what) const {
  // Stored data is its own output, so compressed bytes beyond the declared size are damage; fewer
  // are caught as short data by CheckDataEnd.
  if (entry.compressed_size > entry.size) {
    return LzhStatus::Fail(what + ": the data is longer than the declared " +
                           std::to_string(entry.size) + " bytes (damaged)");
  }
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBlock);
  DataSource source{fd_.Get(), entry.data_offset, entry.compressed_size};
  std::uint64_t total = 0;
  std::uint16_t crc = 0;
  // crc starts at 0 and is carried from block to block through LzhCrc16.
  while (source.left > 0) {
    const std::size_t got = ReadCompressed(buffer.get(), kBlock, &source);
    if (got == 0) break;
    total += got;
    const std::string_view bytes(buffer.get(), got);
    crc = LzhCrc16(bytes, crc);
    if (!sink(bytes)) return LzhStatus::Fail(what + ": the extracted data cannot be written");
  }
  if (LzhStatus end = CheckDataEnd(source, total, entry, what); !end.Ok()) return end;
  if (crc != entry.crc) return LzhStatus::Fail(what + ": CRC mismatch (damaged)");
  return {};
}

// write_error holds the result of the last sink call, so it is non-zero only when a write failed
// and stopped the extraction; its errno text is then appended to the failure message.
LzhStatus LzhReader::ExtractToFd(const LzhEntry& entry, int out_fd) const {
  int write_error = 0;
  LzhStatus status = Extract(entry, [&](std::string_view bytes) {
    write_error = fs::WriteAll(out_fd, bytes);
    return write_error == 0;
  });
  if (write_error != 0) status.error += std::string(": ") + std::strerror(write_error);
  return status;
}

}  // namespace kovalt
