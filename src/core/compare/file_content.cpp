/*
 * Reads file contents for the comparison, either as a SHA-256 digest of one file or as a
 * byte-by-byte match of two. ContentSource opens a path without following a final symbolic link: a
 * link yields its target text as content, a regular file is read through its descriptor, and
 * anything else counts as unreadable. Sha256File and CompareFileBytes both size one block from the
 * file size, read until a short or empty block, poll the stop flag before every block after the
 * first, and report the running byte count to progress after each block. Sha256FilePair hashes the
 * second file on an async thread and joins it after the first finishes.
 */
#include "core/compare/file_content.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <future>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

// One file's bytes as the comparison sees them: a regular file read through its descriptor,
// or the target text of a symbolic link.
class ContentSource {
 public:
  // Returns the opened source, or nullopt when the path cannot be read.
  static std::optional<ContentSource> Open(const FileAt& file) {
    const std::string& path = file.path;
    // O_NONBLOCK keeps a FIFO that replaced a listed file from blocking the open.
    fs::UniqueFd fd(::openat(file.folder_fd, path.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    // The constructor is private, so Open is the only way to get a source.
    ContentSource source;
    if (!fd) {
      // With O_NOFOLLOW, ELOOP is the error for a final component that is a symbolic link, so that
      // case reads the link's target text instead; every other open failure makes the path
      // unreadable.
      if (errno != ELOOP) return std::nullopt;
      std::string target(PATH_MAX, '\0');
      const ssize_t length =
          ::readlinkat(file.folder_fd, path.c_str(), target.data(), target.size());
      if (length < 0) return std::nullopt;
      // readlinkat writes no terminator and returns the byte count, so the string is cut to
      // exactly the target text.
      target.resize(static_cast<std::size_t>(length));
      source.link_target_ = std::move(target);
      // A link's size is its target text length, so two links pass the size check only when their
      // targets are equally long.
      source.size_ = source.link_target_.size();
      return source;
    }
    struct stat st {};
    // A directory, device or other non-regular entry that opened is still reported as unreadable.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    ::posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    source.size_ = static_cast<std::uint64_t>(st.st_size);
    source.fd_ = std::move(fd);
    return source;
  }

  std::uint64_t Size() const { return size_; }

  // Fills buffer as far as the content goes; returns the bytes placed (fewer than length only
  // at the end), or -1 on a read error.
  std::ptrdiff_t ReadBlock(char* buffer, std::size_t length) {
    if (!fd_) {
      // The min keeps the remaining count at zero rather than wrapping if offset_ ever passed the
      // end.
      const std::size_t left = link_target_.size() - std::min(offset_, link_target_.size());
      const std::size_t n = std::min(left, length);
      std::memcpy(buffer, link_target_.data() + offset_, n);
      offset_ += n;
      return static_cast<std::ptrdiff_t>(n);
    }
    std::size_t filled = 0;
    // read may return fewer bytes than asked, so the loop keeps going until the block is full or
    // the file ends; EINTR is retried, any other error gives -1, and a short return is what tells
    // callers the end was reached.
    while (filled < length) {
      const ssize_t n = ::read(fd_.Get(), buffer + filled, length - filled);
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (n == 0) break;
      filled += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(filled);
  }

 private:
  ContentSource() = default;

  fs::UniqueFd fd_;
  std::string link_target_;
  std::size_t offset_ = 0;
  std::uint64_t size_ = 0;
};

// Small files get a block just large enough to reach the end in one read.
std::size_t BlockFor(std::uint64_t size) {
  // Adding 1 makes the block one byte longer than a small file, so the first read comes back short
  // and ends the loop without a second, empty read. Example: size 10000 gives a 10001-byte block
  // and one read of 10000; size 100 gives 4096; anything from 1 MiB up gets kContentBlockSize.
  return static_cast<std::size_t>(
      std::clamp<std::uint64_t>(size + 1, 4096, kContentBlockSize));
}

bool StopRequested(const std::atomic<int>& stop) {
  // Only the flag's value is read; nothing else is handed over through it.
  return stop.load(std::memory_order_relaxed) != 0;
}

}  // namespace

void Sha256::Free::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

// Failure to create or set up the digest context throws, so an existing Sha256 always has a usable
// context.
Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 digest cannot be set up");
  }
}

