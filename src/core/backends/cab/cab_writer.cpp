/*
 * Builds a cabinet set from files given one at a time, MSZIP-compressing their bytes in 32768-byte
 * blocks into an unnamed spool file. As each block is placed, it plans which cabinet every data
 * record, folder entry and file entry will land in under the size limit. Callers add each file
 * with Begin, Write and End, or with AddFd or AddPath, and then call Finish. To respect the limit,
 * block placement may cut a compressed block across cabinets, move a whole folder on, or restart
 * the folder; cabinet_used_ counts the bytes each cabinet will take. Finish writes each cabinet's
 * header, folder entries and file entries, then copies its records back from the spool into
 * descriptors from the caller's open callback.
 */
#include "core/backends/cab/cab_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/backends/cab/cab_checksum.h"
#include "core/backends/cab/cab_name.h"
#include "core/base/dos_time.h"
#include "core/base/little_endian.h"
#include "platform/fs/write_all.h"

namespace kovalt {
namespace {

constexpr std::size_t kBlockBytes = 32768;  // uncompressed bytes of a full MSZIP block
constexpr std::uint64_t kHeaderBytes = 36;
constexpr std::uint64_t kFolderEntryBytes = 8;
constexpr std::uint64_t kDataHeaderBytes = 8;
constexpr std::uint64_t kMaxFolderBytes = 0x7FFF8000;  // 65535 full blocks
// The header's file count is a 16-bit field; PlaceBlock keeps each cabinet's listed files at or
// under it.
constexpr std::uint32_t kMaxEntriesPerCabinet = 0xFFFF;
constexpr std::uint16_t kCompressMszip = 1;
constexpr std::uint16_t kFlagPrevious = 0x0001;
constexpr std::uint16_t kFlagNext = 0x0002;
// Folder codes a file entry uses in place of a folder index when its bytes begin in an earlier
// cabinet, run on into a later one, or both.
constexpr std::uint16_t kContinuedFromPrevious = 0xFFFD;
constexpr std::uint16_t kContinuedToNext = 0xFFFE;
constexpr std::uint16_t kContinuedBoth = 0xFFFF;

// The name up to its last dot, written as the disk name beside each cabinet name in a header:
// "set2.cab" gives "set2", while "README" and ".cab" stay whole.
std::string_view StemOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// Header bytes of one file entry: 16 fixed bytes (size, offset, folder code, date, time,
// attributes) plus the stored name and its NUL.
std::uint64_t EntryCost(const std::string& stored_name) { return 16 + stored_name.size() + 1; }

// Little-endian, as every multi-byte field of a cabinet is written.
void Put16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(value >> 16));
}

void PutName(std::string& out, std::string_view name) {
  out.append(name);
  out.push_back('\0');
}

