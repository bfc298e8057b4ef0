/*
 * Implements a local folder target over a shared root descriptor held by RunRoots. Each call
 * cleans its relative path, gets the root through Root, which may create it, and reaches the
 * entry's folder with PlaceOf or OpenBeneath without following links. The traits are fixed once,
 * at construction, from the root's file system type and from what its folder shows about letter
 * case. File writes go through LocalWriter under a temporary name from the shared namer; links are
 * made under such a name and renamed into place. Errors carry the clean path, with errno values
 * passed through ErrnoError.
 */
#include "core/backends/local/local_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "core/backends/local/case_probe.h"
#include "core/backends/local/file_system_traits.h"
#include "core/backends/local/local_reader.h"
#include "core/backends/local/local_writer.h"
#include "core/param/run_roots.h"
#include "core/target/relative_path.h"
#include "platform/fs/open_beneath.h"

namespace kovalt {
namespace {

constexpr std::uint32_t kPermissionBits = 0777;
// How many fresh temporary names WriteLink tries while each one is already taken.
constexpr int kTempNameAttempts = 16;

TargetTime TimeOf(const timespec& time) {
  return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::int32_t>(time.tv_nsec)};
}

timespec Timespec(const TargetTime& time) {
  return {static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)};
}

// Anything other than a regular file, folder or link is typed special; a folder reports size 0
// whatever st_size says.
TargetEntry EntryOfStat(std::string name, const struct stat& st) {
  TargetEntry entry;
  entry.name = std::move(name);
  if (S_ISREG(st.st_mode)) {
    entry.type = TargetEntryType::kFile;
  } else if (S_ISDIR(st.st_mode)) {
    entry.type = TargetEntryType::kFolder;
  } else if (S_ISLNK(st.st_mode)) {
    entry.type = TargetEntryType::kLink;
  } else {
    entry.type = TargetEntryType::kSpecial;
  }
  entry.modified = TimeOf(st.st_mtim);
  entry.accessed = TimeOf(st.st_atim);
  entry.size = entry.type == TargetEntryType::kFolder ? 0 : static_cast<std::uint64_t>(st.st_size);
  entry.permissions = static_cast<std::uint32_t>(st.st_mode) & kPermissionBits;
  return entry;
}

struct DirCloser {
  void operator()(DIR* stream) const { ::closedir(stream); }
};

// The file system of the folder, or of the nearest folder above it that is there.
unsigned long FileSystemOf(int root, std::string folder) {
  // The open root descriptor is asked first; without one the path is cut back a component at a
  // time, so "/mnt/a/b" tries "/mnt/a", "/mnt", then "/" (cut 0 keeps the slash). A relative name
  // without a slash stops after one try.
  struct statfs fs {};
  if (root >= 0 && ::fstatfs(root, &fs) == 0) return static_cast<unsigned long>(fs.f_type);
  while (!folder.empty()) {
    if (::statfs(folder.c_str(), &fs) == 0) return static_cast<unsigned long>(fs.f_type);
    const std::size_t cut = folder.rfind('/');
    if (cut == std::string::npos || folder == "/") break;
    folder.resize(cut == 0 ? 1 : cut);
  }
  // 0 matches no known type, so TraitsOfFileSystem gives the defaults: exact times, case kept,
  // Unix attributes.
  return 0;
}

TargetTraits LocalTraits(const FileSystemTraits& fs) {
  TargetTraits traits;
  traits.kind = {Transport::kLocal, ArchiveFormat::kNone};
  traits.time_precision = fs.time_precision;
  traits.case_sensitive = fs.case_sensitive;
  // These abilities hold on every local file system; the ones below need Unix attributes.
  traits.abilities = TargetAbility::kRemove | TargetAbility::kSetTimes |
                     TargetAbility::kKeepsWriteTimes | TargetAbility::kParallelParts |
                     TargetAbility::kReadableForHashing | TargetAbility::kKernelCopy |
                     TargetAbility::kEmptyFolders;
  // Setting permissions, links and '\' in names are offered only where the file system keeps Unix
  // attributes, so FAT and exFAT go without them.
  if (fs.unix_attributes) {
    traits.abilities = traits.abilities | TargetAbility::kSetPermissions | TargetAbility::kLinks |
                       TargetAbility::kBackslashInNames;
  }
  return traits;
}

}  // namespace

