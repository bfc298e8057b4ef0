/*
 * Edits an LZH archive by writing a new one beside it and renaming it into place. Open reads the
 * existing entries and marks each one kept. AddFile, AddFd and AddFolder write new entries into a
 * staging file and record them in live_, dropping any old entry of the same key; Delete drops the
 * file and folder keys of a path. Commit copies the kept old entries byte for byte, then the live
 * staged ones, ends with a 0 byte and renames the result over the original. Reopen rereads the
 * archive and reapplies the pending deletes and additions.
 */
#include "core/backends/lzh/lzh_rewriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/backends/lzh/lzh_entry_writer.h"
#include "core/backends/lzh/lzh_name.h"
#include "core/base/path_join.h"

namespace kovalt {
namespace {

constexpr std::size_t kCopyBlock = 256 * 1024;

// Files and folders of one path get different keys; e.g. the file "sub/a" gives "f:/sub/a" and the
// folder "a" gives "d:a".
std::string KeyOf(bool folder, std::string_view relative_path) {
  return (folder ? "d:" : "f:") + LzhRelativePath(WithoutLeadingSeparator(relative_path));
}

std::string ErrnoText() { return std::strerror(errno); }

// Copies length bytes at from_offset of from_fd to to_offset of to_fd. Returns 0 or an errno.
int CopyBytes(int from_fd, std::uint64_t from_offset, std::uint64_t length, int to_fd,
              std::uint64_t to_offset) {
  auto in = static_cast<off_t>(from_offset);
  auto out = static_cast<off_t>(to_offset);
  while (length > 0) {
    const ssize_t n = ::copy_file_range(from_fd, &in, to_fd, &out,
                                        static_cast<std::size_t>(length), 0);
    if (n > 0) {
      length -= static_cast<std::uint64_t>(n);
      continue;
    }
    if (n == 0) return EIO;  // the source ends early
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno;
    break;
  }
  // The buffer is sized to what is left, up to 256 KiB, and is empty when everything is already
  // copied.
  std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyBlock)), '\0');
  while (length > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
    const ssize_t n = ::pread(from_fd, buffer.data(), want, in);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? EIO : errno;
    const int error = PwriteAll(to_fd, static_cast<std::uint64_t>(out),
                                std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    if (error != 0) return error;
    in += n;
    out += n;
    length -= static_cast<std::uint64_t>(n);
  }
  return 0;
}

// The temporary archive until it is renamed into place: removed when that never happens.
class TemporaryArchive {
 public:
  TemporaryArchive(int folder_fd, std::string name)
      : folder_fd_(folder_fd), name_(std::move(name)) {}
  // Unless Placed was called after the rename, the destructor unlinks the temporary name, so each
  // early return from Commit leaves no half-written file behind.
  ~TemporaryArchive() {
    if (!placed_) ::unlinkat(folder_fd_, name_.c_str(), 0);
  }
  TemporaryArchive(const TemporaryArchive&) = delete;
  TemporaryArchive& operator=(const TemporaryArchive&) = delete;
  void Placed() { placed_ = true; }

 private:
  int folder_fd_;
  std::string name_;
  bool placed_ = false;
};

}  // namespace

// folder_ holds the staging and temporary files, and "." is used when path has no folder part;
// being beside the archive keeps the final rename on one file system.
LzhStatus LzhRewriter::Open(std::string path) {
  path_ = std::move(path);
  const std::filesystem::path as_path(path_);
  folder_ = as_path.has_parent_path() ? as_path.parent_path().string() : ".";
  file_name_ = as_path.filename().string();
  opened_ = false;
  changed_ = false;
  staged_.clear();
  live_.clear();
  old_kept_.clear();
  old_by_key_.clear();
  deleted_.clear();
  staging_.Reset();
  staging_end_ = 0;
  LzhStatus status = ReadOld();
  opened_ = status.Ok();
  return status;
}