// Opens the spool that holds compressed blocks until Finish copies them out. It uses an unnamed
// O_TMPFILE where the file system allows, else a named temporary unlinked at once, so either way
// the file goes when its descriptor closes; -1 when both fail.
int MakeSpool(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = folder + "/.kvcab-spool-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

// Trailing digits of the first name's stem are replaced by the number: "disk1.cab" with 3 gives
// "disk3.cab", "data.cab" with 2 gives "data2.cab".
std::string CabContinuationName(std::string_view first_name, int number) {
  std::string_view stem = StemOf(first_name);
  std::string_view base = stem;
  while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.remove_suffix(1);
  std::string name = std::string(base) + std::to_string(number) + ".cab";
  // "x2.cab" would continue with itself: the whole stem keeps the names apart.
  if (name == first_name) name = std::string(stem) + "-" + std::to_string(number) + ".cab";
  return name;
}

CabWriter::CabWriter(CabWriterOptions options, std::string first_name, std::string spool_folder)
    : options_(options), first_name_(std::move(first_name)),
      spool_folder_(std::move(spool_folder)) {
  // The first cabinet is opened at once, so cabinets_, cabinet_used_ and cabinet_files_ are never
  // empty and their back() is always valid.
  StartCabinet();
}

CabWriter::~CabWriter() {
  // Compress sets the deflate stream up on first use, so it is ended only if that happened.
  if (stream_ready_) deflateEnd(&stream_);
}

// Marks the writer failed, so every later Begin, Write, End and Finish refuses; errors returned
// without it leave the writer usable.
CabStatus CabWriter::Fail(CabStatus status) {
  failed_ = true;
  return status;
}

// Indexes count from 0 and set numbers from 1: index 1, the second cabinet, is named with number
// 2.
std::string CabWriter::CabinetName(int cabinet) const {
  return cabinet == 0 ? first_name_ : CabContinuationName(first_name_, cabinet + 1);
}

// Header bytes a cabinet needs before any entry: 36 fixed bytes, the previous cabinet's name and
// stem if there is one, and always the next one's. For a first cabinet "set.cab" the next is
// "set2.cab" and "set2", so 36 + 9 + 5 = 50.
std::uint64_t CabWriter::CabinetBase(int cabinet) const {
  std::uint64_t bytes = kHeaderBytes;
  if (cabinet > 0) {
    const std::string previous = CabinetName(cabinet - 1);
    bytes += previous.size() + 1 + StemOf(previous).size() + 1;
  }
  // Room for the next cabinet's names is kept in every cabinet: whether one follows is
  // known only at the end.
  const std::string next = CabinetName(cabinet + 1);
  return bytes + next.size() + 1 + StemOf(next).size() + 1;
}

// Opens the next cabinet with its header cost already counted; the three per-cabinet vectors grow
// together and share indexes.
void CabWriter::StartCabinet() {
  cabinets_.emplace_back();
  cabinet_used_.push_back(CabinetBase(static_cast<int>(cabinets_.size()) - 1));
  cabinet_files_.push_back(0);
}

// Each folder is its own compression stream, so it starts with no dictionary.
void CabWriter::OpenFolder() {
  folders_.emplace_back();
  folder_open_ = true;
  folder_first_file_ = files_.size();
  dictionary_.clear();
  spanning_file_ = -1;
}

// Splits the current folder at uncompressed offset cut. Files of that folder starting at or past
// cut move to a new folder with offsets made relative to it: a file at 40000 with cut 40000 starts
// at 0. folder_first_file_ then points at the first moved file, or past every file if none moved.
void CabWriter::RestartFolder(std::uint64_t cut) {
  const std::size_t old_folder = folders_.size() - 1;
  folders_.emplace_back();
  dictionary_.clear();
  spanning_file_ = -1;
  std::size_t first = files_.size();
  for (std::size_t i = folder_first_file_; i < files_.size(); ++i) {
    File& file = files_[i];
    if (file.folder != old_folder || file.offset < cut) continue;
    file.folder = old_folder + 1;
    file.offset -= cut;
    first = std::min(first, i);
  }
  folder_first_file_ = first;
}

// Flushes the last partial block, then lists every file not yet placed; only empty files at or
// after the folder's last byte are left unplaced, since PlaceRecord places all others.
CabStatus CabWriter::CloseFolder() {
  if (const CabStatus status = EmitPending(); status != CabStatus::kOk) return status;
  // Empty files at the folder's end have no block to go with: when their entries do not fit
  // in this cabinet, they start a folder of their own in the next.
  std::uint64_t trailing = 0;
  for (std::size_t i = folder_first_file_; i < files_.size(); ++i) {
    const File& file = files_[i];
    if (file.folder == folders_.size() - 1 && file.first_cabinet < 0) {
      trailing += EntryCost(file.name);
    }
  }
  const std::uint64_t folder_entry = FolderInCabinet() ? 0 : kFolderEntryBytes;
  // These entries move on only when they would overflow a cabinet that already holds something; an
  // empty cabinet would be no roomier.
  if (options_.size_limit != 0 && trailing > 0 && !cabinets_.back().empty() &&
      cabinet_used_.back() + trailing + folder_entry > options_.size_limit) {
    // Those empty files sit at the folder's end offset, so restarting there moves just them into a
    // folder of their own; a folder with no data needs no split.
    if (folders_.back().uncompressed > 0) RestartFolder(folders_.back().uncompressed);
    StartCabinet();
  }
  const std::size_t folder = folders_.size() - 1;
  const auto cabinet = static_cast<int>(cabinets_.size()) - 1;
  if (!FolderInCabinet()) {
    // A folder of empty files only: it still needs its entry.
    cabinets_.back().push_back(Portion{folder, {}});
    cabinet_used_.back() += kFolderEntryBytes;
  }
  for (std::size_t i = folder_first_file_; i < files_.size(); ++i) {
    File& file = files_[i];
    if (file.folder != folder || file.first_cabinet >= 0) continue;
    file.first_cabinet = file.last_cabinet = cabinet;
    cabinet_used_.back() += EntryCost(file.name);
    ++cabinet_files_.back();
  }
  folder_open_ = false;
  folder_first_file_ = files_.size();
  dictionary_.clear();
  spanning_file_ = -1;
  return CabStatus::kOk;
}

// Produces one data payload: "CK" then a raw deflate stream (window bits -15, no zlib header)
// ended with Z_FINISH. The stream is reset for each block and primed with up to the folder's last
// 32768 bytes.
CabStatus CabWriter::Compress(std::string_view data, std::string& out) {
  if (!stream_ready_) {
    if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
      return CabStatus::kWriteFailed;
    }
    stream_ready_ = true;
  } else if (deflateReset(&stream_) != Z_OK) {
    return CabStatus::kWriteFailed;
  }
  // MSZIP carries the window from block to block of a folder; each block still ends the
  // deflate stream, so a reader resets everything but the window.
  if (!dictionary_.empty() &&
      deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(dictionary_.data()),
                           static_cast<uInt>(dictionary_.size())) != Z_OK) {
    return CabStatus::kWriteFailed;
  }
  out.assign("CK");
  // deflateBound is the most one Z_FINISH call can produce, so the single deflate call cannot run
  // out of room.
  out.resize(2 + deflateBound(&stream_, data.size()));
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream_.avail_in = static_cast<uInt>(data.size());
  stream_.next_out = reinterpret_cast<Bytef*>(out.data() + 2);
  stream_.avail_out = static_cast<uInt>(out.size() - 2);
  if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return CabStatus::kWriteFailed;
  out.resize(out.size() - stream_.avail_out);
  // A record's compressed length is a 16-bit field, so a payload over 65535 bytes is refused.
  return out.size() <= 0xFFFF ? CabStatus::kOk : CabStatus::kWriteFailed;
}

