// Sole owners of minizip's archive handles, closed when the owner goes away. The handles are
// minizip's unzFile and zipFile (plain pointers); this header keeps minizip's own headers out
// of the files that only hold a handle.
#pragma once

#include <string>
#include <utility>

namespace kovalt {

// An archive open for reading (unzFile).
class UnzipHandle {
 public:
  UnzipHandle() = default;
  ~UnzipHandle() { Close(); }
  UnzipHandle(UnzipHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UnzipHandle& operator=(UnzipHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  UnzipHandle(const UnzipHandle&) = delete;
  UnzipHandle& operator=(const UnzipHandle&) = delete;

  // Opens the archive at path. Returns false when minizip cannot read it as a ZIP archive.
  bool Open(const std::string& path);
  // Opens an archive through minizip I/O functions (a zlib_filefunc64_def), such as a reader
  // of memory. Returns false when it cannot be read as a ZIP archive.
  bool OpenWith(const std::string& name, void* file_functions);
  // Closes the archive; nothing happens when none is open.
  void Close();

  // Returns the unzFile, or nullptr.
  void* Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

// An archive being written (zipFile).
class ZipHandle {
 public:
  ZipHandle() = default;
  // A handle still open here was abandoned: it is closed and its result is lost.
  ~ZipHandle();
  ZipHandle(ZipHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  ZipHandle& operator=(ZipHandle&& other) noexcept;
  ZipHandle(const ZipHandle&) = delete;
  ZipHandle& operator=(const ZipHandle&) = delete;

  // Creates a new, empty archive at path (an existing file is replaced). Returns whether it
  // was created.
  bool Create(const std::string& path);
  // Writes the central directory and closes the file. Returns whether both succeeded; the
  // handle is released either way.
  bool Close();

  // Returns the zipFile, or nullptr.
  void* Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace kovalt
