#include "core/backends/cab/cab_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <span>

#include "core/archive/save_name.h"
#include "core/backends/cab/cab_name.h"
#include "core/backends/cab/cab_rewrite.h"
#include "core/base/dos_time.h"
#include "core/base/path_join.h"
#include "core/target/relative_path.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

using Node = CabTarget::Node;

// Entries up to this size are extracted into memory; larger ones into an unnamed file.
constexpr std::uint64_t kInMemoryLimit = std::uint64_t{8} << 20;

TargetTraits CabTraits() {
  TargetTraits traits;
  traits.kind = {Transport::kLocal, ArchiveFormat::kCab};
  traits.time_precision = 2;  // DOS times
  // Names are stored and found as they are spelled, as the format layer finds them.
  traits.case_sensitive = true;
  traits.abilities = static_cast<std::uint32_t>(TargetAbility::kKeepsWriteTimes);
  return traits;
}

TargetErrorKind KindOfStatus(CabStatus status) {
  switch (status) {
    case CabStatus::kMissing:
    case CabStatus::kNoSuchEntry: return TargetErrorKind::kNotFound;
    case CabStatus::kNotCabinet:
    case CabStatus::kDamaged:
    case CabStatus::kSetBroken:
    case CabStatus::kSizeMismatch: return TargetErrorKind::kDamaged;
    case CabStatus::kBadName: return TargetErrorKind::kBadPath;
    case CabStatus::kTooLarge: return TargetErrorKind::kUnsupported;
    default: return TargetErrorKind::kIo;
  }
}

Node FolderNode(std::string name, std::int64_t time) {
  Node node;
  node.entry.name = std::move(name);
  node.entry.type = TargetEntryType::kFolder;
  node.entry.modified = {time, 0};
  return node;
}

// A file being written into the cabinet: its bytes go into a staging file, which joins the
// target's staged adds at Commit. An abandoned writer leaves nothing.
class CabStagedWriter final : public TargetWriter {
 public:
  using CommitFile = std::function<TargetStatus(const std::string& staged_file)>;

  CabStagedWriter(fs::UniqueFd file, std::string staged_file, std::string path, CommitFile commit)
      : file_(std::move(file)),
        staged_file_(std::move(staged_file)),
        path_(std::move(path)),
        commit_(std::move(commit)) {}
  ~CabStagedWriter() override {
    if (!kept_) ::unlink(staged_file_.c_str());
  }
  CabStagedWriter(const CabStagedWriter&) = delete;
  CabStagedWriter& operator=(const CabStagedWriter&) = delete;

  TargetStatus Write(std::string_view bytes) override {
    if (!file_) return TargetLayerError(TargetErrorKind::kIo, "written already", path_);
    while (!bytes.empty()) {
      const ssize_t n = ::write(file_.Get(), bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrnoError(errno, path_);
      }
      if (n == 0) return ErrnoError(EIO, path_);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
  }

  TargetStatus Commit() override {
    if (!file_) return TargetLayerError(TargetErrorKind::kIo, "written already", path_);
    if (file_.Close() != 0) return ErrnoError(errno, path_);
    TargetStatus committed = commit_(staged_file_);
    kept_ = committed.Ok();
    return committed;
  }

 private:
  fs::UniqueFd file_;
  std::string staged_file_;
  std::string path_;
  CommitFile commit_;
  bool kept_ = false;  // the staged file belongs to the target now
};

// An entry read from the cabinet: extracted whole at the first Read (libmspack hands data out
// only as it decompresses), into memory or, when large, into an unnamed file.
class CabEntryReader final : public TargetReader {
 public:
  CabEntryReader(CabSetReader& reader, std::size_t index, std::uint64_t size, std::string path,
                 std::filesystem::path spill_folder)
      : reader_(reader),
        index_(index),
        size_(size),
        path_(std::move(path)),
        spill_folder_(std::move(spill_folder)) {}