// Cost and count of the file entries a record ending at end would add here: files of the current
// folder starting before end and not yet listed in this cabinet.
std::uint64_t CabWriter::NewEntriesCost(std::uint64_t end, std::uint32_t& count) const {
  const std::size_t folder = folders_.size() - 1;
  const auto cabinet = static_cast<int>(cabinets_.size()) - 1;
  std::uint64_t bytes = 0;
  count = 0;
  for (std::size_t i = folder_first_file_; i < files_.size(); ++i) {
    const File& file = files_[i];
    if (file.folder != folder || file.offset >= end) continue;
    if (file.first_cabinet < 0 || file.last_cabinet != cabinet) {
      bytes += EntryCost(file.name);
      ++count;
    }
  }
  return bytes;
}

// When false, the next record or entry of this folder must also pay for a folder entry.
bool CabWriter::FolderInCabinet() const {
  return !cabinets_.back().empty() && cabinets_.back().back().folder == folders_.size() - 1;
}

// The last file of the current folder that starts before start and still has bytes after it, i.e.
// one running into the block; -1 when the block begins on a file boundary.
int CabWriter::FileAcross(std::uint64_t start) const {
  const std::size_t folder = folders_.size() - 1;
  int across = -1;
  for (std::size_t i = folder_first_file_; i < files_.size(); ++i) {
    const File& file = files_[i];
    if (file.folder == folder && file.offset < start && file.offset + file.size > start) {
      across = static_cast<int>(i);
    }
  }
  return across;
}

