#include "core/app/list_archive.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

#include "core/archive/backup_names.h"
#include "core/backends/lzh/lzh_rewriter.h"
#include "core/base/copy_temp_name.h"
#include "core/base/path_join.h"
#include "core/remote/open_folder_target.h"
#include "core/target/search_address.h"
#include "core/target/target_address.h"
#include "platform/fs/open_beneath.h"
#include "platform/fs/unique_fd.h"
#include "platform/fs/write_all.h"

namespace kovalt {
namespace {

constexpr std::string_view kDefaultExtension = ".LZH";
constexpr std::string_view kRootName = "RootFs.LZH";
constexpr std::uint16_t kAttributeReadOnly = 0x01;
constexpr std::uint16_t kAttributeArchive = 0x20;

bool StartsWithFtp(std::string_view text) {
  if (text.size() < 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    if ((text[i] | 0x20) != "ftp"[i]) return false;
  }
  return true;
}

std::string_view FileNameOf(std::string_view relative_path) {
  const std::size_t slash = relative_path.rfind('/');
  return slash == std::string_view::npos ? relative_path : relative_path.substr(slash + 1);
}

// One row's file, open for reading from its start.
struct SourceFile {
  ListArchiveOutcome outcome = ListArchiveOutcome::kStored;  // anything else: not opened
  std::string text;
  fs::UniqueFd fd;
  std::int64_t time = 0;
  std::uint16_t attributes = kAttributeArchive;
};

SourceFile Passed(ListArchiveOutcome outcome, std::string text = {}) {
  SourceFile file;
  file.outcome = outcome;
  file.text = std::move(text);
  return file;
}

std::uint16_t AttributesOf(bool writable) {
  return writable ? kAttributeArchive : kAttributeArchive | kAttributeReadOnly;
}

// Where the rows' files are read from.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual SourceFile Open(std::string_view relative_path) = 0;
};

// A local folder: files are opened below it, never through a symbolic link.
class LocalRowSource : public RowSource {
 public:
  explicit LocalRowSource(fs::UniqueFd root) : root_(std::move(root)) {}