void Sha256::Update(const void* data, std::size_t length) {
  EVP_DigestUpdate(context_.get(), data, length);
}

Sha256Digest Sha256::Finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  // The length written back is always 32 for SHA-256 and is not used.
  EVP_DigestFinal_ex(context_.get(), digest.data(), &length);
  return digest;
}

DigestRead Sha256File(const FileAt& file, const std::atomic<int>& stop,
                      const BlockProgress& progress) {
  std::optional<ContentSource> source = ContentSource::Open(file);
  if (!source) return {ReadStatus::kUnreadable, {}};
  const std::size_t block = BlockFor(source->Size());
  const auto buffer = std::make_unique_for_overwrite<char[]>(block);
  Sha256 sha;
  std::uint64_t done = 0;
  // The first block is read even when stop is already set, so the flag only cuts off a read that
  // is under way.
  for (bool first = true;; first = false) {
    if (!first && StopRequested(stop)) return {ReadStatus::kStopped, {}};
    const std::ptrdiff_t n = source->ReadBlock(buffer.get(), block);
    if (n < 0) return {ReadStatus::kUnreadable, {}};
    if (n == 0) break;
    sha.Update(buffer.get(), static_cast<std::size_t>(n));
    done += static_cast<std::uint64_t>(n);
    if (progress) progress(done);
    // A short block is the end of the content. A file whose size is a multiple of the block, say 2
    // MiB with 1 MiB blocks, reads two full blocks, then a read of 0 ends the loop.
    if (static_cast<std::size_t>(n) < block) break;
  }
  return {ReadStatus::kOk, sha.Finish()};
}

PairDigests Sha256FilePair(const FileAt& first, const FileAt& second,
                           const std::atomic<int>& stop, const BlockProgress& progress) {
  // The second file is hashed without progress; second and stop are captured by reference and stay
  // alive because get() below waits for the task.
  auto second_read =
      std::async(std::launch::async, [&second, &stop] { return Sha256File(second, stop); });
  PairDigests digests;
  digests.first = Sha256File(first, stop, progress);
  // Blocks until the second thread's result is ready.
  digests.second = second_read.get();
  return digests;
}

ContentMatch CompareFileBytes(const FileAt& first, const FileAt& second,
                              const std::atomic<int>& stop, const BlockProgress& progress) {
  std::optional<ContentSource> a = ContentSource::Open(first);
  // Both sources are opened before any reading, first then second, so an unreadable first file is
  // reported even when the second is also unreadable.
  if (!a) return ContentMatch::kFirstUnreadable;
  std::optional<ContentSource> b = ContentSource::Open(second);
  if (!b) return ContentMatch::kSecondUnreadable;
  // Files of different sizes differ without a byte being read.
  if (a->Size() != b->Size()) return ContentMatch::kDifferent;

  const std::size_t block = BlockFor(a->Size());
  const auto buffer_a = std::make_unique_for_overwrite<char[]>(block);
  const auto buffer_b = std::make_unique_for_overwrite<char[]>(block);
  std::uint64_t done = 0;
  for (bool first_block = true;; first_block = false) {
    if (!first_block && StopRequested(stop)) return ContentMatch::kStopped;
    const std::ptrdiff_t na = a->ReadBlock(buffer_a.get(), block);
    if (na < 0) return ContentMatch::kFirstUnreadable;
    const std::ptrdiff_t nb = b->ReadBlock(buffer_b.get(), block);
    if (nb < 0) return ContentMatch::kSecondUnreadable;
    // A file that grew or shrank since it was measured differs from its partner here.
    if (na != nb) return ContentMatch::kDifferent;
    // Both sides ended together: every byte matched.
    if (na == 0) break;
    if (std::memcmp(buffer_a.get(), buffer_b.get(), static_cast<std::size_t>(na)) != 0) {
      return ContentMatch::kDifferent;
    }
    done += static_cast<std::uint64_t>(na);
    if (progress) progress(done);
    // A short block on both sides is the shared end, as in Sha256File.
    if (static_cast<std::size_t>(na) < block) break;
  }
  return ContentMatch::kEqual;
}

}  // namespace kovalt
