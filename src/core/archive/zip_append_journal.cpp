#include "core/archive/zip_append_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/archive/archive_lock.h"
#include "core/archive/zip_bytes.h"
#include "core/archive/zip_handles.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

constexpr std::string_view kMagic = "KVZJ0001";
// magic, device, inode, old size, cut, tail size (8 bytes each), tail CRC, header CRC.
constexpr std::size_t kHeaderSize = 8 + 5 * 8 + 4 + 4;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::uint32_t Crc(std::string_view bytes) {
  uLong crc = ::crc32(0, nullptr, 0);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t part = std::min<std::size_t>(bytes.size() - done, 1u << 30);
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done),
                  static_cast<uInt>(part));
    done += part;
  }
  return static_cast<std::uint32_t>(crc);
}

bool WriteAll(int fd, std::string_view bytes, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool SyncFolderOf(const std::string& path) {
  fs::UniqueFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder && ::fsync(folder.Get()) == 0;
}

bool RemoveJournal(const std::string& journal) {
  if (::unlink(journal.c_str()) != 0 && errno != ENOENT) return false;
  return SyncFolderOf(journal);
}

struct Journal {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t old_size = 0;
  std::uint64_t cut = 0;
  std::string tail;
};

// Reads a whole journal. False when it is not one (cut short by a kill while it was written).
bool ParseJournal(int fd, Journal& journal) {
  std::string header;
  if (!ReadAt(fd, 0, kHeaderSize, header) || header.compare(0, kMagic.size(), kMagic) != 0 ||
      ZipLe(header, kHeaderSize - 4, 4) !=
          Crc(std::string_view(header).substr(0, kHeaderSize - 4))) {
    return false;
  }
  journal.device = ZipLe(header, 8, 8);
  journal.inode = ZipLe(header, 16, 8);
  journal.old_size = ZipLe(header, 24, 8);
  journal.cut = ZipLe(header, 32, 8);
  const std::uint64_t tail_size = ZipLe(header, 40, 8);
  struct stat st {};
  if (::fstat(fd, &st) != 0 ||
      static_cast<std::uint64_t>(st.st_size) != kHeaderSize + tail_size ||
      journal.cut + tail_size != journal.old_size) {
    return false;
  }
  return ReadAt(fd, kHeaderSize, static_cast<std::size_t>(tail_size), journal.tail) &&
         Crc(journal.tail) == ZipLe(header, 48, 4);
}

}  // namespace

std::string AppendJournalPath(const std::string& archive_path) {
  const std::size_t slash = archive_path.rfind('/');
  const std::string name =
      slash == std::string::npos ? archive_path : archive_path.substr(slash + 1);
  return FolderOf(archive_path) + "/" + std::string(kAppendJournalPrefix) + name;
}

bool IsAppendJournalName(std::string_view name) {
  // Only ZIP archives are added to in place, and their names end in ".zip".
  constexpr std::string_view kZip = ".zip";
  if (name.size() <= kAppendJournalPrefix.size() + kZip.size() ||
      !name.starts_with(kAppendJournalPrefix)) {
    return false;
  }
  const std::string_view tail = name.substr(name.size() - kZip.size());
  for (std::size_t i = 0; i < kZip.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(tail[i])) != kZip[i]) return false;
  }
  return true;
}