  TargetResult<std::size_t> Read(std::span<char> buffer) override {
    if (failed_) return *failed_;
    if (!extracted_ && size_ <= buffer.size()) return ExtractInto(buffer);
    if (!extracted_) {
      if (TargetStatus done = Extract(); !done) {
        failed_ = done.Error();
        return std::move(done).Error();
      }
    }
    if (at_ >= size_) return std::size_t{0};
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - at_));
    if (!spill_) {
      std::copy_n(memory_.data() + at_, want, buffer.data());
      at_ += want;
      return want;
    }
    ssize_t got;
    do {
      got = ::pread(spill_.Get(), buffer.data(), want, static_cast<off_t>(at_));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      failed_ = ErrnoError(got < 0 ? errno : EIO, path_);
      return *failed_;
    }
    at_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }

 private:
  // An entry that fits the caller's buffer goes there straight: no copy of its own to make.
  TargetResult<std::size_t> ExtractInto(std::span<char> buffer) {
    extracted_ = true;
    std::size_t filled = 0;
    const CabStatus status = reader_.Extract(index_, [&](std::string_view data) {
      if (data.size() > buffer.size() - filled) return false;  // the reader caps it already
      std::copy(data.begin(), data.end(), buffer.begin() + static_cast<std::ptrdiff_t>(filled));
      filled += data.size();
      return true;
    });
    if (status != CabStatus::kOk) {
      failed_ = CabError(status, path_);
      return *failed_;
    }
    at_ = size_;
    return filled;
  }

  TargetStatus Extract() {
    extracted_ = true;
    CabStatus status;
    if (size_ <= kInMemoryLimit) {
      memory_.reserve(static_cast<std::size_t>(size_));
      status = reader_.Extract(index_, [this](std::string_view data) {
        memory_.append(data);
        return true;
      });
    } else {
      spill_.Reset(::open(spill_folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
      if (!spill_) return ErrnoError(errno, path_);
      status = reader_.ExtractToFd(index_, spill_.Get());
    }
    if (status != CabStatus::kOk) return CabError(status, path_);
    return {};
  }

  CabSetReader& reader_;
  std::size_t index_;
  std::uint64_t size_;
  std::string path_;
  std::filesystem::path spill_folder_;
  bool extracted_ = false;
  std::optional<TargetError> failed_;
  std::string memory_;
  fs::UniqueFd spill_;
  std::uint64_t at_ = 0;
};

// A fingerprint of a set as read: each cabinet file's identity, size and modification time
// (a set rewritten is new files; one changed in place has a new time), then the listing's
// names, sizes, times and attributes, in the set's order.
std::uint64_t DigestOf(const CabSetReader& reader) {
  std::uint64_t digest = 0xcbf29ce484222325u;  // FNV-1a
  const auto mix = [&digest](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 0x100000001b3u;
  };
  for (const std::string& path : reader.CabinetPaths()) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) st = {};
    const std::int64_t identity[] = {static_cast<std::int64_t>(st.st_dev),
                                     static_cast<std::int64_t>(st.st_ino), st.st_size,
                                     st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    mix(identity, sizeof identity);
  }
  for (const CabEntry& entry : reader.Entries()) {
    mix(entry.name.data(), entry.name.size() + 1);  // with its terminating NUL
    mix(&entry.size, sizeof entry.size);
    mix(&entry.dos_date_time, sizeof entry.dos_date_time);
    mix(&entry.attributes, sizeof entry.attributes);
  }
  return digest;
}

}  // namespace

TargetError CabError(CabStatus status, std::string_view path) {
  TargetError error;
  error.kind = KindOfStatus(status);
  error.source = kCabErrorSource;
  error.code = static_cast<int>(status);
  error.text = CabStatusText(status);
  error.path = path;
  return error;
}

bool IsNotCabinetError(const TargetError& error) {
  return error.source == kCabErrorSource &&
         (error.code == static_cast<int>(CabStatus::kNotCabinet) ||
          error.code == static_cast<int>(CabStatus::kDamaged)) &&
         error.text.ends_with(kNotCabinetMessage);
}