// Records one slice of spooled data in the current cabinet, adding the folder entry if missing. It
// lists here each file overlapping [start, end), or empty and starting before end. uncompressed is
// 0 for a slice cut off before its block ends.
void CabWriter::PlaceRecord(std::uint64_t spool_at, std::string_view part,
                            std::uint16_t uncompressed, std::uint64_t start, std::uint64_t end) {
  const std::size_t folder = folders_.size() - 1;
  const auto cabinet = static_cast<int>(cabinets_.size()) - 1;
  Record record;
  record.spool_offset = spool_at;
  record.compressed = static_cast<std::uint16_t>(part.size());
  record.uncompressed = uncompressed;
  std::string sizes;
  Put16(sizes, record.compressed);
  Put16(sizes, record.uncompressed);
  // The checksum covers the payload, then the two size fields seeded with the payload's sum.
  record.checksum = CabChecksum(sizes, CabChecksum(part, 0));
  if (!FolderInCabinet()) {
    cabinets_.back().push_back(Portion{folder, {}});
    cabinet_used_.back() += kFolderEntryBytes;
  }
  cabinets_.back().back().records.push_back(record);
  cabinet_used_.back() += kDataHeaderBytes + part.size();
  for (std::size_t i = folder_first_file_; i < files_.size(); ++i) {
    File& file = files_[i];
    if (file.folder != folder || file.offset >= end) continue;
    if (file.offset + file.size <= start && file.size > 0) continue;
    // A file already listed here costs nothing more; one carried over from an earlier cabinet
    // needs another entry.
    if (file.first_cabinet < 0 || file.last_cabinet != cabinet) {
      cabinet_used_.back() += EntryCost(file.name);
      ++cabinet_files_.back();
    }
    if (file.first_cabinet < 0) file.first_cabinet = cabinet;
    file.last_cabinet = cabinet;
  }
}

// Skips leading files that are finished, placed and wholly within the folder's first end bytes, so
// later scans start at the first file that can still change.
void CabWriter::SettleFiles(std::uint64_t end) {
  const std::size_t folder = folders_.size() - 1;
  while (folder_first_file_ < files_.size()) {
    const File& file = files_[folder_first_file_];
    if (file.folder != folder || !file.done || file.first_cabinet < 0 ||
        file.offset + file.size > end || (file.size == 0 && file.offset >= end)) {
      break;
    }
    ++folder_first_file_;
  }
}

CabStatus CabWriter::EmitPending() {
  if (pending_.empty()) return CabStatus::kOk;
  // pending_ is emptied before placing because PlaceBlock may refill it with the tail of a split
  // block.
  std::string data = std::move(pending_);
  pending_.clear();
  return PlaceBlock(std::move(data));
}