LzhStatus LzhRewriter::ReadOld() {
  old_ = LzhReader();
  old_kept_.clear();
  old_by_key_.clear();
  // A missing archive is no error: had_old_ stays false and the commit writes a new one. The stat
  // result is kept for the mode and owner of the rewrite.
  had_old_ = ::stat(path_.c_str(), &old_state_) == 0;
  if (!had_old_ && errno != ENOENT) {
    return LzhStatus::Fail("LZH: cannot read " + path_ + ": " + ErrnoText());
  }
  if (had_old_) {
    LzhStatus status = old_.Open(path_);
    if (!status.Ok()) return status;
    // old_by_key_ lists every entry of a key, since an archive may hold one path more than once,
    // and a replace or delete drops all of them.
    old_kept_.assign(old_.Entries().size(), true);
    for (std::size_t i = 0; i < old_.Entries().size(); ++i) {
      const LzhEntry& entry = old_.Entries()[i];
      old_by_key_[KeyOf(entry.folder, entry.relative_path)].push_back(i);
    }
  }
  return {};
}

// Rebuilds the old list from the file on disk, then drops every pending deleted key and every live
// staged key from it again; changed_ is forced on when deletes are pending.
LzhStatus LzhRewriter::Reopen() {
  if (!opened_) return LzhStatus::Fail("LZH: no archive is open");
  LzhStatus status = ReadOld();
  if (!status.Ok()) {
    opened_ = false;
    return status;
  }
  for (const std::string& key : deleted_) DropOld(key);
  for (const auto& [key, index] : live_) DropOld(key);
  if (!deleted_.empty()) changed_ = true;
  return {};
}