  SourceFile Open(std::string_view relative_path) override {
    const std::string_view relative = WithoutLeadingSeparator(relative_path);
    SourceFile file;
    file.fd.Reset(fs::OpenBeneath(root_.Get(), relative, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.fd) {
      if (errno == ENOENT || errno == ENOTDIR) return Passed(ListArchiveOutcome::kMissing);
      if (errno == ELOOP) return Passed(ListArchiveOutcome::kNotAFile, "a symbolic link");
      return Passed(ListArchiveOutcome::kFailed, std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(file.fd.Get(), &st) != 0) {
      return Passed(ListArchiveOutcome::kFailed, std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) return Passed(ListArchiveOutcome::kNotAFile, "not a file");
    file.time = st.st_mtim.tv_sec;
    file.attributes = AttributesOf((st.st_mode & S_IWUSR) != 0);
    return file;
  }

 private:
  fs::UniqueFd root_;
};

// An archive reached through its folder target: each entry is read into an unnamed file in
// spill_folder, which the archive writer then reads like any other file.
class TargetRowSource : public RowSource {
 public:
  TargetRowSource(FolderTarget& target, std::string spill_folder)
      : target_(target), spill_folder_(std::move(spill_folder)) {}

  SourceFile Open(std::string_view relative_path) override {
    TargetResult<TargetEntry> entry = target_.Lookup(relative_path);
    if (!entry) {
      if (entry.Error().kind == TargetErrorKind::kNotFound) {
        return Passed(ListArchiveOutcome::kMissing);
      }
      return Passed(ListArchiveOutcome::kFailed, entry.Error().Describe());
    }
    if (entry->type != TargetEntryType::kFile) {
      return Passed(ListArchiveOutcome::kNotAFile, "not a file");
    }
    TargetResult<std::unique_ptr<TargetReader>> reader = target_.OpenRead(relative_path);
    if (!reader) return Passed(ListArchiveOutcome::kFailed, reader.Error().Describe());

    SourceFile file;
    file.fd = OpenSpill();
    if (!file.fd) return Passed(ListArchiveOutcome::kFailed, std::strerror(errno));
    std::string buffer(256 * 1024, '\0');
    for (;;) {
      TargetResult<std::size_t> got = (*reader)->Read(buffer);
      if (!got) return Passed(ListArchiveOutcome::kFailed, got.Error().Describe());
      if (*got == 0) break;
      if (fs::WriteAll(file.fd.Get(), std::string_view(buffer.data(), *got)) != 0) {
        return Passed(ListArchiveOutcome::kFailed, std::strerror(errno));
      }
    }
    if (::lseek(file.fd.Get(), 0, SEEK_SET) != 0) {
      return Passed(ListArchiveOutcome::kFailed, std::strerror(errno));
    }
    file.time = entry->modified.seconds;
    file.attributes =
        AttributesOf(!entry->permissions || (*entry->permissions & S_IWUSR) != 0);
    return file;
  }

 private:
  fs::UniqueFd OpenSpill() {
    fs::UniqueFd fd(::open(spill_folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
    // A file system without unnamed files: a named one, removed at once.
    const std::string name = JoinFolderPath(spill_folder_, temp_names_.Next());
    fd.Reset(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd) ::unlink(name.c_str());
    return fd;
  }

  FolderTarget& target_;
  std::string spill_folder_;
  CopyTempNamer temp_names_;
};

std::string FolderOf(const std::string& path) {
  const std::filesystem::path as_path(path);
  return as_path.has_parent_path() ? as_path.parent_path().string() : ".";
}

}  // namespace

std::string ListArchiveDefaultName(std::string_view folder_address) {
  const std::string name = FolderNameOfAddress(folder_address);
  return (name.empty() ? std::string(kRootName) : name) + std::string(kDefaultExtension);
}

ListArchiveResult CreateListArchive(const ListArchiveRequest& request,
                                    const std::vector<CResultRow>& rows,
                                    const std::vector<std::size_t>& order) {
  ListArchiveResult result;
  const auto fail = [&](ListArchiveStatus status, std::string error) {
    result.status = status;
    result.error = std::move(error);
    result.stored = 0;
    return result;
  };
  if (StartsWithFtp(request.archive_path) || StartsWithFtp(request.folder_address)) {
    return fail(ListArchiveStatus::kRefused, "LZH: FTP paths are not archived: " +
                                                 AddressWithoutPassword(request.folder_address));
  }

  // The folder entry: a local folder or an archive file; any other kind refuses its root.
  const TargetAddress address = ParseAddress(FolderOfSearchAddress(request.folder_address));
  TargetResult<std::unique_ptr<FolderTarget>> target = OpenFolderTarget(address, {});
  if (!target) return fail(ListArchiveStatus::kFolderUnreadable, target.Error().Describe());
  if (TargetResult<TargetEntry> root = (*target)->Lookup(""); !root) {
    return fail(ListArchiveStatus::kFolderUnreadable, root.Error().Describe());
  }
  std::unique_ptr<RowSource> source;
  if ((*target)->Traits().kind.IsArchive()) {
    source = std::make_unique<TargetRowSource>(**target, FolderOf(request.archive_path));
  } else {
    fs::UniqueFd root(::open(address.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root) {
      return fail(ListArchiveStatus::kFolderUnreadable,
                  address.path + ": " + std::strerror(errno));
    }
    source = std::make_unique<LocalRowSource>(std::move(root));
  }

  LzhRewriter archive;
  if (LzhStatus opened = archive.Open(request.archive_path); !opened.Ok()) {
    return fail(ListArchiveStatus::kArchiveUnreadable, opened.error);
  }

  const std::string folder_name =
      request.with_folder_name ? FolderNameOfAddress(request.folder_address) : std::string();
  // The note of the row that stands for each entry name so far.
  std::unordered_map<std::string, std::size_t> standing;
  for (const std::size_t index : order) {
    if (index >= rows.size()) continue;
    const CResultRow& row = rows[index];
    const std::string relative_path = row.relative_path.String();
    ListArchiveRowNote note;
    note.row = index;
    const std::string_view relative = WithoutLeadingSeparator(relative_path);
    if (!request.with_folder_name) {
      note.entry = FileNameOf(relative);
    } else {
      note.entry = folder_name.empty() ? std::string(relative)
                                       : folder_name + "/" + std::string(relative);
    }
    if (row.folder_flag != 0) {
      note.outcome = ListArchiveOutcome::kFolderRow;
    } else if (relative.empty()) {
      note.outcome = ListArchiveOutcome::kMissing;
    } else {
      SourceFile file = source->Open(relative);
      note.outcome = file.outcome;
      note.text = std::move(file.text);
      if (note.outcome == ListArchiveOutcome::kStored) {
        const LzhStatus added =
            archive.AddFd(note.entry, file.fd.Get(), file.time, file.attributes);
        if (!added.Ok()) {
          note.outcome = ListArchiveOutcome::kFailed;
          note.text = added.error;
        }
      }
    }
    if (note.outcome == ListArchiveOutcome::kStored) {
      const auto [found, first] = standing.try_emplace(note.entry, result.rows.size());
      if (!first) {
        result.rows[found->second].outcome = ListArchiveOutcome::kReplaced;
        found->second = result.rows.size();
      } else {
        ++result.stored;
      }
    }
    result.rows.push_back(std::move(note));
  }

  if (result.stored == 0) {
    result.status = ListArchiveStatus::kNothingStored;
    return result;
  }
  if (LzhStatus committed = archive.Commit(); !committed.Ok()) {
    return fail(ListArchiveStatus::kWriteFailed, committed.error);
  }
  result.status = ListArchiveStatus::kWritten;
  return result;
}

}  // namespace kovalt
