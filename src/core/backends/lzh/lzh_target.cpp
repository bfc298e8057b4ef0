/*
 * Presents an LZH archive file as a folder target. Reads use a listing and an LzhReader built once
 * from the archive as found. Writes, new folders and removals go to one LzhRewriter, opened on the
 * first change under a shared lock, and are also noted in written_, made_ and removed_. PresentNow
 * and HoldsEntries judge changes against the archive plus those sets, while List, Lookup and
 * OpenRead show the archive as found. Finish commits under an exclusive lock and then drops every
 * cached part.
 */
#include "core/backends/lzh/lzh_target.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "core/backends/lzh/lzh_file_io.h"
#include "core/backends/lzh/lzh_name.h"
#include "core/base/archive_lock.h"
#include "core/target/relative_path.h"

namespace kovalt {
namespace {

constexpr std::uint16_t kFileAttributes = 0x20;    // archive
constexpr std::uint16_t kFolderAttributes = 0x10;  // directory
// Entries up to this size are extracted into memory to be read.
constexpr std::uint64_t kInMemoryLimit = std::uint64_t{8} << 20;

TargetTraits LzhTraits() {
  TargetTraits traits;
  traits.kind = {Transport::kLocal, ArchiveFormat::kLzh};
  traits.time_precision = 2;  // DOS times
  // Stored names are kept as they are: "A.txt" and "a.txt" are two entries.
  traits.case_sensitive = true;
  // Only these abilities are claimed; SetTime and SetPermissions below refuse.
  traits.abilities = TargetAbility::kRemove | TargetAbility::kKeepsWriteTimes |
                     TargetAbility::kReadableForHashing;
  return traits;
}

TargetEntry EntryOfNode(const LzhListing::Node& node) {
  TargetEntry entry;
  entry.name = node.name;
  entry.type = node.type;
  entry.modified = {node.time, 0};
  entry.size = node.size;
  entry.problem = node.problem;
  return entry;
}

// New folders get this time, and so do writes whose options carry none.
std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// The file the rewrite replaces: the archive a symbolic link points to, so that the link stays.
std::string ArchiveToWrite(const std::string& path) {
  // canonical fails when the archive does not exist yet. The path is then used as given, so a new
  // archive is made at that name.
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  return error ? path : real.string();
}

}  // namespace

LzhTarget::LzhTarget(std::string archive_path)
    : path_(std::move(archive_path)), traits_(LzhTraits()) {}

// A rewrite that was never finished leaves the archive as it was.
LzhTarget::~LzhTarget() = default;

// Cached after the first success. A missing archive (ENOENT) lists as an empty root with no
// reader. Any other stat failure or an unreadable archive caches nothing, so the next call tries
// again.
TargetResult<const LzhListing*> LzhTarget::Listing() {
  if (listing_) return listing_.get();
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    if (errno != ENOENT) return ErrnoError(errno, "");
    listing_ = std::make_unique<LzhListing>(BuildLzhListing({}, path_));
    return listing_.get();
  }
  auto reader = std::make_unique<LzhReader>();
  // An archive that cannot be read whole is not listed at all: half a listing would make the
  // rest look deleted.
  if (const LzhStatus opened = reader->Open(path_); !opened.Ok()) {
    return LzhError(TargetErrorKind::kDamaged, opened.error, "");
  }
  // The reader is kept because OpenRead extracts through it by the node's entry index.
  listing_ = std::make_unique<LzhListing>(BuildLzhListing(reader->Entries(), path_));
  reader_ = std::move(reader);
  return listing_.get();
}

