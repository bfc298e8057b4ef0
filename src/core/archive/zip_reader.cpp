/*
 * Implements CZipReader: it opens an archive lazily, reads its central directory once into
 * entries_ and a name index, then looks up and extracts single entries. Open only records the path
 * (and optionally probes it), Archive opens the file on demand, and ReadDirectory fills entries_
 * and index_. FindFile and ExtractAs use that index and leave the reason for their outcome in
 * status_. Extraction goes down the destination path one component at a time with openat, writes
 * into a fresh temporary name, and renames it over the target only when the read and every write
 * step succeeded. A file that IsEmptyZipFile accepts counts as an archive without entries.
 */
#include "core/archive/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/archive/zip_entry_data.h"
#include "core/param/sync_param.h"
#include "core/target/search_address.h"
#include "platform/fs/unique_fd.h"
#include "platform/fs/write_all.h"

namespace kovalt {
namespace {

constexpr mode_t kNewFolderMode = 0777;  // less the umask, as any new folder
constexpr mode_t kNewFileMode = 0666;
constexpr int kTempNameAttempts = 16;

// Returns the components of a parsed path ("/a/b.txt" gives a, b.txt).
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  // Repeated and trailing separators make no empty components: "/a//b/" gives a, b.
  while (!path.empty()) {
    if (path.front() == '/') {
      path.remove_prefix(1);
      continue;
    }
    const std::size_t cut = path.find('/');
    parts.push_back(path.substr(0, cut));
    if (cut == std::string_view::npos) break;
    // The separator is left in place for the next turn of the loop to drop.
    path.remove_prefix(cut);
  }
  return parts;
}

// Opens folder `name` below dir_fd without following a link, creating it when missing.
fs::UniqueFd EnterFolder(int dir_fd, const std::string& name) {
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  fs::UniqueFd next(::openat(dir_fd, name.c_str(), flags));
  // Only a missing folder is created; any other open error, or a failed mkdirat, returns an empty
  // fd.
  if (!next && errno == ENOENT && ::mkdirat(dir_fd, name.c_str(), kNewFolderMode) == 0) {
    next.Reset(::openat(dir_fd, name.c_str(), flags));
  }
  return next;
}

}  // namespace

bool CZipReader::Open(std::string archive_path, bool open_now) {
  Close();
  path_ = std::move(archive_path);
  // With open_now false this returns true without touching the file; the first later use opens it.
  return !open_now || static_cast<bool>(Archive()) || IsEmptyZipFile(path_);
}

void CZipReader::Close() {
  archive_.Close();
  directory_read_ = false;
  entries_.clear();
  index_.clear();
}

const UnzipHandle& CZipReader::Archive() {
  // A failed open leaves archive_ empty, so each later call tries again.
  if (!archive_ && !path_.empty()) archive_.Open(path_);
  return archive_;
}

bool CZipReader::ReadDirectory() {
  if (directory_read_) return true;
  if (!Archive()) {
    if (!IsEmptyZipFile(path_)) return false;
    directory_read_ = true;  // an archive without entries: every name is missing
    return true;
  }
  // A directory damaged at its end still serves the entries before the damage.
  ReadZipDirectory(archive_, entries_);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const EntryPath& place = entries_[i].place;
    // Refused names stay in entries_ but are never indexed, so FindFile cannot return them.
    if (place.problem != NameProblem::kNone) continue;
    std::string key(WithoutLeadingSeparator(place.path));
    // The trailing '/' keeps a file "a" and a folder "a/" apart; FindFile relies on this to tell
    // kFolderEntry from kNotFound.
    if (place.folder) key += '/';
    index_.try_emplace(std::move(key), i);
  }
  directory_read_ = true;
  return true;
}

const std::vector<ZipEntry>& CZipReader::Entries() {
  ReadDirectory();
  return entries_;
}

const ZipEntry* CZipReader::FindFile(std::string_view path) {
  if (!ReadDirectory()) {
    status_ = ZipStatus::kCannotOpen;
    return nullptr;
  }
  const EntryPath wanted = ParseEntryName(WithoutLeadingSeparator(path));
  if (wanted.problem != NameProblem::kNone || wanted.folder) {
    status_ = ZipStatus::kRefusedName;
    return nullptr;
  }
  std::string key(WithoutLeadingSeparator(wanted.path));
  if (const auto found = index_.find(key); found != index_.end()) {
    status_ = ZipStatus::kOk;
    return &entries_[found->second];
  }
  // For example, "/docs" misses the key "docs", and if "docs/" is indexed the status becomes
  // kFolderEntry.
  key += '/';
  status_ = index_.contains(key) ? ZipStatus::kFolderEntry : ZipStatus::kNotFound;
  return nullptr;
}

