#include "core/backends/cab/cab_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <set>

#include "core/backends/cab/cab_commit_journal.h"
#include "core/backends/cab/cab_name.h"
#include "core/backends/cab/cab_split_files.h"
#include "core/base/dos_time.h"
#include "platform/fs/unique_fd.h"
#include "platform/fs/write_all.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

// A set longer than this is taken for a loop of next-cabinet names.
constexpr std::size_t kMaxCabinetsInSet = 4096;

// The signature test comes first, so that a file of another kind is told apart from a
// damaged cabinet whatever libmspack would make of it.
CabStatus ProbeCabinet(const std::string& path) {
  // Non-blocking, so that a FIFO named like a cabinet is refused rather than waited on.
  fs::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return errno == ENOENT || errno == ENOTDIR ? CabStatus::kMissing
                                                      : CabStatus::kReadFailed;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return CabStatus::kReadFailed;
  if (!S_ISREG(st.st_mode)) return CabStatus::kNotCabinet;
  char signature[4] = {};
  ssize_t got;
  do {
    got = ::pread(fd.Get(), signature, sizeof signature, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return CabStatus::kReadFailed;
  if (got != 4 || std::string_view(signature, 4) != "MSCF") return CabStatus::kNotCabinet;
  return CabStatus::kOk;
}

CabStatus StatusOfMspackError(int error) {
  switch (error) {
    case MSPACK_ERR_OK: return CabStatus::kOk;
    case MSPACK_ERR_OPEN:
    case MSPACK_ERR_READ:
    case MSPACK_ERR_SEEK: return CabStatus::kDamaged;  // the file opened before: cut short
    case MSPACK_ERR_WRITE: return CabStatus::kWriteFailed;
    case MSPACK_ERR_SIGNATURE: return CabStatus::kNotCabinet;
    default: return CabStatus::kDamaged;
  }
}

// A next-cabinet name is a plain file name of the same folder.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

CabEntry EntryOf(const mscabd_file& file, text::Cp932Decoder& decoder) {
  CabEntry entry;
  const auto attributes = static_cast<std::uint16_t>(file.attribs);
  const std::string_view stored = file.filename != nullptr ? file.filename : "";
  const bool utf8 = (attributes & kCabNameIsUtf8) != 0;
  entry.name = DecodeCabName(utf8 ? std::string_view(text::ToValidUtf8(stored)) : stored, utf8,
                             decoder);
  entry.safe = IsSafeCabName(entry.name);
  if (entry.safe) entry.relative_path = CabRelativePath(entry.name);
  entry.size = file.length;
  entry.dos_date_time = static_cast<std::uint32_t>(
      ((file.date_y - 1980) << 9 | file.date_m << 5 | file.date_d) << 16 |
      (file.time_h << 11 | file.time_m << 5 | file.time_s / 2));
  entry.time = file.date_y >= 1980 ? TimeOfDosDateTime(entry.dos_date_time) : 0;
  entry.attributes = attributes;
  entry.read_only = (attributes & kCabReadOnly) != 0;
  return entry;
}

}  // namespace

CabSetReader::CabSetReader() = default;

CabSetReader::~CabSetReader() { Reset(); }

void CabSetReader::Reset() {
  files_.clear();
  entries_.clear();
  cabinet_paths_.clear();
  first_.reset();
  decompressor_.reset();
  open_names_.clear();
}

CabStatus CabSetReader::Open(const std::string& path, bool lock_held) {
  Reset();
  // A set a kill left half put in place is the new set once its journal is there.
  // One that cannot be finished here (a folder this run may not write) is read as it stands:
  // each cabinet not renamed yet under its temporary name.
  std::map<std::string, std::string> pending;
  if (!lock_held) {
    if (const CabStatus finished = FinishPendingCabCommit(path); finished != CabStatus::kOk) {
      std::optional<std::map<std::string, std::string>> reads = PendingCabCommitReads(path);
      if (!reads) return finished;
      pending = std::move(*reads);
    }
  }
  const std::string folder = FolderOf(path);
  const auto path_of = [&](const std::string& name) {
    const auto found = pending.find(name);
    return folder + (found == pending.end() ? name : found->second);
  };
  const std::string first_path = path_of(path.substr(folder.size()));
  if (const CabStatus probe = ProbeCabinet(first_path); probe != CabStatus::kOk) return probe;
  decompressor_ = std::make_unique<CabDecompressor>();
  if (!decompressor_->Valid()) return CabStatus::kReadFailed;
  first_ = decompressor_->Open(open_names_.emplace_back(first_path).c_str());
  if (!first_) {
    const CabStatus status = StatusOfMspackError(decompressor_->LastError());
    Reset();
    return status;
  }
  cabinet_paths_.push_back(first_path);

  std::set<std::string> seen{first_path};
  for (mscabd_cabinet* last = first_.get();
       (last->flags & MSCAB_HDR_NEXTCAB) != 0 && last->nextname != nullptr;) {
    const std::string next_name = last->nextname;
    const std::string next_path = path_of(next_name);
    if (!IsPlainFileName(next_name) || !seen.insert(next_path).second ||
        seen.size() > kMaxCabinetsInSet || ProbeCabinet(next_path) != CabStatus::kOk) {
      Reset();
      return CabStatus::kSetBroken;
    }
    // The records one cabinet continues into the next must be the ones the next continues.
    const std::optional<CabSplitFiles> before = ReadCabSplitFiles(cabinet_paths_.back());
    const std::optional<CabSplitFiles> after = ReadCabSplitFiles(next_path);
    if (!before || !after || before->to_next != after->from_previous) {
      Reset();
      return CabStatus::kSetBroken;
    }
    CabDecompressor::Cabinet next =
        decompressor_->Open(open_names_.emplace_back(next_path).c_str());
    if (!next) {
      Reset();
      return CabStatus::kSetBroken;
    }
    mscab_decompressor* decompressor = decompressor_->Get();
    if (decompressor->append(decompressor, last, next.get()) != MSPACK_ERR_OK) {
      next.reset();  // not joined: closed on its own, before the decompressor goes
      Reset();
      return CabStatus::kSetBroken;
    }
    last = next.release();  // now closed with the first cabinet
    cabinet_paths_.push_back(next_path);
  }

  text::Cp932Decoder decoder;
  for (mscabd_file* file = first_->files; file != nullptr; file = file->next) {
    files_.push_back(file);
    entries_.push_back(EntryOf(*file, decoder));
  }
  return CabStatus::kOk;
}

std::optional<std::size_t> CabSetReader::Find(std::string_view relative_path) const {
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].safe && entries_[i].relative_path == relative_path) return i;
  }
  return std::nullopt;
}

