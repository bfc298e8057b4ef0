#include "core/archive/zip_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "core/archive/save_name.h"
#include "core/archive/whole_file_copy.h"
#include "core/archive/zip64_end.h"
#include "core/archive/zip_bytes.h"
#include "core/archive/zip_deflater.h"
#include "core/archive/zip_directory.h"
#include "core/archive/zip_entry_data.h"
#include "core/archive/zip_entry_name.h"
#include "core/archive/zip_extra_field.h"
#include "core/base/archive_lock.h"
#include "core/base/dos_time.h"
#include "core/base/path_join.h"
#include "platform/fs/unique_fd.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

// ZIP 2.0 on an MS-DOS compatible host: the external attributes are DOS attribute bits.
constexpr uLong kVersionMadeBy = 20;
constexpr uLong kDosDirectoryAttribute = 0x10;
constexpr std::uint16_t kEncryptedFlag = 0x0001;
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;
constexpr std::uint16_t kLevelFlags = 0x0006;  // set again by minizip from the level
// Files from this size on get ZIP64 fields from the start; a file that grows past 4 GiB while
// it is read still gets them from minizip in the directory.
constexpr std::uint64_t kZip64From = 0xFFFF0000u;

// The name under which entries replace each other: no leading separator, '/' at a folder.
std::string NameKey(const EntryPath& place) {
  std::string key = place.path;
  if (!key.empty() && key.front() == '/') key.erase(0, 1);
  if (place.folder) key += '/';
  return key;
}

// The level minizip reads from an entry's flags (bits 1 and 2) and sets them from again.
int LevelOfFlags(std::uint16_t flags) {
  switch (flags & kLevelFlags) {
    case 0x0006: return 1;
    case 0x0004: return 2;
    case 0x0002: return 9;
    default: return 6;
  }
}

// The data descriptor that follows an entry's data: signature, CRC and both sizes (8 bytes
// each in a ZIP64 entry).
std::string DataDescriptor(const ZipEntry& entry, bool zip64) {
  std::string bytes;
  const auto put = [&bytes](std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  };
  put(0x08074b50u, 4);
  put(entry.crc, 4);
  put(entry.compressed_size, zip64 ? 8 : 4);
  put(entry.size, zip64 ? 8 : 4);
  return bytes;
}

// Copies one entry of from into to as it is stored: its compressed bytes, name bytes, flags,
// times, attributes, extra fields and comment. kDamaged when the source cannot be read,
// kCannotWrite when the archive being written fails.
ZipStatus CopyRawEntry(const UnzipHandle& from, const ZipEntry& entry, ZipHandle& zip) {
  zipFile to = zip.Get();
  LocalEntry source;
  if (ReadLocalHeader(from, entry, source) != ZipStatus::kOk) return ZipStatus::kDamaged;
  // minizip writes the ZIP64 fields itself, where the sizes and offsets need them; a copied
  // one would come twice.
  const std::string central = WithoutExtraField(entry.extra, kExtraZip64);
  const std::string local = WithoutExtraField(source.extra, kExtraZip64);
  const std::string comment = entry.comment.c_str();  // minizip takes it as a C string

  zip_fileinfo file_info{};
  file_info.dosDate = entry.dos_time != 0 ? entry.dos_time : DosDateTime(0);
  file_info.internal_fa = entry.internal_attributes;
  file_info.external_fa = entry.external_attributes;
  // minizip writes no data descriptor, so its flag goes; but an encrypted entry's password
  // check byte is the time's when the flag is set: there it stays, and the descriptor is
  // written here after the entry.
  const bool descriptor =
      (entry.flags & kEncryptedFlag) != 0 && (entry.flags & kDataDescriptorFlag) != 0;
  const std::uint16_t dropped = descriptor ? kLevelFlags : (kDataDescriptorFlag | kLevelFlags);
  const auto flags = static_cast<uLong>(entry.flags & ~dropped);
  const int zip64 = entry.size >= 0xFFFFFFFFu || entry.compressed_size >= 0xFFFFFFFFu;
  if (::zipOpenNewFileInZip4_64(
          to, entry.stored_name.c_str(), &file_info, local.empty() ? nullptr : local.data(),
          static_cast<uInt>(local.size()), central.empty() ? nullptr : central.data(),
          static_cast<uInt>(central.size()), comment.empty() ? nullptr : comment.c_str(),
          entry.method, LevelOfFlags(entry.flags), 1, -MAX_WBITS, DEF_MEM_LEVEL,
          Z_DEFAULT_STRATEGY, nullptr, 0, entry.version_made_by, flags, zip64) != ZIP_OK) {
    return ZipStatus::kCannotWrite;
  }
  ZipStatus status = ReadStoredBytes(from, entry, source.data_offset, [to](std::string_view b) {
    return ::zipWriteInFileInZip(to, b.data(), static_cast<unsigned>(b.size())) == ZIP_OK;
  });
  const int closed = ::zipCloseFileInZipRaw64(to, entry.size, entry.crc);
  if (status == ZipStatus::kOk && closed != ZIP_OK) status = ZipStatus::kCannotWrite;
  if (status == ZipStatus::kOk && descriptor &&
      !zip.WriteBetweenEntries(DataDescriptor(entry, zip64 != 0))) {
    status = ZipStatus::kCannotWrite;
  }
  return status;
}