// Made at most once per session; a failed Open leaves rewriter_ empty, so the next change tries
// again. The lock lives only until this function returns, after Open has read the archive.
TargetResult<LzhRewriter*> LzhTarget::Rewriter() {
  if (rewriter_) return rewriter_.get();
  auto rewriter = std::make_unique<LzhRewriter>();
  // Read under the shared lock, so that another run's rewrite is never read half done, and
  // the state of the archive read is noted.
  const std::string archive = ArchiveToWrite(path_);
  ArchiveLock lock;
  // These note what Open read, for Finish to compare against; a failed lock or fstat counts as no
  // archive.
  had_archive_ = lock.Lock(archive, ArchiveLock::Mode::kShared) == 0 &&
                 ::fstat(lock.Fd(), &opened_state_) == 0;
  if (const LzhStatus opened = rewriter->Open(archive); !opened.Ok()) {
    return LzhError(TargetErrorKind::kDamaged, opened.error, "");
  }
  rewriter_ = std::move(rewriter);
  return rewriter_.get();
}

TargetResult<const LzhListing::Node*> LzhTarget::NodeAt(const std::string& clean) {
  TargetResult<const LzhListing*> listing = Listing();
  if (!listing) return std::move(listing).Error();
  const TargetResult<std::size_t> node = (*listing)->Find(clean);
  if (!node) return node.Error();
  return &(*listing)->nodes[*node];
}

// The root is always a folder, and the session's sets win over the listing. For example, a listed
// file "a" that was removed and then written is in written_, and the write's callback erased it
// from removed_, so it is kFile.
TargetResult<LzhTarget::Present> LzhTarget::PresentNow(const std::string& clean) {
  if (clean.empty() || made_.contains(clean)) return Present::kFolder;
  if (written_.contains(clean)) return Present::kFile;
  if (removed_.contains(clean)) return Present::kNone;
  const TargetResult<const LzhListing::Node*> node = NodeAt(clean);
  if (!node) {
    if (node.Error().kind == TargetErrorKind::kNotFound) return Present::kNone;
    return node.Error();
  }
  return (*node)->type == TargetEntryType::kFolder ? Present::kFolder : Present::kFile;
}

// lower_bound finds the first added path sorting at or after "clean/". For clean "a" with written_
// {"a/b"} it finds "a/b", which matches. With only {"ab"} it finds "ab", which does not start with
// "a/", so nothing is inside.
bool LzhTarget::HoldsEntries(const std::string& clean) {
  const std::string below = clean + '/';
  for (const std::set<std::string>* added : {&written_, &made_}) {
    const auto next = added->lower_bound(below);
    if (next != added->end() && next->starts_with(below)) return true;
  }
  // A folder absent from the listing holds only what the sets show; a listed one holds something
  // while any direct child is not removed.
  const TargetResult<const LzhListing::Node*> node = NodeAt(clean);
  if (!node) return false;
  for (const auto& [name, child] : (*node)->children) {
    if (!removed_.contains(JoinClean(clean, name))) return true;
  }
  return false;
}

// Shows the archive as found: this session's changes appear only after Finish drops the listing.
TargetResult<std::vector<TargetEntry>> LzhTarget::List(std::string_view folder) {
  TargetResult<std::string> clean = CleanRelativePath(folder);
  if (!clean) return std::move(clean).Error();
  const TargetResult<const LzhListing::Node*> node = NodeAt(*clean);
  if (!node) return node.Error();
  const LzhListing::Node& found = **node;
  if (found.type != TargetEntryType::kFolder) return ErrnoError(ENOTDIR, *clean);
  std::vector<TargetEntry> entries;
  entries.reserve(found.children.size());
  for (const auto& [name, child] : found.children) {
    entries.push_back(EntryOfNode(listing_->nodes[child]));
  }
  return entries;
}

TargetResult<TargetEntry> LzhTarget::Lookup(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  const TargetResult<const LzhListing::Node*> node = NodeAt(*clean);
  if (!node) return node.Error();
  return EntryOfNode(**node);
}