// start and end are the block's uncompressed range in the current folder, taken before any
// restart.
CabStatus CabWriter::PlaceBlock(std::string data) {
  const std::uint64_t start = folders_.back().uncompressed;
  const std::uint64_t end = start + data.size();
  std::string compressed;
  if (const CabStatus status = Compress(data, compressed); status != CabStatus::kOk) {
    return status;
  }
  if (!spool_) {
    spool_.Reset(MakeSpool(spool_folder_));
    if (!spool_) return CabStatus::kWriteFailed;
  }
  // The block is written once at the spool's end; records refer to slices of it by offset.
  std::uint64_t spool_at = spool_size_;
  if (::lseek(spool_.Get(), static_cast<off_t>(spool_size_), SEEK_SET) < 0 ||
      fs::WriteAll(spool_.Get(), compressed) != 0) {
    return CabStatus::kWriteFailed;
  }
  spool_size_ += compressed.size();

  const std::uint64_t limit = options_.size_limit;
  std::string_view rest = compressed;
  bool cut = false;
  for (;;) {
    std::uint32_t new_entries = 0;
    const std::uint64_t entries = NewEntriesCost(end, new_entries);
    const bool fresh = cabinets_.back().empty();
    const bool in_cabinet = FolderInCabinet();
    const std::uint64_t fixed =
        kDataHeaderBytes + (in_cabinet ? 0 : kFolderEntryBytes) + entries;
    const std::uint64_t used = cabinet_used_.back();
    // When the entry cap is hit, nothing of this block goes here: room below becomes -1.
    const bool entries_fit = cabinet_files_.back() + new_entries <= kMaxEntriesPerCabinet;
    // Every cabinet keeps room for the header of an empty cut record, so that a folder can
    // always be carried into the next cabinet.
    if (limit == 0 || (entries_fit && used + fixed + rest.size() + kDataHeaderBytes <= limit)) {
      // The whole rest fits. For a cut block this final record is the one that states the block's
      // uncompressed size.
      PlaceRecord(spool_at, rest, static_cast<std::uint16_t>(data.size()), start, end);
      break;
    }
    // A folder with nothing here yet moves to the next cabinet whole; after a cut it must carry on
    // instead.
    if (!in_cabinet && !fresh && !cut) {
      StartCabinet();  // the folder starts in the next cabinet
      continue;
    }
    // Bytes left for a cut slice once its header, any folder entry and new file entries are paid:
    // limit 1000, used 900, fixed 8 gives 92.
    const std::int64_t room = entries_fit ? static_cast<std::int64_t>(limit) -
                                                static_cast<std::int64_t>(used + fixed)
                                          : -1;
    if (room > 0 || (room == 0 && !fresh)) {
      // One byte is always held back for the final record: with room 92 and 200 bytes left, 92 go
      // here and 108 to the next cabinet. With room 0 the slice is an empty record using the
      // reserved header.
      const std::size_t take =
          std::min(static_cast<std::size_t>(room), rest.size() > 1 ? rest.size() - 1 : 0);
      PlaceRecord(spool_at, rest.substr(0, take), 0, start, end);
      spool_at += take;
      rest.remove_prefix(take);
      cut = true;
      StartCabinet();
      continue;
    }
    if (fresh) return CabStatus::kTooLarge;  // the limit cannot hold this block's entries
    // No room here for the entries of the files that begin in this block.
    const int across = FileAcross(start);
    // The block starts on a file boundary, so its files begin a new folder in a new cabinet and
    // the block is compressed again from offset 0 with no dictionary.
    if (across < 0) {
      RestartFolder(start);
      StartCabinet();
      return PlaceBlock(std::move(data));
    }
    const File& file = files_[static_cast<std::size_t>(across)];
    const std::uint64_t file_end = file.offset + file.size;
    // Only a finished file ending inside this block can be split off; otherwise no split shrinks
    // the entries needed.
    if (!file.done || file_end >= end) return CabStatus::kTooLarge;
    // The file that runs into this block goes on alone; the files after it start a folder.
    std::string tail = data.substr(file_end - start);
    data.resize(file_end - start);
    if (const CabStatus status = PlaceBlock(std::move(data)); status != CabStatus::kOk) {
      return status;
    }
    RestartFolder(file_end);
    pending_ = std::move(tail);
    return CabStatus::kOk;
  }

  // Only a fully placed block gets here; its data joins the dictionary, trimmed to the last 32768
  // bytes.
  Folder& folder = folders_.back();
  folder.uncompressed = end;
  folder.compressed += compressed.size();
  SettleFiles(end);
  dictionary_.append(data);
  if (dictionary_.size() > kBlockBytes) dictionary_.erase(0, dictionary_.size() - kBlockBytes);
  // After a cut, End closes the folder when the file still being written ends.
  if (cut) {
    // Readers of sets take the folder's files in the next cabinet to be only those carried
    // over: the folder ends with the file that runs on.
    spanning_file_ = file_open_ ? static_cast<int>(files_.size()) - 1 : -1;
  }
  return CabStatus::kOk;
}

// Opens a file at the folder's current end, counting bytes still in pending_. The UTF-8 attribute
// bit comes only from how the name was encoded, whatever the caller passed.
CabStatus CabWriter::Begin(std::string_view relative_path, std::uint32_t dos_date_time,
                           std::uint16_t attributes) {
  if (failed_ || file_open_) return Fail(CabStatus::kWriteFailed);
  const auto stored = EncodeCabName(relative_path, options_.name_form);
  if (!stored) return CabStatus::kBadName;  // the writer stays usable
  if (!folder_open_) OpenFolder();
  File file;
  file.name = stored->bytes;
  file.attributes = static_cast<std::uint16_t>(
      (attributes & ~kCabNameIsUtf8) | (stored->utf8 ? kCabNameIsUtf8 : 0));
  file.dos_date_time = dos_date_time;
  file.folder = folders_.size() - 1;
  file.offset = folders_.back().uncompressed + pending_.size();
  files_.push_back(std::move(file));
  file_open_ = true;
  return CabStatus::kOk;
}

// Fills pending_ and emits each full block; a file's bytes may share a block with neighbouring
// files.
CabStatus CabWriter::Write(std::string_view data) {
  if (failed_ || !file_open_) return Fail(CabStatus::kWriteFailed);
  while (!data.empty()) {
    File& file = files_.back();
    // A file whose end would pass the folder's offset limit fails the writer.
    if (file.offset + file.size + data.size() > kMaxFolderBytes) {
      return Fail(CabStatus::kTooLarge);
    }
    const std::size_t take = std::min(data.size(), kBlockBytes - pending_.size());
    pending_.append(data.substr(0, take));
    file.size += take;
    data.remove_prefix(take);
    if (pending_.size() == kBlockBytes) {
      if (const CabStatus status = EmitPending(); status != CabStatus::kOk) return Fail(status);
    }
  }
  return CabStatus::kOk;
}