// The extended timestamp holds times from 1901 to 2038; beyond, only the NTFS field keeps the
// time exact (the DOS fields stop at 1980 and 2107). Archives of ordinary times stay as they
// always were.
std::string TimeExtraField(std::int64_t time) {
  std::string field = TimestampExtraField(time);
  return field.empty() ? NtfsExtraField(time) : field;
}

ZipStatus StatusOfNameProblem(NameProblem problem) {
  switch (problem) {
    case NameProblem::kTooLong: return ZipStatus::kNameTooLong;
    case NameProblem::kBackslash: return ZipStatus::kBackslashInName;
    default: return ZipStatus::kRefusedName;
  }
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Puts from at to unless something is there already (then false with EEXIST): an archive
// another run put there meanwhile is never replaced unread.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: the check and the rename are two steps there.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// The new archive gets the old one's permission bits and, where this process may give it
// (a run as root over a user's archive), its owner and group.
bool KeepOwnerAndMode(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) return false;
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

bool SameState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A link in an archive's place is not the archive: its target is never read into it.
bool IsRegularFile(const std::string& path, struct stat* state = nullptr) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (state != nullptr) *state = st;
  return true;
}

// The bytes in front of the first entry of the archive at path (a self-extractor's program,
// or whatever `zip -A` was given): 0 when there are none or the archive cannot be read.
std::uint64_t PrefixSize(const std::string& path) {
  UnzipHandle archive;
  std::vector<ZipEntry> entries;
  if (!archive.Open(path) || ReadZipDirectory(archive, entries) != ZipStatus::kOk) return 0;
  std::uint64_t first = archive.End().directory_offset;
  for (const ZipEntry& entry : entries) first = std::min(first, entry.local_offset);
  return archive.End().base + first;
}

// Writes the first size bytes of the file at from into the new file at to.
bool CopyPrefix(const std::string& from, std::uint64_t size, const std::string& to) {
  fs::UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  fs::UniqueFd out(
      ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!in || !out) return false;
  std::string chunk;
  for (std::uint64_t at = 0; at < size;) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size - at, 1u << 20));
    if (!ReadAt(in.Get(), at, want, chunk)) return false;
    for (std::size_t done = 0; done < chunk.size();) {
      const ssize_t n = ::write(out.Get(), chunk.data() + done, chunk.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    at += want;
  }
  return out.Close() == 0;
}

}  // namespace

CZipWriter::CZipWriter() = default;
CZipWriter::~CZipWriter() { Close(); }

bool CZipWriter::Open(std::string archive_path, int mode, bool open_now) {
  if (zip_) Close();
  path_ = std::move(archive_path);
  mode_ = mode;
  added_ = 0;
  written_names_.clear();
  status_ = ZipStatus::kOk;
  note_.clear();
  return !open_now || OpenNow();
}

void CZipWriter::KeepEntriesOf(std::string keep_path, bool required) {
  keep_path_ = std::move(keep_path);
  keep_required_ = required;
}