CabTarget::CabTarget(std::string cabinet_path, CabTargetOptions options)
    : path_(std::move(cabinet_path)), options_(options), traits_(CabTraits()) {}

// Staged writes never finished leave the cabinet as it was; the staging folder goes with
// everything in it.
CabTarget::~CabTarget() = default;

TargetStatus CabTarget::Load() {
  if (loaded_) return load_error_ ? TargetStatus(*load_error_) : TargetStatus();
  loaded_ = true;
  nodes_.assign(1, FolderNode("", 0));
  last_folder_node_.reset();
  last_node_.reset();
  reader_ = std::make_unique<CabSetReader>();
  const CabStatus status = reader_->Open(path_);
  old_set_ = status == CabStatus::kOk;
  if (status == CabStatus::kMissing && !expected_digest_) return {};
  if (status != CabStatus::kOk) {
    // A set that cannot be read whole is not listed at all: half a listing, or none, would
    // make its entries look deleted.
    TargetError error = CabError(status, "");
    if (status == CabStatus::kNotCabinet || status == CabStatus::kDamaged) {
      error.text = path_ + std::string(kNotCabinetMessage);
    } else {
      error.text = path_ + ": " + error.text;
    }
    load_error_ = error;
    return error;
  }

  const std::vector<CabEntry>& entries = reader_->Entries();
  listing_digest_ = DigestOf(*reader_);
  if (expected_digest_ && *expected_digest_ != listing_digest_) {
    TargetError error = CabError(CabStatus::kSetBroken, "");
    error.text = path_ + ": the cabinet set changed while the run was reading it";
    load_error_ = error;
    return error;
  }
  nodes_.reserve(entries.size() + 1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CabEntry& cab = entries[i];
    if (!cab.safe) {
      // Listed by name so that the scan says why it is left out; never extracted.
      Node refused;
      refused.entry.name = cab.name;
      refused.entry.type = TargetEntryType::kUnreadable;
      refused.entry.problem = std::make_shared<TargetError>(TargetLayerError(
          TargetErrorKind::kBadPath, "name would leave the folder: not extracted", cab.name));
      nodes_[0].children.emplace(cab.name, nodes_.size());
      nodes_.push_back(std::move(refused));
      continue;
    }
    std::string_view rest = WithoutLeadingSeparator(cab.relative_path);
    std::size_t at = 0;
    bool blocked = false;
    for (std::size_t cut; (cut = rest.find('/')) != std::string_view::npos;) {
      const std::string_view part = rest.substr(0, cut);
      rest.remove_prefix(cut + 1);
      const auto found = nodes_[at].children.find(part);
      if (found == nodes_[at].children.end()) {
        const std::size_t made = nodes_.size();
        nodes_.push_back(FolderNode(std::string(part), cab.time));
        nodes_[at].children.emplace(part, made);
        at = made;
      } else if (nodes_[found->second].entry.type == TargetEntryType::kFolder) {
        at = found->second;
        // A folder that only names imply takes the newest time of what it holds.
        TargetTime& time = nodes_[at].entry.modified;
        if (cab.time > time.seconds) time.seconds = cab.time;
      } else {
        blocked = true;
        break;
      }
    }
    const std::string name(rest);
    const auto found = nodes_[at].children.find(name);
    if (blocked ||
        (found != nodes_[at].children.end() &&
         nodes_[found->second].entry.type != TargetEntryType::kFile)) {
      // A file and a folder of one name: the one met first is listed.
      continue;
    }
    Node file;
    file.entry.name = name;
    file.entry.type = TargetEntryType::kFile;
    file.entry.modified = {cab.time, 0};
    file.entry.size = cab.size;
    file.entry.permissions = cab.read_only ? 0444u : 0644u;
    file.index = i;
    if (found != nodes_[at].children.end()) {
      nodes_[found->second] = std::move(file);  // a repeated name: the last copy, as Find
    } else {
      nodes_[at].children.emplace(name, nodes_.size());
      nodes_.push_back(std::move(file));
    }
  }
  return {};
}