bool WriteAppendJournal(const std::string& archive_path, int archive_fd, std::uint64_t cut) {
  struct stat st {};
  if (::fstat(archive_fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) < cut) {
    return false;
  }
  const std::uint64_t old_size = static_cast<std::uint64_t>(st.st_size);
  std::string tail;
  if (!ReadAt(archive_fd, cut, static_cast<std::size_t>(old_size - cut), tail)) return false;

  std::string header(kMagic);
  PutZipLe(header, static_cast<std::uint64_t>(st.st_dev), 8);
  PutZipLe(header, static_cast<std::uint64_t>(st.st_ino), 8);
  PutZipLe(header, old_size, 8);
  PutZipLe(header, cut, 8);
  PutZipLe(header, tail.size(), 8);
  PutZipLe(header, Crc(tail), 4);
  PutZipLe(header, Crc(header), 4);

  const std::string journal = AppendJournalPath(archive_path);
  // A file already at the journal's name is not this add's (the last journal was applied
  // before the add began): it is never written over, a link to a user's file least of all.
  fs::UniqueFd out(
      ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out) return false;
  if (!WriteAll(out.Get(), header, 0) || !WriteAll(out.Get(), tail, header.size()) ||
      ::fsync(out.Get()) != 0 || !SyncFolderOf(journal)) {
    out.Reset();
    ::unlink(journal.c_str());
    return false;
  }
  return true;
}

namespace {

// Opens the journal at path without following a link or waiting on a FIFO.
fs::UniqueFd OpenJournal(const std::string& path) {
  return fs::UniqueFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

}  // namespace

JournalRecovery RecoverInterruptedAppend(const std::string& archive_path) {
  const std::string journal_path = AppendJournalPath(archive_path);
  if (!OpenJournal(journal_path)) {
    return errno == ENOENT ? JournalRecovery::kNone : JournalRecovery::kFailed;
  }
  // An add in progress holds the archive's lock until its journal is gone: this waits for it
  // and then finds nothing to do, where it would otherwise undo the add under its feet.
  ArchiveLock lock;
  const int error = lock.Lock(archive_path, ArchiveLock::Mode::kExclusive);
  if (error != 0 && error != ENOENT) return JournalRecovery::kFailed;
  return RecoverInterruptedAppend(archive_path, lock.Fd());
}

JournalRecovery RecoverInterruptedAppend(const std::string& archive_path, int locked_archive) {
  const std::string journal_path = AppendJournalPath(archive_path);
  fs::UniqueFd in = OpenJournal(journal_path);
  if (!in) return errno == ENOENT ? JournalRecovery::kNone : JournalRecovery::kFailed;
  struct stat journal_st {};
  if (::fstat(in.Get(), &journal_st) != 0 || !S_ISREG(journal_st.st_mode)) {
    return JournalRecovery::kFailed;
  }
  Journal journal;
  if (!ParseJournal(in.Get(), journal)) {
    // Cut short while it was written: the archive was not touched yet.
    return RemoveJournal(journal_path) ? JournalRecovery::kDropped : JournalRecovery::kFailed;
  }
  struct stat st {};
  if (locked_archive < 0 || ::fstat(locked_archive, &st) != 0 ||
      static_cast<std::uint64_t>(st.st_dev) != journal.device ||
      static_cast<std::uint64_t>(st.st_ino) != journal.inode) {
    // The archive it guarded is gone or was replaced: the journal is of no file here.
    return RemoveJournal(journal_path) ? JournalRecovery::kDropped : JournalRecovery::kFailed;
  }
  if (static_cast<std::uint64_t>(st.st_size) < journal.cut) return JournalRecovery::kFailed;
  // Written through the locked file itself, never through whatever its name now names.
  const std::string locked = "/proc/self/fd/" + std::to_string(locked_archive);
  fs::UniqueFd archive(::open(locked.c_str(), O_RDWR | O_CLOEXEC));
  if (!archive || !WriteAll(archive.Get(), journal.tail, journal.cut) ||
      ::ftruncate(archive.Get(), static_cast<off_t>(journal.old_size)) != 0 ||
      ::fsync(archive.Get()) != 0) {
    return JournalRecovery::kFailed;
  }
  return RemoveJournal(journal_path) ? JournalRecovery::kRestored : JournalRecovery::kFailed;
}

bool RemoveAppendJournal(const std::string& archive_path) {
  return RemoveJournal(AppendJournalPath(archive_path));
}

}  // namespace kovalt