LocalTarget::LocalTarget(std::shared_ptr<RunRoots> roots, std::size_t index,
                         LocalTargetOptions options)
    : roots_(std::move(roots)), index_(index), options_(options) {
  // The type's guess comes first; the probe of the root folder replaces the case setting only when
  // it gives an answer, and a root not yet made (fd < 0) keeps the guess.
  FileSystemTraits file_system =
      TraitsOfFileSystem(FileSystemOf(roots_->Fd(index_), roots_->Folder(index_)));
  // What the folder itself shows about letter case wins over what its type suggests.
  if (roots_->Fd(index_) >= 0) {
    if (const std::optional<bool> folds = FolderFoldsCase(roots_->Fd(index_))) {
      file_system.case_sensitive = !*folds;
    }
  }
  traits_ = LocalTraits(file_system);
}

LocalTarget::~LocalTarget() = default;

// Trailing slashes are dropped, "/" itself aside, so "dir//" and "dir" give the same address.
TargetResult<std::unique_ptr<LocalTarget>> LocalTarget::Open(std::string folder,
                                                            LocalTargetOptions options) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  fs::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A root that does not exist yet is no error: it is recorded without a descriptor, and Root may
  // make it later.
  if (!fd && errno != ENOENT) return ErrnoError(errno, folder);
  auto roots = std::make_shared<RunRoots>(1);
  roots->Set(0, std::move(folder), std::move(fd));
  return std::make_unique<LocalTarget>(std::move(roots), 0, options);
}

const std::string& LocalTarget::Address() const { return roots_->Folder(index_); }

// The root is made only when the caller asks and the options allow it; a failure reports Ensure's
// errno with an empty path.
TargetResult<int> LocalTarget::Root(bool create) {
  const int fd =
      roots_->Ensure(index_, create && options_.make_missing_root, options_.folder_mode);
  if (fd < 0) return ErrnoError(errno, "");
  return fd;
}

TargetResult<LocalPlace> LocalTarget::PlaceOf(std::string_view clean, bool create_root,
                                              int flags) {
  TargetResult<int> root = Root(create_root);
  if (!root) return std::move(root).Error();
  // Walked anew for every entry: a folder kept open from an earlier one would follow it
  // wherever it was moved since, out of the root too.
  return PlaceBelow(*root, clean, flags);
}

// The namer is shared by concurrent writers, so each name is drawn under the lock.
std::string LocalTarget::NextTempName() {
  std::lock_guard lock(namer_lock_);
  return namer_.Next();
}

