#include "core/scan/local_folder_find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/scan/scan_address.h"
#include "platform/fs/open_beneath.h"

namespace kovalt {
namespace {

constexpr int kListFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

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
  return Adopt(::open(folder.c_str(), kListFlags));
}

bool LocalFolderFind::OpenRoot(int root_fd) {
  Close();
  return Adopt(::openat(root_fd, ".", kListFlags));
}

std::unique_ptr<CFolderFind> LocalFolderFind::OpenSubfolder(std::string_view name,
                                                            std::string_view /*address*/) {
  auto sub = std::make_unique<LocalFolderFind>(kind_);
  sub->parent_ = this;
  sub->name_in_parent_ = name;
  sub->level_ = level_ + 1;
  if (!dir_ && !Reacquire()) {
    sub->error_ = error_;
    return sub;
  }
  // The listing kHeldLevels above the new one gives its descriptor back.
  LocalFolderFind* far = this;
  for (int i = 1; i < kHeldLevels && far != nullptr; ++i) far = far->parent_;
  if (far != nullptr && far->level_ > 0) far->ReleaseDescriptor();

  sub->Adopt(::openat(dir_.Get(), sub->name_in_parent_.c_str(), kListFlags | O_NOFOLLOW));
  return sub;
}

bool LocalFolderFind::Adopt(int fd) {
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  dir_.Reset(fd);
  error_ = 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error_ = errno;
    Close();
    return false;
  }
  device_ = st.st_dev;
  inode_ = st.st_ino;
  // The records are read straight from the descriptor: a directory stream would spend a
  // status and two descriptor-flag calls per folder, on trees of many small folders.
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      // What a listing cut short left out would look absent, and absent entries get
      // overwritten or deleted: such a listing is no listing at all.
      const int error = errno;
      Close();
      error_ = error;
      return false;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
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
  open_ = true;
  return true;
}

std::string_view LocalFolderFind::ItemName(std::size_t index) const {
  return std::string_view(names_.data() + items_[index].offset, items_[index].length);
}

LocalFolderFind::Details LocalFolderFind::Examine(std::string_view name) const {
  struct stat st {};
  if (::fstatat(dir_.Get(), name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return {EntryType::kUnreadable, errno, 0, 0};
  }
  const EntryType type = TypeOfMode(st.st_mode);
  return {type, 0, static_cast<std::int64_t>(st.st_mtime),
          type == EntryType::kDirectory ? 0 : static_cast<std::uint64_t>(st.st_size)};
}

void LocalFolderFind::ReleaseDescriptor() {
  if (!dir_) return;
  ahead_.clear();
  ahead_from_ = next_;
  ahead_.reserve(items_.size() - next_);
  for (std::size_t i = next_; i < items_.size(); ++i) ahead_.push_back(Examine(ItemName(i)));
  dir_.Reset();
}

bool LocalFolderFind::Reacquire() {
  // The names from the nearest listing that holds its descriptor down to this one.
  std::vector<const LocalFolderFind*> chain;
  const LocalFolderFind* anchor = this;
  while (anchor != nullptr && !anchor->dir_) {
    chain.push_back(anchor);
    anchor = anchor->parent_;
  }
  if (anchor == nullptr) {
    error_ = EBADF;
    return false;
  }
  std::string relative;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!relative.empty()) relative += '/';
    relative += (*it)->name_in_parent_;
  }
  fs::UniqueFd fd(fs::OpenBeneath(anchor->dir_.Get(), relative, kListFlags));
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0) {
    error_ = errno;
    return false;
  }
  // Another folder renamed into this one's place is not this folder.
  if (st.st_dev != device_ || st.st_ino != inode_) {
    error_ = ESTALE;
    return false;
  }
  dir_ = std::move(fd);
  ahead_.clear();
  return true;
}

bool LocalFolderFind::Next() {
  while (next_ < items_.size()) {
    const std::size_t index = next_++;
    name_ = ItemName(index);
    Details details{EntryType::kUnreadable, EBADF, 0, 0};
    if (!ahead_.empty() && index >= ahead_from_ && index - ahead_from_ < ahead_.size()) {
      details = ahead_[index - ahead_from_];
    } else if (dir_) {
      details = Examine(name_);
    }
    if (details.type == EntryType::kUnreadable && details.error == ENOENT) {
      continue;  // removed since the listing was read
    }
    type_ = details.type;
    error_ = details.error;
    time_ = details.time;
    size_ = details.size;
    return true;
  }
  name_ = {};
  return false;
}

void LocalFolderFind::Close() {
  dir_.Reset();
  open_ = false;
  names_.clear();
  items_.clear();
  ahead_.clear();
  ahead_from_ = 0;
  next_ = 0;
  name_ = {};
}

}  // namespace kovalt