TargetResult<std::size_t> CabTarget::ChildOf(std::size_t at, std::string_view part,
                                             std::string_view clean) {
  if (nodes_[at].entry.type != TargetEntryType::kFolder) return ErrnoError(ENOTDIR, clean);
  const auto found = nodes_[at].children.find(part);
  if (found == nodes_[at].children.end() ||
      nodes_[found->second].entry.type == TargetEntryType::kUnreadable) {
    return ErrnoError(ENOENT, clean);
  }
  return found->second;
}

TargetResult<std::size_t> CabTarget::NodeOf(std::string_view clean) {
  if (TargetStatus loaded = Load(); !loaded) return std::move(loaded).Error();
  if (clean.empty()) return std::size_t{0};
  // A copy looks an entry up, then opens it.
  if (last_node_ && clean == last_path_) return *last_node_;
  const std::size_t cut = clean.rfind('/');
  const std::string_view folder =
      cut == std::string_view::npos ? std::string_view() : clean.substr(0, cut);
  std::size_t at = 0;
  if (last_folder_node_ && folder == last_folder_) {
    at = *last_folder_node_;
  } else {
    std::string_view rest = folder;
    while (!rest.empty()) {
      const std::size_t end = rest.find('/');
      const TargetResult<std::size_t> child = ChildOf(at, rest.substr(0, end), clean);
      if (!child) return child;
      at = *child;
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    last_folder_.assign(folder);
    last_folder_node_ = at;
  }
  TargetResult<std::size_t> node =
      ChildOf(at, cut == std::string_view::npos ? clean : clean.substr(cut + 1), clean);
  if (node) {
    last_path_.assign(clean);
    last_node_ = *node;
  }
  return node;
}

TargetResult<std::vector<TargetEntry>> CabTarget::List(std::string_view folder) {
  TargetResult<std::string> clean = CleanRelativePath(folder);
  if (!clean) return std::move(clean).Error();
  TargetResult<std::size_t> node = NodeOf(*clean);
  if (!node) return std::move(node).Error();
  if (nodes_[*node].entry.type != TargetEntryType::kFolder) return ErrnoError(ENOTDIR, *clean);
  std::vector<TargetEntry> entries;
  entries.reserve(nodes_[*node].children.size());
  for (const auto& [name, child] : nodes_[*node].children) entries.push_back(nodes_[child].entry);
  return entries;
}

TargetResult<TargetEntry> CabTarget::Lookup(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  TargetResult<std::size_t> node = NodeOf(*clean);
  if (!node) return std::move(node).Error();
  return nodes_[*node].entry;
}

TargetResult<std::unique_ptr<TargetReader>> CabTarget::OpenRead(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  TargetResult<std::size_t> node = NodeOf(*clean);
  if (!node) return std::move(node).Error();
  const Node& found = nodes_[*node];
  if (found.entry.type == TargetEntryType::kFolder) return ErrnoError(EISDIR, *clean);
  if (!found.index) return CabError(CabStatus::kNoSuchEntry, *clean);
  std::filesystem::path spill_folder;
  if (found.entry.size > kInMemoryLimit) {
    try {
      spill_folder = staging_.Path();
    } catch (const std::filesystem::filesystem_error& e) {
      return ErrnoError(e.code().value(), *clean);
    }
  }
  return std::unique_ptr<TargetReader>(std::make_unique<CabEntryReader>(
      *reader_, *found.index, found.entry.size, *clean, std::move(spill_folder)));
}

TargetResult<std::unique_ptr<TargetWriter>> CabTarget::OpenWrite(std::string_view path,
                                                                const WriteOptions& options) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  if (clean->empty() || made_.contains(*clean)) return ErrnoError(EISDIR, *clean);
  // A name the cabinet cannot hold ('\' of its own, too long) is refused before any byte.
  if (!EncodeCabName(*clean)) return CabError(CabStatus::kBadName, *clean);
  if (TargetStatus loaded = Load(); !loaded) return std::move(loaded).Error();
  // Nothing may stand in the way: a folder of that name, or a file where a folder is named.
  for (std::size_t end = clean->find('/');; end = clean->find('/', end + 1)) {
    const TargetResult<std::size_t> node = NodeOf(std::string_view(*clean).substr(0, end));
    if (!node) break;
    const TargetEntryType type = nodes_[*node].entry.type;
    if (end == std::string::npos) {
      if (type == TargetEntryType::kFolder) return ErrnoError(EISDIR, *clean);
      break;
    }
    if (type != TargetEntryType::kFolder) return ErrnoError(ENOTDIR, *clean);
  }

  std::string staged_file;
  try {
    staged_file = (staging_.Path() / ("entry-" + std::to_string(++staged_count_))).string();
  } catch (const std::filesystem::filesystem_error& e) {
    return ErrnoError(e.code().value(), *clean);
  }
  fs::UniqueFd file(::open(staged_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file) return ErrnoError(errno, *clean);
  Staged staged;
  staged.time = options.modified ? options.modified->seconds
                                 : static_cast<std::int64_t>(std::time(nullptr));
  staged.mode = options.permissions.value_or(0644);
  auto commit = [this, name = *clean, staged](const std::string& file_path) mutable {
    staged.file = file_path;
    return CommitStaged(name, std::move(staged));
  };
  return std::unique_ptr<TargetWriter>(std::make_unique<CabStagedWriter>(
      std::move(file), std::move(staged_file), *clean, std::move(commit)));
}

TargetStatus CabTarget::CommitStaged(const std::string& clean, Staged staged) {
  // A later write of a name replaces the earlier one: each name is stored once.
  auto [at, inserted] = staged_.try_emplace(clean, staged);
  if (!inserted) {
    ::unlink(at->second.file.c_str());
    at->second = std::move(staged);
  }
  return {};
}

TargetStatus CabTarget::MakeFolder(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  if (clean->empty() || made_.contains(*clean)) return {};
  if (TargetResult<TargetEntry> old = Lookup(*clean); old) {
    if (old->type == TargetEntryType::kFolder) return {};
    return ErrnoError(EEXIST, *clean);
  } else if (old.Error().kind != TargetErrorKind::kNotFound) {
    return std::move(old).Error();
  }
  if (staged_.contains(*clean)) return ErrnoError(EEXIST, *clean);
  const std::string_view parent = ParentOfClean(*clean);
  if (!parent.empty() && !made_.contains(std::string(parent))) {
    TargetResult<TargetEntry> up = Lookup(parent);
    if (!up) return std::move(up).Error();
    if (up->type != TargetEntryType::kFolder) return ErrnoError(ENOTDIR, *clean);
  }
  // A cabinet holds files only: the folder is there for the writes into it, and in the
  // cabinet once a file in it is.
  made_.insert(*clean);
  return {};
}

TargetStatus CabTarget::RemoveFile(std::string_view path) {
  return Unsupported("removing entries", path);
}

TargetStatus CabTarget::RemoveFolder(std::string_view path) {
  return Unsupported("removing entries", path);
}

TargetStatus CabTarget::SetTime(std::string_view path, TargetTime /*modified*/) {
  return Unsupported("changing the time of an entry", path);
}

TargetStatus CabTarget::SetPermissions(std::string_view path, std::uint32_t /*permissions*/) {
  return Unsupported("permission bits", path);
}

TargetStatus CabTarget::SaveOldSet() {
  std::vector<CabAdd> adds;
  const std::vector<CabEntry>& entries = reader_->Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].safe) continue;
    CabAdd add;
    add.relative_path = entries[i].relative_path;
    add.reader = reader_.get();
    add.entry = i;
    adds.push_back(std::move(add));
  }
  if (adds.empty()) return {};
  const std::string saved = RotatedSaveName(path_, kSavePattern, options_.save_count);
  // One cabinet: continuation names of a saved set ("%s%d.cab" after its digits are cut)
  // would be the names of the other saved copies.
  CabWriterOptions options;
  options.size_limit = 0;
  const CabStatus status = WriteCabinetSet(saved, adds, options);
  if (status != CabStatus::kOk) {
    TargetError error = CabError(status, saved);
    error.text = "the old cabinet could not be saved, so it was not rewritten: " + error.text;
    return error;
  }
  return {};
}