TargetResult<std::unique_ptr<TargetReader>> LzhTarget::OpenRead(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  const TargetResult<const LzhListing::Node*> node = NodeAt(*clean);
  if (!node) return node.Error();
  const LzhListing::Node& found = **node;
  if (found.type == TargetEntryType::kFolder) return ErrnoError(EISDIR, *clean);
  // An entry the listing marked with a problem fails before any extraction.
  if (found.problem) return *found.problem;
  const LzhEntry& entry = reader_->Entries()[found.entry];
  if (entry.size <= kInMemoryLimit) {
    // Small entries skip the private file: its making and removal cost more than the data.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(entry.size));
    const LzhStatus status = reader_->Extract(entry, [&](std::string_view data) {
      bytes.append(data);
      return true;
    });
    if (!status.Ok()) return LzhError(TargetErrorKind::kDamaged, status.error, *clean);
    return std::unique_ptr<TargetReader>(std::make_unique<LzhMemoryReader>(std::move(bytes)));
  }
  // Larger entries go to a file in the private staging folder, unlinked at once so it lasts only
  // as long as the descriptor. staged_count_ is shared with OpenWrite, so "read-" and "entry-"
  // names do not collide.
  std::string extracted;
  try {
    extracted = (staging_.Path() / ("read-" + std::to_string(++staged_count_))).string();
  } catch (const std::filesystem::filesystem_error& e) {
    return ErrnoError(e.code().value(), *clean);
  }
  fs::UniqueFd file(::open(extracted.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file) return ErrnoError(errno, *clean);
  ::unlink(extracted.c_str());
  const LzhStatus status = reader_->ExtractToFd(entry, file.Get());
  if (!status.Ok()) return LzhError(TargetErrorKind::kDamaged, status.error, *clean);
  // Rewinds so the reader starts from the entry's first byte.
  if (::lseek(file.Get(), 0, SEEK_SET) != 0) return ErrnoError(errno, *clean);
  return std::unique_ptr<TargetReader>(
      std::make_unique<LzhExtractedReader>(std::move(file), *clean));
}

TargetResult<std::unique_ptr<TargetWriter>> LzhTarget::OpenWrite(std::string_view path,
                                                                const WriteOptions& options) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  if (clean->empty()) return ErrnoError(EISDIR, *clean);
  // The name is checked for a CP932 form before any data is staged, so an unstorable name fails at
  // open.
  EncodedLzhName encoded;
  if (const LzhStatus fits = EncodeLzhName(*clean, false, encoded); !fits.Ok()) {
    return LzhError(TargetErrorKind::kBadPath, fits.error, *clean);
  }
  // Writing over an existing file is allowed and replaces it; writing over a folder is refused.
  const TargetResult<Present> present = PresentNow(*clean);
  if (!present) return present.Error();
  if (*present == Present::kFolder) return ErrnoError(EISDIR, *clean);
  std::string staged;
  fs::UniqueFd file;
  // A small file is staged in memory: a file in the private folder costs more than its data.
  if (options.expected_size <= kInMemoryLimit) {
    file.Reset(::memfd_create("lzh-entry", MFD_CLOEXEC));
  }
  // Example: an expected_size of 10 MiB skips memfd, and so does a failed memfd_create. Either way
  // the data goes to an "entry-N" file whose path is passed to the writer.
  if (!file) {
    try {
      staged = (staging_.Path() / ("entry-" + std::to_string(++staged_count_))).string();
    } catch (const std::filesystem::filesystem_error& e) {
      return ErrnoError(e.code().value(), *clean);
    }
    file.Reset(::open(staged.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file) return ErrnoError(errno, *clean);
  }
  // The time is fixed when the writer is opened, not when its data is added.
  const std::int64_t time = options.modified ? options.modified->seconds : Now();
  // The rewriter is opened inside this callback, so opening a writer alone starts no rewrite, and
  // the sets change only after AddFd succeeds. The lambda captures this, so the target must
  // outlive the writer.
  auto add = [this, name = *clean, time](int staged_fd) -> TargetStatus {
    TargetResult<LzhRewriter*> rewriter = Rewriter();
    if (!rewriter) return std::move(rewriter).Error();
    const LzhStatus added = (*rewriter)->AddFd(name, staged_fd, time, kFileAttributes);
    if (!added.Ok()) return LzhError(TargetErrorKind::kIo, added.error, name);
    written_.insert(name);
    removed_.erase(name);
    return {};
  };
  return std::unique_ptr<TargetWriter>(std::make_unique<LzhStagedWriter>(
      std::move(file), std::move(staged), *clean, std::move(add)));
}

TargetStatus LzhTarget::MakeFolder(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  const TargetResult<Present> present = PresentNow(*clean);
  if (!present) return present.Error();
  // An existing folder, the root among them, is success with nothing added; an existing file is
  // EEXIST.
  if (*present == Present::kFolder) return {};
  if (*present == Present::kFile) return ErrnoError(EEXIST, *clean);
  TargetResult<LzhRewriter*> rewriter = Rewriter();
  if (!rewriter) return std::move(rewriter).Error();
  // The -lhd- record the archivers of Windows write for a folder.
  if (const LzhStatus added = (*rewriter)->AddFolder(*clean, Now(), kFolderAttributes);
      !added.Ok()) {
    return LzhError(TargetErrorKind::kBadPath, added.error, *clean);
  }
  made_.insert(*clean);
  removed_.erase(*clean);
  return {};
}

TargetStatus LzhTarget::RemoveFile(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  const TargetResult<Present> present = PresentNow(*clean);
  if (!present) return present.Error();
  if (*present == Present::kNone) return ErrnoError(ENOENT, *clean);
  if (*present == Present::kFolder) return ErrnoError(EISDIR, *clean);
  TargetResult<LzhRewriter*> rewriter = Rewriter();
  if (!rewriter) return std::move(rewriter).Error();
  (*rewriter)->Delete(*clean);
  written_.erase(*clean);
  removed_.insert(*clean);
  return {};
}

TargetStatus LzhTarget::RemoveFolder(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  if (clean->empty()) {
    return TargetLayerError(TargetErrorKind::kBadPath, "the archive's root is not removed", "");
  }
  const TargetResult<Present> present = PresentNow(*clean);
  if (!present) return present.Error();
  if (*present == Present::kNone) return ErrnoError(ENOENT, *clean);
  if (*present == Present::kFile) return ErrnoError(ENOTDIR, *clean);
  // Only an empty folder is removed: entries added inside it, or listed children not removed, give
  // ENOTEMPTY.
  if (HoldsEntries(*clean)) return ErrnoError(ENOTEMPTY, *clean);
  TargetResult<LzhRewriter*> rewriter = Rewriter();
  if (!rewriter) return std::move(rewriter).Error();
  // A folder only its entries implied has no record: it goes with the last of them.
  (*rewriter)->Delete(*clean);
  made_.erase(*clean);
  removed_.insert(*clean);
  return {};
}

TargetStatus LzhTarget::SetTime(std::string_view path, TargetTime /*modified*/) {
  return Unsupported("changing the time of an entry", path);
}

TargetStatus LzhTarget::SetPermissions(std::string_view path, std::uint32_t /*permissions*/) {
  return Unsupported("permission bits", path);
}

TargetStatus LzhTarget::Finish() {
  TargetStatus status;
  if (rewriter_ && rewriter_->HasChanges()) {
    // Held until the new archive is in place, so that no other run's rewrite falls between.
    ArchiveLock live;
    const int locked = live.Lock(ArchiveToWrite(path_), ArchiveLock::Mode::kExclusive);
    struct stat now {};
    const bool there = locked == 0 && ::fstat(live.Fd(), &now) == 0;
    LzhStatus committed;
    // Example: had_archive_ false but there true means another run made the archive since. Reopen
    // then lists it and reapplies this session's adds and deletes, and Commit runs only if that
    // succeeded.
    if (there != had_archive_ || (there && !SameArchiveState(now, opened_state_))) {
      // Another run put its archive in place since: this run's changes go into that one.
      committed = rewriter_->Reopen();
    }
    if (committed.Ok()) committed = rewriter_->Commit();
    if (!committed.Ok()) status = LzhError(TargetErrorKind::kIo, committed.error, "");
  }
  // Everything is dropped whether or not the commit succeeded, so the next use lists the archive
  // afresh; the staging folder and its counter stay.
  rewriter_.reset();
  reader_.reset();
  listing_.reset();
  written_.clear();
  made_.clear();
  removed_.clear();
  return status;
}

}  // namespace kovalt