bool CZipWriter::OpenNow() {
  if (zip_) return true;
  if (path_.empty()) {
    status_ = ZipStatus::kCannotOpen;
    return false;
  }
  folder_ = FolderOf(path_);
  {
    fs::UniqueFd folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
      status_ = ZipStatus::kCannotWrite;
      return false;
    }
    temp_names_.RemoveStale(folder.Get());  // leftovers of runs that were killed
  }
  had_old_ = IsRegularFile(path_, &old_state_);
  write_failed_ = false;
  copied_ = false;
  copied_entries_ = 0;
  temp_path_ = folder_ + "/" + temp_names_.Next();
  // The old archive is read under its shared lock, through the locked file: never half
  // replaced by another run, never through a link put in its place.
  ArchiveLock old;
  if (mode_ == kAdd && had_old_) old.Lock(path_, ArchiveLock::Mode::kShared);
  const std::string old_path = old.IsLocked() ? old.FdPath() : path_;
  if (mode_ == kAdd && had_old_ && keep_path_.empty() && old.IsLocked() &&
      OpenCopyOfOld(old.Fd())) {
    return true;
  }
  // A rewrite keeps what stood in front of the old archive's entries, byte for byte.
  const std::string& old_archive = mode_ == kAdd && had_old_ ? old_path : keep_path_;
  if (!CreateTemporary(old_archive.empty() ? 0 : PrefixSize(old_archive), old_archive)) {
    status_ = ZipStatus::kCannotWrite;
    return false;
  }
  if (mode_ != kAdd || !had_old_) return true;

  const ZipStatus copied = CopyAllEntries(old_path, false, false, 0, &copied_entries_);
  if (copied == ZipStatus::kOk) {
    copied_ = old.IsLocked() && ::fstat(old.Fd(), &copied_state_) == 0;
    return true;
  }
  Discard();
  if (copied == ZipStatus::kCannotWrite) {
    status_ = copied;
    return false;
  }
  // The old archive cannot be read whole. It is set aside, never overwritten: what a repair
  // tool can still get out of it stays there.
  const std::string save = RotatedSaveName(path_, kSavePattern, save_count_);
  if (::rename(path_.c_str(), save.c_str()) != 0) {
    status_ = ZipStatus::kCannotWrite;
    return false;
  }
  note_ = "damaged archive kept as " + save;
  had_old_ = false;
  temp_path_ = folder_ + "/" + temp_names_.Next();
  if (!zip_.Create(temp_path_)) {
    status_ = ZipStatus::kCannotWrite;
    return false;
  }
  return true;
}

// The temporary starts as a byte copy of the old archive (a clone where the file system
// shares blocks), and the new entries go where its directory starts. minizip finds that
// directory by itself: only a copy whose directory can be read whole, whose end records say
// exactly where it is and how long it is, and that ends with them, is added to so; anything
// else is copied entry by entry instead. (An end record hidden in a comment would make minizip
// keep the real one as part of the directory, and the archive would be unreadable after.)
bool CZipWriter::OpenCopyOfOld(int old_fd) {
  struct stat before {};
  if (::fstat(old_fd, &before) != 0 || !CopyOpenFileTo(old_fd, temp_path_)) {
    ::unlink(temp_path_.c_str());
    return false;
  }
  UnzipHandle copy;
  std::vector<ZipEntry> entries;
  bool usable = copy.Open(temp_path_) && ReadZipDirectory(copy, entries) == ZipStatus::kOk;
  if (usable) {
    const ZipEnd& end = copy.End();
    std::uint64_t headers = 0;
    for (const ZipEntry& entry : entries) {
      headers += kCentralHeaderSize + entry.stored_name.size() + entry.extra.size() +
                 entry.comment.size();
    }
    usable = !end.count_saturated && end.base == 0 && end.entries == entries.size() &&
             headers == end.directory_size && end.end_record_pos + kEndSize == end.file_size;
  }
  copy.Close();
  if (!usable || !zip_.Append(temp_path_)) {
    ::unlink(temp_path_.c_str());
    return false;
  }
  copied_entries_ = entries.size();
  copied_state_ = before;
  copied_ = true;
  return true;
}