int CZipReader::Extract(std::string_view wanted, std::string_view destination_folder,
                        const CSyncParam* param) {
  return ExtractAs(wanted, destination_folder, wanted, param);
}

int CZipReader::ExtractAs(std::string_view wanted, std::string_view destination_folder,
                          std::string_view destination_relative, const CSyncParam* param,
                          ExtractedFile* written) {
  // This is checked before FindFile so that an archive that cannot be opened gives -1, not the 0
  // that FindFile's kCannotOpen would lead to.
  if (!Archive() && !IsEmptyZipFile(path_)) {
    status_ = ZipStatus::kCannotOpen;
    return -1;
  }
  if (param != nullptr && (param->option_flags & kOptSubfolders) == 0) {
    status_ = ZipStatus::kFolderNotAllowed;
    return -1;
  }
  const ZipEntry* entry = FindFile(wanted);
  // FindFile has already set status_.
  if (entry == nullptr) return 0;
  const EntryPath target = ParseEntryName(WithoutLeadingSeparator(destination_relative));
  if (target.problem != NameProblem::kNone || target.folder) {
    status_ = ZipStatus::kRefusedName;
    return 0;
  }
  // For example, "/a/b.txt" gives a and b.txt: the loop below enters a, and b.txt is the file
  // name.
  const std::vector<std::string_view> parts = Components(target.path);

  // The destination folder itself is the user's choice and may be reached through a link;
  // below it no link is followed.
  const std::string root(FolderOfSearchAddress(destination_folder));
  const int dir_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  fs::UniqueFd dir(::open(root.c_str(), dir_flags));
  // Only the destination folder itself is created here, and only one level deep.
  if (!dir && errno == ENOENT && ::mkdir(root.c_str(), kNewFolderMode) == 0) {
    dir.Reset(::open(root.c_str(), dir_flags));
  }
  // Each step replaces dir with the child's fd; the last component is the file, so it is not
  // entered.
  for (std::size_t i = 0; dir && i + 1 < parts.size(); ++i) {
    dir = EnterFolder(dir.Get(), std::string(parts[i]));
  }
  if (!dir) {
    status_ = ZipStatus::kCannotCreateFolder;
    return 0;
  }

  const std::string name(parts.back());
  std::string temp;
  fs::UniqueFd out;
  // O_EXCL never opens an existing file or link at the temporary name. EEXIST moves on to the next
  // name, and any other error ends the attempts at once.
  for (int attempt = 0; !out && attempt < kTempNameAttempts; ++attempt) {
    temp = temp_names_.Next();
    out.Reset(::openat(dir.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       kNewFileMode));
    if (!out && errno != EEXIST) break;
  }
  if (!out) {
    status_ = ZipStatus::kCannotWrite;
    return 0;
  }

  const std::atomic<int>* stop = param != nullptr ? param->stop : nullptr;
  ZipStatus status = ReadEntryData(
      archive_, *entry, [&](std::string_view chunk) { return fs::WriteAll(out.Get(), chunk) == 0; }, stop);
  if (status == ZipStatus::kOk) {
    // A file that is replaced keeps its permission bits (a read-only one stays read-only).
    struct stat old {};
    // AT_SYMLINK_NOFOLLOW means a link at the name is examined itself, so it is not regular and
    // its target's mode is never copied.
    if (::fstatat(dir.Get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(old.st_mode)) {
      ::fchmod(out.Get(), old.st_mode & 07777);
    }
    // The access time becomes now; the modification time is the entry's time, with zero
    // nanoseconds.
    const timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(entry->time), 0}};
    const bool durable = param == nullptr || param->fsync == 0 || ::fsync(out.Get()) == 0;
    // The rename comes last, so the target is replaced only after times, the optional fsync and
    // close have all succeeded. Any failure becomes kCannotWrite.
    if (::futimens(out.Get(), times) != 0 || !durable || out.Close() != 0 ||
        ::renameat(dir.Get(), temp.c_str(), dir.Get(), name.c_str()) != 0) {
      status = ZipStatus::kCannotWrite;
    }
  }
  if (status != ZipStatus::kOk) {
    // Closing before unlinking releases the fd; removing the temporary file leaves any earlier
    // file at the name as it was.
    out.Reset();
    ::unlinkat(dir.Get(), temp.c_str(), 0);
    status_ = status;
    return 0;
  }
  // This syncs the folder so the rename itself is flushed; its result is not checked.
  if (param != nullptr && param->fsync != 0) ::fsync(dir.Get());
  if (written != nullptr) *written = {entry->time, entry->size};
  status_ = ZipStatus::kOk;
  return 1;
}

}  // namespace kovalt
