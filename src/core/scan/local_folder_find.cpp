#include "core/scan/local_folder_find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/run/copy_temp_name.h"
#include "core/scan/scan_address.h"

namespace kovalt {
namespace {

EntryType TypeOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryType::kFile;
  if (S_ISDIR(mode)) return EntryType::kDirectory;
  if (S_ISLNK(mode)) return EntryType::kLink;
  return EntryType::kSpecial;
}

}  // namespace

bool LocalFolderFind::Open(std::string_view address) {
  Close();
  const std::string folder(FolderOfSearchAddress(address));
  if (folder.empty()) {
    error_ = ENOENT;
    return false;
  }
  // The root itself may be a link the user chose; only what lies below is never followed.
  return Adopt(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::unique_ptr<CFolderFind> LocalFolderFind::OpenSubfolder(std::string_view name,
                                                            std::string_view /*address*/) {
  auto sub = std::make_unique<LocalFolderFind>(kind_);
  if (!dir_) {
    sub->error_ = EBADF;
    return sub;
  }
  const std::string name_z(name);
  sub->Adopt(::openat(dir_.Get(), name_z.c_str(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return sub;
}

bool LocalFolderFind::Adopt(int fd) {
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  dir_.Reset(fd);
  error_ = 0;
  // The records are read straight from the descriptor: a directory stream would spend a
  // status and two descriptor-flag calls per folder, on trees of many small folders.
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
    if (got <= 0) {
      // A listing cut short by a read error is still used for what it gave; the error stays
      // visible through ErrorCode().
      if (got < 0) error_ = errno;
      break;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      // A copy in progress (or one a crash cut short) is not a data file of the tree.
      if (IsCopyTempName(name)) continue;
      items_.push_back({names_.size(), name.size()});
      names_.append(name);
      names_.push_back('\0');
    }
  }
  const char* base = names_.data();
  std::sort(items_.begin(), items_.end(), [base](const Item& a, const Item& b) {
    return std::string_view(base + a.offset, a.length) <
           std::string_view(base + b.offset, b.length);
  });
  return true;
}

bool LocalFolderFind::Next() {
  while (next_ < items_.size()) {
    const Item& item = items_[next_++];
    name_ = std::string_view(names_.data() + item.offset, item.length);
    struct stat st {};
    if (::fstatat(dir_.Get(), name_.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // removed since the listing was read
      type_ = EntryType::kUnreadable;
      error_ = errno;
      time_ = 0;
      size_ = 0;
      return true;
    }
    type_ = TypeOfMode(st.st_mode);
    time_ = static_cast<std::int64_t>(st.st_mtime);
    size_ = type_ == EntryType::kDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
    return true;
  }
  name_ = {};
  return false;
}

void LocalFolderFind::Close() {
  dir_.Reset();
  names_.clear();
  items_.clear();
  next_ = 0;
  name_ = {};
}

}  // namespace kovalt