bool CZipWriter::CreateTemporary(std::uint64_t prefix_size, const std::string& prefix_of) {
  if (prefix_size == 0) return zip_.Create(temp_path_);
  if (CopyPrefix(prefix_of, prefix_size, temp_path_) && zip_.CreateAfter(temp_path_)) {
    return true;
  }
  ::unlink(temp_path_.c_str());
  return false;
}

// Puts the finished temporary of add mode in place: over the old archive it holds a copy of,
// when that is still as it was copied; else (another run added to it meanwhile, or made one
// where there was none) what is there now and this writer's own entries are copied together.
bool CZipWriter::PutAddedArchive() {
  if (!had_old_) {
    if (RenameNoReplace(temp_path_, path_)) return true;
    if (errno != EEXIST) return false;
    const bool done = AddTemporaryByCopy(0);
    ::unlink(temp_path_.c_str());
    return done;
  }
  {
    ArchiveLock lock;
    const int error = lock.Lock(path_, ArchiveLock::Mode::kExclusive);
    struct stat now {};
    if (error == 0 && copied_ && ::fstat(lock.Fd(), &now) == 0 &&
        SameState(now, copied_state_)) {
      return ::rename(temp_path_.c_str(), path_.c_str()) == 0;
    }
  }
  const bool done = AddTemporaryByCopy(copied_entries_);
  ::unlink(temp_path_.c_str());  // copied, or put in place (then nothing is there)
  return done;
}

// The archive now on disk and the temporary's entries (but its first skip) are copied into a
// new archive that takes its place. The archive is read and replaced under its exclusive
// lock, so that no add of another run falls between the two.
bool CZipWriter::AddTemporaryByCopy(std::size_t skip) {
  constexpr int kAttempts = 4;  // archives another run put in place meanwhile
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    CZipWriter whole;
    if (!whole.Open(path_, kCreate, true)) {
      status_ = whole.LastStatus();
      return false;
    }
    ArchiveLock lock;
    const int error = lock.Lock(path_, ArchiveLock::Mode::kExclusive);
    if (error == ENOENT) {
      // The archive went away while the run worked: the temporary, whatever of it the run
      // copied included, takes its place unless another run made one there meanwhile.
      whole.Discard();
      if (RenameNoReplace(temp_path_, path_)) return true;
      if (errno == EEXIST) continue;
      return false;
    }
    if (error == ELOOP || error == EINVAL) {
      // A link or something else that is no file in its place is not the archive.
      whole.Discard();
      return ::rename(temp_path_.c_str(), path_.c_str()) == 0;
    }
    if (error == EWOULDBLOCK || error == EAGAIN) {
      // Held by another process all the while: this run's entries stay out, and kept.
      note_ = "the archive was held by another process; this run's entries were not added";
      status_ = ZipStatus::kCannotWrite;
      whole.Discard();
      return false;
    }
    ZipStatus copied = error != 0 ? ZipStatus::kCannotOpen : whole.AddEntriesOf(lock.FdPath());
    if (copied == ZipStatus::kOk) copied = whole.AddEntriesOf(temp_path_, skip);
    if (copied != ZipStatus::kOk) {
      // A file that cannot be written reads as such, not as a damaged archive.
      status_ = copied == ZipStatus::kCannotOpen ? ZipStatus::kDamaged : copied;
      whole.Discard();
      return false;
    }
    if (!whole.Close()) {
      status_ = whole.LastStatus();
      return false;
    }
    return true;
  }
  status_ = ZipStatus::kCannotWrite;
  return false;
}

