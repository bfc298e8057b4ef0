// Sole owners of open archives: an archive being read (its file and where its directory is,
// found by Kovalt itself so that ZIP64 end records are always honoured) and minizip's handle of
// an archive being written (a plain zipFile pointer; this header keeps minizip's own headers
// out of the files that only hold a handle).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fs/unique_fd.h"

namespace kovalt {

// Where the central directory of an archive lies, from its end records.
struct ZipEnd {
  std::uint64_t directory_offset = 0;  // as stored; add base for the file offset
  std::uint64_t directory_size = 0;
  std::uint64_t entries = 0;
  // The 16-bit count said 0xFFFF and no ZIP64 record gave the real one: the directory is
  // read to its end (older writers left such archives past 65,534 entries).
  bool count_saturated = false;
  // Bytes in front of the archive proper (a self-extractor's stub): every stored offset is
  // counted from there.
  std::uint64_t base = 0;
  std::uint64_t file_size = 0;
  // Where the (classic) end record starts; what follows it to the file's end is its comment.
  std::uint64_t end_record_pos = 0;
};

// An archive open for reading.
class UnzipHandle {
 public:
  UnzipHandle() = default;
  UnzipHandle(UnzipHandle&&) noexcept = default;
  UnzipHandle& operator=(UnzipHandle&&) noexcept = default;
  UnzipHandle(const UnzipHandle&) = delete;
  UnzipHandle& operator=(const UnzipHandle&) = delete;

  // Opens the archive at path and finds its directory. Returns false when the file cannot be
  // opened or has no valid end record (it is then not a ZIP archive).
  bool Open(const std::string& path);
  // Closes the archive; nothing happens when none is open.
  void Close() { fd_.Reset(); }

  // Returns the file descriptor, or -1.
  int Fd() const { return fd_.Get(); }
  const ZipEnd& End() const { return end_; }
  explicit operator bool() const { return static_cast<bool>(fd_); }

 private:
  fs::UniqueFd fd_;
  ZipEnd end_;
};

// Reads size bytes at offset into out (resized to what was read). Returns false on an I/O
// error or when the file ends first.
bool ReadAt(int fd, std::uint64_t offset, std::size_t size, std::string& out);

// An archive being written (zipFile). The file is opened without following a link at its
// name.
class ZipHandle {
 public:
  ZipHandle();
  // A handle still open here was abandoned: it is closed and its result is lost.
  ~ZipHandle();
  ZipHandle(ZipHandle&& other) noexcept;
  ZipHandle& operator=(ZipHandle&& other) noexcept;
  ZipHandle(const ZipHandle&) = delete;
  ZipHandle& operator=(const ZipHandle&) = delete;

  // Creates a new, empty archive at path (an existing file is replaced). Returns whether it
  // was created.
  bool Create(const std::string& path);
  // Opens the file at path to write a new archive after the bytes it holds (a self-extractor's
  // program); the offsets stored count from the file's start. Returns whether it was opened.
  bool CreateAfter(const std::string& path);
  // Opens the archive at path to add entries where its directory starts; the directory is
  // written again, after them, by Close. Returns whether minizip could read it so.
  bool Append(const std::string& path);
  // Writes the central directory and closes the file. Returns whether both succeeded; the
  // handle is released either way.
  bool Close();

  // Writes bytes at the end of what was written, between two entries (an entry's data
  // descriptor, which minizip does not write). Returns whether all were written.
  bool WriteBetweenEntries(std::string_view bytes);

  // Returns the zipFile, or nullptr.
  void* Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  struct Stream;

 private:
  bool Open(const std::string& path, int append);

  void* handle_ = nullptr;
  std::unique_ptr<Stream> stream_;  // the file minizip writes, at a stable address
};

}  // namespace kovalt