LzhStatus LzhRewriter::OpenStaging() {
  if (staging_) return {};
  // O_TMPFILE gives a file with no name, which goes away with its descriptor.
  staging_.Reset(::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (staging_) return {};
  // Without unnamed files: a named one, removed at once.
  const std::string name = JoinFolderPath(folder_, temp_names_.Next());
  staging_.Reset(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!staging_) {
    return LzhStatus::Fail("LZH: cannot make a staging file in " + folder_ + ": " + ErrnoText());
  }
  ::unlink(name.c_str());
  return {};
}

// Returns how many entries of key were still kept, so an unknown key or a repeated drop counts 0.
int LzhRewriter::DropOld(const std::string& key) {
  int dropped = 0;
  const auto found = old_by_key_.find(key);
  if (found == old_by_key_.end()) return 0;
  for (const std::size_t i : found->second) {
    if (old_kept_[i]) ++dropped;
    old_kept_[i] = false;
  }
  return dropped;
}

// The next staged entry is written right after this one's data. live_ points at the newest staged
// index of a key, so earlier staged entries of that key stay in staged_ but are not copied at
// commit.
void LzhRewriter::TakeStaged(const LzhEntry& entry) {
  staging_end_ = entry.data_offset + entry.compressed_size;
  const std::string key = KeyOf(entry.folder, entry.relative_path);
  DropOld(key);
  live_[key] = staged_.size();
  staged_.push_back(entry);
  changed_ = true;
}

LzhStatus LzhRewriter::AddFile(std::string_view relative_path, const std::string& source_path,
                               std::int64_t time, std::uint16_t attributes) {
  const fs::UniqueFd source(::open(source_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source) return LzhStatus::Fail("LZH: cannot open " + source_path + ": " + ErrnoText());
  struct stat st {};
  if (::fstat(source.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return LzhStatus::Fail("LZH: " + source_path + " is not a file");
  }
  return AddFd(relative_path, source.Get(), time, attributes);
}

LzhStatus LzhRewriter::AddFd(std::string_view relative_path, int source_fd, std::int64_t time,
                             std::uint16_t attributes) {
  if (!opened_) return LzhStatus::Fail("LZH: no archive is open");
  LzhStatus status = OpenStaging();
  if (!status.Ok()) return status;
  LzhEntry entry;
  status = WriteLzhFileEntry(staging_.Get(), staging_end_, source_fd, relative_path, time,
                             attributes, entry);
  if (status.Ok()) TakeStaged(entry);
  return status;
}

LzhStatus LzhRewriter::AddFolder(std::string_view relative_path, std::int64_t time,
                                 std::uint16_t attributes) {
  if (!opened_) return LzhStatus::Fail("LZH: no archive is open");
  LzhStatus status = OpenStaging();
  if (!status.Ok()) return status;
  LzhEntry entry;
  status = WriteLzhFolderEntry(staging_.Get(), staging_end_, relative_path, time, attributes,
                               entry);
  if (status.Ok()) TakeStaged(entry);
  return status;
}

// Each key is recorded in deleted_ even when nothing matched, so Reopen drops it again. The count
// adds the old entries still kept and any staged entry removed from live_.
int LzhRewriter::Delete(std::string_view relative_path) {
  int dropped = 0;
  for (const bool folder : {false, true}) {
    const std::string key = KeyOf(folder, relative_path);
    deleted_.push_back(key);
    dropped += DropOld(key);
    dropped += static_cast<int>(live_.erase(key));
  }
  if (dropped > 0) changed_ = true;
  return dropped;
}

LzhStatus LzhRewriter::Commit() {
  if (!opened_) return LzhStatus::Fail("LZH: no archive is open");
  // Nothing is written unless something changed since the open or the last commit.
  if (!changed_) return {};
  const auto fail = [&](const std::string& what) {
    return LzhStatus::Fail("LZH: " + path_ + " cannot be written (" + what +
                           "); it stays as it was");
  };
  const fs::UniqueFd folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return fail(ErrnoText());
  temp_names_.RemoveStale(folder.Get());  // temporary archives of runs that were killed
  const std::string temp_name = temp_names_.Next();
  fs::UniqueFd out(::openat(folder.Get(), temp_name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!out) return fail(ErrnoText());
  TemporaryArchive temporary(folder.Get(), temp_name);

  std::uint64_t offset = 0;
  const std::vector<LzhEntry>& old_entries = old_.Entries();
  // Old entries are copied with their stored headers, from header_offset to the end of their data,
  // in archive order.
  for (std::size_t i = 0; i < old_entries.size(); ++i) {
    if (!old_kept_[i]) continue;
    const LzhEntry& entry = old_entries[i];
    const std::uint64_t length = entry.data_offset + entry.compressed_size - entry.header_offset;
    const int error = CopyBytes(old_.Fd(), entry.header_offset, length, out.Get(), offset);
    if (error != 0) return fail(std::strerror(error));
    offset += length;
  }
  // live marks the staged entries a key still points at; e.g. a path added twice leaves only its
  // second staged copy marked.
  std::vector<bool> live(staged_.size(), false);
  for (const auto& [key, index] : live_) live[index] = true;
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    if (!live[i]) continue;
    const LzhEntry& entry = staged_[i];
    const std::uint64_t length = entry.data_offset + entry.compressed_size - entry.header_offset;
    const int error = CopyBytes(staging_.Get(), entry.header_offset, length, out.Get(), offset);
    if (error != 0) return fail(std::strerror(error));
    offset += length;
  }
  // The single 0 byte after the last entry is the end marker the reader stops at.
  const int error = PwriteAll(out.Get(), offset, std::string_view("\0", 1));
  if (error != 0) return fail(std::strerror(error));

  // The rewrite takes the old file's permission bits; a failed fchmod or fchown is ignored.
  if (had_old_) {
    ::fchmod(out.Get(), old_state_.st_mode & 07777);
    // Owner and group stay where the system allows it; else the archive is the writer's.
    [[maybe_unused]] const int owned = ::fchown(out.Get(), old_state_.st_uid, old_state_.st_gid);
  }
  // The data is flushed and the descriptor closed before the rename, so a failed flush or close
  // aborts while the original is still in place.
  if (::fsync(out.Get()) != 0 || out.Close() != 0) return fail(ErrnoText());
  // renameat replaces the original in one step; until then the old archive is untouched.
  if (::renameat(folder.Get(), temp_name.c_str(), folder.Get(), file_name_.c_str()) != 0) {
    return fail(ErrnoText());
  }
  // After the rename the temporary name is the archive itself and must not be unlinked; the folder
  // is then synced so the rename is flushed, and that result is ignored.
  temporary.Placed();
  ::fsync(folder.Get());
  // Only changed_ is cleared here; staged_, live_ and deleted_ keep their contents.
  changed_ = false;
  return {};
}

}  // namespace kovalt