TargetResult<std::vector<TargetEntry>> LocalTarget::List(std::string_view folder) {
  TargetResult<std::string> clean = CleanRelativePath(folder);
  if (!clean) return std::move(clean).Error();
  TargetResult<int> root = Root(false);
  if (!root) return std::move(root).Error();
  // The folder listed is opened beneath the root without following a link.
  fs::UniqueFd dir(fs::OpenBeneath(*root, *clean, O_RDONLY | O_DIRECTORY));
  if (!dir) return ErrnoError(errno, *clean);
  std::unique_ptr<DIR, DirCloser> stream(::fdopendir(dir.Get()));
  if (!stream) return ErrnoError(errno, *clean);
  // fdopendir took the descriptor over, so the UniqueFd lets go of it and closedir closes it.
  dir.Release();
  const int fd = ::dirfd(stream.get());

  std::vector<TargetEntry> entries;
  for (;;) {
    // errno is cleared before each readdir: a null return means the end only when errno stays 0.
    errno = 0;
    const dirent* found = ::readdir(stream.get());
    if (found == nullptr) {
      // What a listing cut short left out would look absent: no listing at all then.
      if (errno != 0) return ErrnoError(errno, *clean);
      break;
    }
    const std::string_view name(found->d_name);
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(fd, found->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      entries.push_back(EntryOfStat(std::string(name), st));
      continue;
    }
    if (errno == ENOENT) continue;  // removed since the listing was read
    // An entry that cannot be statted is still listed, as unreadable with its error, so it does
    // not look absent.
    TargetEntry unreadable;
    unreadable.name = std::string(name);
    unreadable.type = TargetEntryType::kUnreadable;
    unreadable.problem = std::make_shared<TargetError>(ErrnoError(errno, JoinClean(*clean, name)));
    entries.push_back(std::move(unreadable));
  }
  // Names are sorted by byte order, so the order does not depend on how the directory returns
  // them.
  std::sort(entries.begin(), entries.end(),
            [](const TargetEntry& a, const TargetEntry& b) { return a.name < b.name; });
  return entries;
}