ZipStatus CZipWriter::CopyAllEntries(const std::string& from, bool skip_replaced,
                                     bool mark_replaced, std::size_t skip,
                                     std::size_t* copied) {
  if (copied != nullptr) *copied = 0;
  UnzipHandle source;
  if (!source.Open(from)) {
    return IsEmptyZipFile(from) ? ZipStatus::kOk : ZipStatus::kCannotOpen;
  }
  std::vector<ZipEntry> entries;
  if (ReadZipDirectory(source, entries) != ZipStatus::kOk) return ZipStatus::kCannotOpen;
  for (const ZipEntry& entry : entries) {
    if (skip > 0) {
      --skip;
      continue;
    }
    const std::string key =
        entry.place.problem == NameProblem::kNone ? NameKey(entry.place) : std::string();
    // Every entry the writer did not replace is kept, several of one name included: tools
    // differ in which of them they read, and dropping any could drop the one a user relies on.
    if (skip_replaced && !key.empty() && written_names_.contains(key)) continue;
    if (entry.stored_name.find('\0') != std::string::npos) {
      // minizip takes names as C strings: such an entry cannot be written again.
      note_ = "an entry with a NUL in its name was not copied";
      continue;
    }
    const ZipStatus status = CopyRawEntry(source, entry, zip_);
    if (status != ZipStatus::kOk) return status;
    if (copied != nullptr) ++*copied;
    if (mark_replaced && !key.empty()) written_names_.insert(key);
  }
  return ZipStatus::kOk;
}

ZipStatus CZipWriter::NameStatus(const EncodedName& name) const {
  if (name.problem != NameProblem::kNone) return StatusOfNameProblem(name.problem);
  if (paired_names_ && !text::IsValidUtf8(name.text)) return ZipStatus::kNameNotUtf8;
  return ZipStatus::kOk;
}