// True when the file at path holds exactly the bytes of entry index of reader.
bool SameBytes(CabSetReader& reader, std::size_t index, const std::string& path) {
  fs::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return false;
  std::string mine;
  bool same = true;
  const CabStatus status = reader.Extract(index, [&](std::string_view data) {
    mine.resize(data.size());
    std::size_t got = 0;
    while (got < data.size()) {
      const ssize_t n = ::read(file.Get(), mine.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    same = got == data.size() && std::string_view(mine) == data;
    return same;
  });
  char more;
  return status == CabStatus::kOk && same && ::read(file.Get(), &more, 1) == 0;
}

void CabTarget::DropUnchanged() {
  for (auto at = staged_.begin(); at != staged_.end();) {
    const Staged& staged = at->second;
    const std::optional<std::size_t> index = reader_->Find(CabRelativePath(at->first));
    struct stat st {};
    bool unchanged = false;
    if (index && ::stat(staged.file.c_str(), &st) == 0) {
      const CabEntry& old = reader_->Entries()[*index];
      unchanged = old.size == static_cast<std::uint64_t>(st.st_size) &&
                  old.dos_date_time == DosDateTime(staged.time) &&
                  old.read_only == ((staged.mode & S_IWUSR) == 0) &&
                  SameBytes(*reader_, *index, staged.file);
    }
    if (unchanged) {
      ::unlink(staged.file.c_str());
      at = staged_.erase(at);
    } else {
      ++at;
    }
  }
}

void CabTarget::DropStaged() {
  for (const auto& [name, staged] : staged_) ::unlink(staged.file.c_str());
  staged_.clear();
}

std::unique_ptr<FolderTarget> CabTarget::OpenReadingTwin() {
  // Only a set read whole has a listing to hold a twin to.
  if (!loaded_ || load_error_ || !old_set_) return nullptr;
  auto twin = std::make_unique<CabTarget>(path_, options_);
  twin->expected_digest_ = listing_digest_;
  return twin;
}

TargetStatus CabTarget::Finish() {
  TargetStatus status;
  if (!staged_.empty()) {
    if (!loaded_) status = Load();
    // A run re-adds every base file to a cabinet; writes that only repeat what the set
    // holds change nothing, and a run of nothing else leaves the set untouched.
    if (status && old_set_) DropUnchanged();
    if (status && old_set_ && !staged_.empty()) status = SaveOldSet();
    if (status && !staged_.empty()) {
      std::vector<CabAdd> adds;
      adds.reserve(staged_.size());
      for (const auto& [name, staged] : staged_) {
        CabAdd add;
        add.relative_path = CabRelativePath(name);
        add.path = staged.file;
        add.time = staged.time;
        add.mode = staged.mode;
        adds.push_back(std::move(add));
      }
      CabWriterOptions options;
      options.size_limit = options_.size_limit;
      if (const CabStatus written = RewriteCabinetSet(path_, adds, options);
          written != CabStatus::kOk) {
        status = CabError(written, path_);
      }
    }
  }
  DropStaged();
  made_.clear();
  // The next use reads the set as it is now.
  reader_.reset();
  loaded_ = false;
  old_set_ = false;
  load_error_.reset();
  nodes_.clear();
  last_folder_node_.reset();
  last_node_.reset();
  return status;
}

}  // namespace kovalt