TargetResult<TargetEntry> LocalTarget::Lookup(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  struct stat st {};
  // An empty path is the root, statted through its descriptor and given an empty name.
  if (clean->empty()) {
    TargetResult<int> root = Root(false);
    if (!root) return std::move(root).Error();
    if (::fstat(*root, &st) != 0) return ErrnoError(errno, *clean);
    return EntryOfStat(std::string(), st);
  }
  // The whole path in one call: "nothing there", the common answer for a new file, costs no
  // more than that. A link (ELOOP) and other refusals are looked at through the folder.
  TargetResult<int> root = Root(false);
  if (!root) return std::move(root).Error();
  if (const fs::UniqueFd entry(fs::OpenBeneath(*root, *clean, O_PATH)); entry) {
    // When fstat fails on the opened entry, the folder lookup below tries again.
    if (::fstat(entry.Get(), &st) == 0) return EntryOfStat(std::string(NameOfClean(*clean)), st);
  } else if (errno == ENOENT) {
    return ErrnoError(ENOENT, *clean);
  }
  // The parent is opened and the last name statted without following it, so a link comes back as a
  // link entry rather than ELOOP.
  TargetResult<LocalPlace> place = PlaceOf(*clean, false, O_PATH);
  if (!place) return std::move(place).Error();
  if (::fstatat(place->folder, place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return ErrnoError(errno, *clean);
  }
  return EntryOfStat(place->name, st);
}

TargetResult<fs::UniqueFd> LocalTarget::OpenFile(std::string_view clean, struct stat& st) {
  // The opened file's status is left in st for the caller.
  if (clean.empty()) return ErrnoError(EISDIR, clean);
  TargetResult<LocalPlace> place = PlaceOf(clean, false, O_PATH);
  if (!place) return std::move(place).Error();
  // Non-blocking, so that a FIFO put in a file's place cannot hold the run up.
  fs::UniqueFd fd(::openat(place->folder, place->name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return ErrnoError(errno, clean);
  if (::fstat(fd.Get(), &st) != 0) return ErrnoError(errno, clean);
  // Only regular files are returned: a folder gives EISDIR, anything else kUnsupported.
  if (S_ISDIR(st.st_mode)) return ErrnoError(EISDIR, clean);
  if (!S_ISREG(st.st_mode)) {
    return TargetLayerError(TargetErrorKind::kUnsupported, "not a regular file", clean);
  }
  return fd;
}

TargetResult<std::unique_ptr<TargetReader>> LocalTarget::OpenRead(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  struct stat st {};
  TargetResult<fs::UniqueFd> fd = OpenFile(*clean, st);
  if (!fd) return std::move(fd).Error();
  ::posix_fadvise(fd->Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::unique_ptr<TargetReader>(std::make_unique<LocalReader>(std::move(*fd), *clean));
}

TargetResult<std::unique_ptr<TargetWriter>> LocalTarget::OpenWrite(std::string_view path,
                                                                  const WriteOptions& options) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  if (clean->empty()) return ErrnoError(EISDIR, *clean);
  // The root is made when missing, and the parent is opened for reading so the writer can flush
  // it; no source status is passed.
  TargetResult<LocalPlace> place = PlaceOf(*clean, true, O_RDONLY);
  if (!place) return std::move(place).Error();
  TargetResult<std::unique_ptr<LocalWriter>> writer =
      LocalWriter::Open(std::move(*place), {*clean, options, options_.fsync, std::nullopt},
                        [this] { return NextTempName(); });
  if (!writer) return std::move(writer).Error();
  return std::unique_ptr<TargetWriter>(std::move(*writer));
}

TargetStatus LocalTarget::MakeFolder(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  // For an empty path, making the folder only means making sure the root exists.
  if (clean->empty()) {
    TargetResult<int> root = Root(true);
    if (!root) return std::move(root).Error();
    return {};
  }
  TargetResult<LocalPlace> place = PlaceOf(*clean, true, O_PATH);
  if (!place) return std::move(place).Error();
  // A folder already at the name counts as made; anything else there, a link to a folder included,
  // gives EEXIST.
  if (::mkdirat(place->folder, place->name.c_str(), options_.folder_mode) == 0) return {};
  if (errno != EEXIST) return ErrnoError(errno, *clean);
  struct stat st {};
  if (::fstatat(place->folder, place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(st.st_mode)) {
    return {};
  }
  return ErrnoError(EEXIST, *clean);
}

TargetStatus LocalTarget::RemoveFile(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  if (clean->empty()) return ErrnoError(EISDIR, *clean);
  TargetResult<LocalPlace> place = PlaceOf(*clean, false, O_PATH);
  if (!place) return std::move(place).Error();
  // Without AT_REMOVEDIR this removes files and links only; a folder is refused.
  if (::unlinkat(place->folder, place->name.c_str(), 0) != 0) return ErrnoError(errno, *clean);
  return {};
}

TargetStatus LocalTarget::RemoveFolder(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  if (clean->empty()) {
    return TargetLayerError(TargetErrorKind::kBadPath, "the root folder is never removed", "");
  }
  TargetResult<LocalPlace> place = PlaceOf(*clean, false, O_PATH);
  if (!place) return std::move(place).Error();
  // Leftovers of killed copies are this back end's own to clear; anything else keeps the
  // folder.
  const fs::UniqueFd folder(::openat(place->folder, place->name.c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // Leftovers the namer recognises are cleared first; if the folder cannot be opened, the removal
  // still runs and reports why it failed.
  if (folder) namer_.RemoveStale(folder.Get());
  if (::unlinkat(place->folder, place->name.c_str(), AT_REMOVEDIR) != 0) {
    return ErrnoError(errno, *clean);
  }
  return {};
}

TargetStatus LocalTarget::SetTime(std::string_view path, TargetTime modified) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  // The access time is kept (UTIME_OMIT) and only the modification time is set; the root is set
  // through its descriptor.
  const timespec times[2] = {{0, UTIME_OMIT}, Timespec(modified)};
  if (clean->empty()) {
    TargetResult<int> root = Root(false);
    if (!root) return std::move(root).Error();
    if (::futimens(*root, times) != 0) return ErrnoError(errno, *clean);
    return {};
  }
  TargetResult<LocalPlace> place = PlaceOf(*clean, false, O_PATH);
  if (!place) return std::move(place).Error();
  // AT_SYMLINK_NOFOLLOW sets a link's own time, not its target's.
  if (::utimensat(place->folder, place->name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    return ErrnoError(errno, *clean);
  }
  return {};
}

TargetStatus LocalTarget::SetPermissions(std::string_view path, std::uint32_t permissions) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  TargetResult<int> root = Root(false);
  if (!root) return std::move(root).Error();
  // Opened without following a link, then changed through that very descriptor: chmod on a
  // name would follow a link swapped in.
  const fs::UniqueFd entry(fs::OpenBeneath(*root, *clean, O_PATH | O_NOFOLLOW));
  if (!entry) return ErrnoError(errno, *clean);
  struct stat st {};
  if (::fstat(entry.Get(), &st) != 0) return ErrnoError(errno, *clean);
  // A link is refused with ELOOP instead of having its own mode changed.
  if (S_ISLNK(st.st_mode)) return ErrnoError(ELOOP, *clean);
  // chmod on the /proc/self/fd path changes the very file the O_PATH descriptor holds, which
  // fchmod does not accept.
  const std::string through = "/proc/self/fd/" + std::to_string(entry.Get());
  // Only the bits up to 07777 pass: permissions, set-id and sticky; never file-type bits.
  if (::chmod(through.c_str(), static_cast<mode_t>(permissions & 07777)) != 0) {
    return ErrnoError(errno, *clean);
  }
  return {};
}

TargetResult<std::string> LocalTarget::ReadLink(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  TargetResult<LocalPlace> place = PlaceOf(*clean, false, O_PATH);
  if (!place) return std::move(place).Error();
  // The size a status gives is only a hint (some file systems give 0): grown until it fits.
  std::string text;
  // One byte more than room is read, so a result longer than room shows the text was cut: a
  // 300-byte target gives 257 bytes at room 256, then fits at 512.
  for (std::size_t room = 256;; room *= 2) {
    text.resize(room + 1);
    const ssize_t n = ::readlinkat(place->folder, place->name.c_str(), text.data(), room + 1);
    // EINVAL means the entry is no link, reported as ENOLINK.
    if (n < 0) return ErrnoError(errno == EINVAL ? ENOLINK : errno, *clean);
    if (static_cast<std::size_t>(n) <= room) {
      text.resize(static_cast<std::size_t>(n));
      return text;
    }
  }
}

TargetStatus LocalTarget::WriteLink(std::string_view path, std::string_view link_text,
                                    const WriteOptions& options) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  if (clean->empty()) return ErrnoError(EISDIR, *clean);
  TargetResult<LocalPlace> place = PlaceOf(*clean, true, O_RDONLY);
  if (!place) return std::move(place).Error();
  const int folder = place->folder;
  struct stat old {};
  // A folder at the name is refused with EISDIR before any temporary link is made.
  if (::fstatat(folder, place->name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(old.st_mode)) {
    return ErrnoError(EISDIR, *clean);
  }
  const std::string text(link_text);
  std::string temp;
  // The link is made under a fresh temporary name, trying up to 16 names while each one is taken;
  // any other error ends at once.
  for (int attempt = 0;; ++attempt) {
    temp = NextTempName();
    if (::symlinkat(text.c_str(), folder, temp.c_str()) == 0) break;
    if (errno != EEXIST || attempt + 1 == kTempNameAttempts) return ErrnoError(errno, *clean);
  }
  // For failures after the temporary link exists: removes it and reports the error.
  const auto drop = [&](int error) {
    ::unlinkat(folder, temp.c_str(), 0);
    return ErrnoError(error, *clean);
  };
  // Times go on the link itself; the access time is left alone when none is given.
  if (options.modified) {
    const timespec times[2] = {options.accessed ? Timespec(*options.accessed)
                                                : timespec{0, UTIME_OMIT},
                               Timespec(*options.modified)};
    if (::utimensat(folder, temp.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return drop(errno);
  }
  // renameat puts the link in place in one step, replacing a file or link already at the name.
  if (::renameat(folder, temp.c_str(), folder, place->name.c_str()) != 0) return drop(errno);
  // With fsync on, the folder is flushed so the rename lasts; its result is not checked.
  if (options_.fsync) ::fsync(folder);
  return {};
}

}  // namespace kovalt