int CZipWriter::Add(std::string_view source_path, const CGather& record) {
  const EncodedName name = EncodeEntryName(record.relative_path, false);
  status_ = NameStatus(name);
  if (status_ != ZipStatus::kOk) return 0;
  fs::UniqueFd in(::open(std::string(source_path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!in || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    status_ = ZipStatus::kCannotReadSource;
    return 0;
  }
  if (!OpenNow()) return 0;

  zip_fileinfo file_info{};
  file_info.dosDate = DosDateTime(record.time);
  const std::string extra = TimeExtraField(record.time) + name.extra;
  const int zip64 = static_cast<std::uint64_t>(st.st_size) >= kZip64From;
  if (::zipOpenNewFileInZip4_64(zip_.Get(), name.bytes.c_str(), &file_info,
                                extra.empty() ? nullptr : extra.data(),
                                static_cast<uInt>(extra.size()),
                                extra.empty() ? nullptr : extra.data(),
                                static_cast<uInt>(extra.size()), nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy, name.flags,
                                zip64) != ZIP_OK) {
    status_ = ZipStatus::kCannotWrite;
    write_failed_ = true;
    return 0;
  }
  if (!deflater_) deflater_ = std::make_unique<ZipDeflater>();
  const ZipDeflater::Result compressed =
      deflater_->Compress(in.Get(), [this](std::string_view chunk) {
        return ::zipWriteInFileInZip(zip_.Get(), chunk.data(),
                                     static_cast<unsigned>(chunk.size())) == ZIP_OK;
      });
  status_ = compressed.status;
  // After a read error the entry keeps what was read: it is closed, so that the archive stays
  // whole, and the add counts as failed.
  const int closed = ::zipCloseFileInZipRaw64(zip_.Get(), compressed.size, compressed.crc);
  if (status_ == ZipStatus::kOk && closed != ZIP_OK) status_ = ZipStatus::kCannotWrite;
  if (status_ == ZipStatus::kCannotWrite) write_failed_ = true;
  if (status_ != ZipStatus::kOk) return 0;
  written_names_.insert(name.text);
  ++added_;
  return 1;
}

int CZipWriter::AddFolder(const CGather& record) {
  const EncodedName name = EncodeEntryName(record.relative_path, true);
  status_ = NameStatus(name);
  if (status_ != ZipStatus::kOk) return 0;
  if (!OpenNow()) return 0;
  zip_fileinfo file_info{};
  file_info.dosDate = DosDateTime(record.time);
  file_info.external_fa = kDosDirectoryAttribute;
  const std::string extra = TimeExtraField(record.time) + name.extra;
  if (::zipOpenNewFileInZip4_64(zip_.Get(), name.bytes.c_str(), &file_info,
                                extra.empty() ? nullptr : extra.data(),
                                static_cast<uInt>(extra.size()),
                                extra.empty() ? nullptr : extra.data(),
                                static_cast<uInt>(extra.size()), nullptr, 0, 0, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy,
                                name.flags, 0) != ZIP_OK ||
      ::zipCloseFileInZip(zip_.Get()) != ZIP_OK) {
    status_ = ZipStatus::kCannotWrite;
    write_failed_ = true;
    return 0;
  }
  written_names_.insert(name.text);
  ++added_;
  return 1;
}

void CZipWriter::Replaces(std::string_view relative_path) {
  const EntryPath place = ParseEntryName(WithoutLeadingSeparator(relative_path));
  if (place.problem == NameProblem::kNone) written_names_.insert(NameKey(place));
}

ZipStatus CZipWriter::AddEntriesOf(const std::string& path, std::size_t skip) {
  if (!OpenNow()) return status_;
  const std::size_t before = written_names_.size();
  const ZipStatus status = CopyAllEntries(path, false, true, skip);
  added_ += static_cast<int>(written_names_.size() - before);
  if (status == ZipStatus::kCannotWrite) write_failed_ = true;
  return status;
}

void CZipWriter::Discard() {
  if (!zip_) return;
  zip_.Close();
  ::unlink(temp_path_.c_str());
}

bool CZipWriter::Close() {
  if (!zip_) return true;
  status_ = ZipStatus::kOk;
  if (write_failed_) {
    // A write that failed (a full disk) may have left an entry listed whose bytes are not all
    // there: such an archive never takes the old one's place.
    status_ = ZipStatus::kCannotWrite;
    Discard();
    return false;
  }
  // Held until the archive is in place, so that no other run's rewrite falls in between.
  ArchiveLock live;
  std::string keep_from = keep_path_;
  bool later_archive = false;
  if (watch_live_ && !keep_path_.empty()) {
    struct stat now {};
    if (live.Lock(path_, ArchiveLock::Mode::kExclusive) == 0 && ::fstat(live.Fd(), &now) == 0 &&
        !SameState(now, live_state_)) {
      keep_from = live.FdPath();  // another run's rewrite, holding that run's entries
      later_archive = true;
    }
  }
  if (!keep_from.empty()) {
    const ZipStatus kept = CopyAllEntries(keep_from, true, false);
    if (kept == ZipStatus::kCannotOpen && !keep_required_ && !later_archive) {
      note_ = "the entries of " + keep_path_ + " could not be read and were not kept";
    } else if (kept != ZipStatus::kOk) {
      status_ = kept;
      Discard();
      return false;
    }
  }
  if (!zip_.Close() || !CompleteZip64End(temp_path_)) {
    status_ = ZipStatus::kCannotWrite;
    ::unlink(temp_path_.c_str());
    return false;
  }
  // The archive reaches the disk before it takes the old one's place.
  fs::UniqueFd written(::open(temp_path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!written || ::fsync(written.Get()) != 0 ||
      (had_old_ && !KeepOwnerAndMode(written.Get(), old_state_)) ||
      !(mode_ == kAdd ? PutAddedArchive()
                      : ::rename(temp_path_.c_str(), path_.c_str()) == 0)) {
    if (status_ == ZipStatus::kOk) status_ = ZipStatus::kCannotWrite;
    ::unlink(temp_path_.c_str());
    return false;
  }
  fs::UniqueFd folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.Get());
  return true;
}

bool CZipWriter::Finish() {
  if (merge_target_.empty()) return true;
  if (zip_ && !Close()) return false;
  if (!IsRegularFile(path_)) return true;  // nothing was written in its place
  CZipWriter merged;
  merged.Open(merge_target_, kCreate, false);
  merged.KeepEntriesOf(merge_target_, IsRegularFile(merge_target_));
  const ZipStatus copied = merged.AddEntriesOf(path_);
  if (copied != ZipStatus::kOk) {
    merged.Discard();
    status_ = copied;
    return false;
  }
  if (!merged.Close()) {
    status_ = merged.LastStatus();
    return false;
  }
  // Only now that the merged archive is complete and in place.
  ::unlink(path_.c_str());
  return true;
}

}  // namespace kovalt