// Pending bytes stay for the next file to share. The folder closes when this file runs on from a
// cut, or once its compressed size reaches folder_threshold.
CabStatus CabWriter::End() {
  if (failed_ || !file_open_) return Fail(CabStatus::kWriteFailed);
  file_open_ = false;
  const std::size_t index = files_.size() - 1;
  files_.back().done = true;
  const bool close = spanning_file_ == static_cast<int>(index) ||
                     folders_.back().compressed >= options_.folder_threshold;
  if (close) {
    if (const CabStatus status = CloseFolder(); status != CabStatus::kOk) return Fail(status);
  }
  return CabStatus::kOk;
}

CabStatus CabWriter::AddFd(int fd, std::string_view relative_path, std::int64_t time,
                           unsigned mode) {
  // Archive, plus read-only when the owner write bit of mode is clear.
  const std::uint16_t attributes =
      static_cast<std::uint16_t>(kCabArchive | ((mode & S_IWUSR) != 0 ? 0 : kCabReadOnly));
  if (const CabStatus status = Begin(relative_path, DosDateTime(time), attributes);
      status != CabStatus::kOk) {
    return status;
  }
  // The 256 KiB buffer lives in the writer and is reused for every file.
  std::string& buffer = read_buffer_;
  buffer.resize(1 << 18);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(CabStatus::kReadFailed);
    if (got == 0) break;
    if (const CabStatus status = Write(std::string_view(buffer.data(), got));
        status != CabStatus::kOk) {
      return status;
    }
  }
  return End();
}

CabStatus CabWriter::AddPath(const std::string& path, std::string_view relative_path) {
  fs::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  // Only regular files are added; failing to open or stat returns kReadFailed without failing the
  // writer.
  if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return CabStatus::kReadFailed;
  return AddFd(fd.Get(), relative_path, st.st_mtim.tv_sec, st.st_mode);
}