CabStatus CabSetReader::Extract(std::size_t index, const CabSink& sink) {
  if (index >= files_.size()) return CabStatus::kNoSuchEntry;
  CabIo& io = decompressor_->Io();
  io.Arm(&sink, entries_[index].size);
  mscab_decompressor* decompressor = decompressor_->Get();
  const int error = decompressor->extract(decompressor, files_[index], "");
  const bool overflow = io.overflow;
  const bool sink_failed = io.sink_failed;
  const std::uint64_t written = io.written;
  io.Arm(nullptr, 0);
  if (overflow) return CabStatus::kSizeMismatch;
  if (sink_failed) return CabStatus::kWriteFailed;
  if (error != MSPACK_ERR_OK) return StatusOfMspackError(error);
  return written == entries_[index].size ? CabStatus::kOk : CabStatus::kSizeMismatch;
}

CabStatus CabSetReader::ExtractToFd(std::size_t index, int fd) {
  const CabSink sink = [fd](std::string_view data) { return fs::WriteAll(fd, data) == 0; };
  return Extract(index, sink);
}

CabStatus ListCabinet(const std::string& path, std::vector<CabEntry>& entries) {
  CabSetReader reader;
  const CabStatus status = reader.Open(path);
  entries = reader.Entries();
  return status;
}

}  // namespace kovalt
