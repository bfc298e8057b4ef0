// Reading file contents for the comparison: SHA-256 digests (FIPS 180-4, through OpenSSL's EVP
// interface) and a direct byte comparison of two files. Both read in large blocks with a
// sequential-read hint and poll a stop flag between blocks. A symbolic link is never followed:
// its content is its target text, as the copy writes links.
#pragma once

#include <fcntl.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <filesystem>
#include <string>
#include <utility>

struct evp_md_ctx_st;

namespace kovalt {

using Sha256Digest = std::array<unsigned char, 32>;

// Called on the reading thread after each block with the bytes read (or compared) so far.
using BlockProgress = std::function<void(std::uint64_t)>;

// Bytes read per block.
inline constexpr std::size_t kContentBlockSize = std::size_t{1} << 20;

// An incremental SHA-256 digest.
class Sha256 {
 public:
  Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // Adds bytes to the digest.
  void Update(const void* data, std::size_t length);
  // Returns the digest of everything added; the object is spent afterwards.
  Sha256Digest Finish();

 private:
  struct Free {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, Free> context_;
};

enum class ReadStatus {
  kOk,
  kUnreadable,  // cannot be opened, is not a regular file or link, or a read failed
  kStopped,     // the stop flag ended the read
};

// A file to read: a path, relative to an open folder when folder_fd is one (the name of an
// entry of that folder, reached without following links on the way), else as given.
struct FileAt {
  FileAt(const std::string& file_path) : path(file_path) {}  // NOLINT: a path is a file
  FileAt(const char* file_path) : path(file_path) {}         // NOLINT
  FileAt(const std::filesystem::path& file_path) : path(file_path.string()) {}  // NOLINT
  FileAt(int folder, std::string name) : folder_fd(folder), path(std::move(name)) {}
  int folder_fd = AT_FDCWD;
  std::string path;
};

struct DigestRead {
  ReadStatus status = ReadStatus::kOk;
  Sha256Digest digest{};  // valid when status is kOk
};

// Returns the SHA-256 digest of the file at path, or why there is none. The stop flag is
// polled before every block after the first.
DigestRead Sha256File(const FileAt& file, const std::atomic<int>& stop,
                      const BlockProgress& progress = {});

struct PairDigests {
  DigestRead first;
  DigestRead second;
};

// Returns the digests of two files, the second read on a thread of its own while the first is
// read on the calling thread; progress reports the first file.
PairDigests Sha256FilePair(const FileAt& first, const FileAt& second,
                           const std::atomic<int>& stop, const BlockProgress& progress = {});

enum class ContentMatch { kEqual, kDifferent, kFirstUnreadable, kSecondUnreadable, kStopped };

// Returns whether two files hold the same bytes, reading both in step and stopping at the first
// difference (files of different lengths differ without being read). The first file is
// opened first; progress receives the bytes compared per file.
ContentMatch CompareFileBytes(const FileAt& first, const FileAt& second,
                              const std::atomic<int>& stop, const BlockProgress& progress = {});

}  // namespace kovalt