// Closes any open folder, drops empty trailing cabinets, then builds each cabinet's header and
// entries in memory. It gets a descriptor from open with the 1-based number and name and copies
// the cabinet's records from the spool; the descriptor is not closed here.
CabStatus CabWriter::Finish(const std::function<int(int number, const std::string& name)>& open,
                            std::vector<std::string>& names) {
  names.clear();
  if (failed_ || file_open_) return Fail(CabStatus::kWriteFailed);
  if (files_.empty()) return CabStatus::kNoSuchEntry;
  if (folder_open_) {
    if (const CabStatus status = CloseFolder(); status != CabStatus::kOk) return Fail(status);
  }
  // A limit reached right at the end leaves a cabinet with nothing in it.
  while (cabinets_.size() > 1 && cabinets_.back().empty()) cabinets_.pop_back();

  const auto count = static_cast<int>(cabinets_.size());
  // The cabinet index is a 16-bit header field.
  if (count > 0xFFFF) return Fail(CabStatus::kTooLarge);
  for (int cabinet = 0; cabinet < count; ++cabinet) names.push_back(CabinetName(cabinet));

  std::string buffer;
  for (int cabinet = 0; cabinet < count; ++cabinet) {
    const std::vector<Portion>& portions = cabinets_[static_cast<std::size_t>(cabinet)];
    // A file is listed in every cabinet from its first to its last, so one spanning three cabinets
    // has three entries.
    std::vector<std::size_t> listed;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (files_[i].first_cabinet <= cabinet && files_[i].last_cabinet >= cabinet) {
        listed.push_back(i);
      }
    }
    std::string head;
    Put32(head, 0x4643534D);  // "MSCF"
    Put32(head, 0);
    const std::size_t size_at = head.size();
    Put32(head, 0);  // the cabinet's size, set below
    Put32(head, 0);
    const std::size_t files_at = head.size();
    Put32(head, 0);  // offset of the first file entry, set below
    Put32(head, 0);
    head.push_back(3);  // format 1.3
    head.push_back(1);
    Put16(head, static_cast<std::uint16_t>(portions.size()));
    Put16(head, static_cast<std::uint16_t>(listed.size()));
    const bool has_previous = cabinet > 0;
    const bool has_next = cabinet + 1 < count;
    Put16(head, static_cast<std::uint16_t>((has_previous ? kFlagPrevious : 0) |
                                           (has_next ? kFlagNext : 0)));
    Put16(head, options_.set_id);
    Put16(head, static_cast<std::uint16_t>(cabinet));
    if (has_previous) {
      PutName(head, names[static_cast<std::size_t>(cabinet - 1)]);
      PutName(head, StemOf(names[static_cast<std::size_t>(cabinet - 1)]));
    }
    if (has_next) {
      PutName(head, names[static_cast<std::size_t>(cabinet + 1)]);
      PutName(head, StemOf(names[static_cast<std::size_t>(cabinet + 1)]));
    }
    std::uint64_t entries_bytes = 0;
    for (const std::size_t i : listed) entries_bytes += EntryCost(files_[i].name);
    // The layout is header, folder entries, file entries, then records in portion order; data_at
    // walks it and ends as the cabinet's size.
    std::uint64_t data_at = head.size() + portions.size() * kFolderEntryBytes + entries_bytes;
    const std::uint64_t files_offset = head.size() + portions.size() * kFolderEntryBytes;
    for (const Portion& portion : portions) {
      Put32(head, static_cast<std::uint32_t>(data_at));
      Put16(head, static_cast<std::uint16_t>(portion.records.size()));
      Put16(head, kCompressMszip);
      for (const Record& record : portion.records) data_at += kDataHeaderBytes + record.compressed;
    }
    // Offsets and the cabinet size are 32-bit fields.
    if (data_at > 0xFFFFFFFFu) return Fail(CabStatus::kTooLarge);
    for (const std::size_t i : listed) {
      const File& file = files_[i];
      std::uint16_t folder_code = 0;
      // A file spanning cabinets names no folder; one lying here alone gets its folder's portion
      // position.
      if (file.first_cabinet < cabinet && file.last_cabinet > cabinet) {
        folder_code = kContinuedBoth;
      } else if (file.first_cabinet < cabinet) {
        folder_code = kContinuedFromPrevious;
      } else if (file.last_cabinet > cabinet) {
        folder_code = kContinuedToNext;
      } else {
        for (std::size_t p = 0; p < portions.size(); ++p) {
          if (portions[p].folder == file.folder) folder_code = static_cast<std::uint16_t>(p);
        }
      }
      Put32(head, static_cast<std::uint32_t>(file.size));
      Put32(head, static_cast<std::uint32_t>(file.offset));
      Put16(head, folder_code);
      Put16(head, static_cast<std::uint16_t>(file.dos_date_time >> 16));
      Put16(head, static_cast<std::uint16_t>(file.dos_date_time & 0xFFFF));
      Put16(head, file.attributes);
      PutName(head, file.name);
    }
    // The size and first file-entry offset fill their reserved slots now that both are known.
    const auto total = static_cast<std::uint32_t>(data_at);
    for (int b = 0; b < 4; ++b) {
      head[size_at + b] = static_cast<char>(total >> (8 * b) & 0xFF);
      head[files_at + b] = static_cast<char>(files_offset >> (8 * b) & 0xFF);
    }

    const int fd = open(cabinet + 1, names[static_cast<std::size_t>(cabinet)]);
    if (fd < 0) return Fail(CabStatus::kWriteFailed);
    if (fs::WriteAll(fd, head) != 0) return Fail(CabStatus::kWriteFailed);
    for (const Portion& portion : portions) {
      for (const Record& record : portion.records) {
        buffer.clear();
        Put32(buffer, record.checksum);
        Put16(buffer, record.compressed);
        Put16(buffer, record.uncompressed);
        // A record is its 8-byte header, then its payload read back from the spool; an empty cut
        // record has none to read.
        buffer.resize(kDataHeaderBytes + record.compressed);
        if (record.compressed > 0 &&
            ::pread(spool_.Get(), buffer.data() + kDataHeaderBytes, record.compressed,
                    static_cast<off_t>(record.spool_offset)) !=
                static_cast<ssize_t>(record.compressed)) {
          return Fail(CabStatus::kReadFailed);
        }
        if (fs::WriteAll(fd, buffer) != 0) return Fail(CabStatus::kWriteFailed);
      }
    }
  }
  return CabStatus::kOk;
}

}  // namespace kovalt
