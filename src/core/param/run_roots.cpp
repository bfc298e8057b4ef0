/*
 * Holds one slot per folder entry, each with its folder, its root descriptor published atomically,
 * and, for a folder still to be made, the parent descriptor and the name to make it under. Set
 * fills a slot at connection; Ensure opens or makes a missing root later, once across threads; the
 * destructor closes every root still held. RootOfEntry uses the slots when the entry has one and
 * otherwise opens the folder by its path.
 */
#include "core/param/run_roots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kovalt {
namespace {

constexpr int kRootFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

RunRoots::RunRoots(std::size_t count) {
  slots_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) slots_.push_back(std::make_unique<Slot>());
}

RunRoots::~RunRoots() {
  for (const auto& slot : slots_) {
    if (const int fd = slot->fd.load(); fd >= 0) ::close(fd);
  }
}

void RunRoots::Set(std::size_t i, std::string folder, fs::UniqueFd fd) {
  if (i >= slots_.size()) return;
  Slot& slot = *slots_[i];
  slot.folder = std::move(folder);
  if (!fd) {
    const std::size_t cut = slot.folder.rfind('/');
    // Only a path with a name after its last '/' gets a parent: "/a" opens "/", while "/a/" keeps
    // no parent and Ensure later fails with ENOENT.
    if (cut != std::string::npos && cut + 1 < slot.folder.size()) {
      const std::string above = cut == 0 ? std::string("/") : slot.folder.substr(0, cut);
      slot.parent.Reset(::open(above.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      slot.name = slot.folder.substr(cut + 1);
    }
  }
  if (const int old = slot.fd.exchange(fd.Release()); old >= 0) ::close(old);
}

int RunRoots::Fd(std::size_t i) const {
  return i < slots_.size() ? slots_[i]->fd.load(std::memory_order_acquire) : -1;
}

const std::string& RunRoots::Folder(std::size_t i) const {
  static const std::string kNone;
  return i < slots_.size() ? slots_[i]->folder : kNone;
}

int RunRoots::Ensure(std::size_t i, bool may_create, mode_t mode) {
  if (!Has(i)) {
    errno = ENOENT;
    return -1;
  }
  Slot& slot = *slots_[i];
  if (const int fd = slot.fd.load(std::memory_order_acquire); fd >= 0) return fd;
  std::lock_guard lock(make_mutex_);
  // Checked again under the lock: another thread may have published the root while this one
  // waited, and without this check the folder would be opened twice.
  if (const int fd = slot.fd.load(std::memory_order_acquire); fd >= 0) return fd;
  // Everything happens in the parent opened at connection, never through a link.
  if (!slot.parent) {
    errno = ENOENT;
    return -1;
  }
  const int parent = slot.parent.Get();
  fs::UniqueFd opened(::openat(parent, slot.name.c_str(), kRootFlags | O_NOFOLLOW));
  // Only a missing name leads to making the folder; a link at the name fails the O_NOFOLLOW open
  // with another error and ends at the -1 below.
  if (!opened && errno == ENOENT) {
    if (!may_create) {
      errno = ENOENT;
      return -1;
    }
    if (::mkdirat(parent, slot.name.c_str(), mode) == 0) {
      slot.created = true;
    } else if (errno != EEXIST) {
      return -1;
    }
    opened.Reset(::openat(parent, slot.name.c_str(), kRootFlags | O_NOFOLLOW));
  }
  if (!opened) return -1;
  if (slot.created) ::fchmod(opened.Get(), mode);
  const int fd = opened.Release();
  slot.fd.store(fd, std::memory_order_release);
  return fd;
}

}  // namespace kovalt

namespace kovalt {

int RootOfEntry(const std::shared_ptr<RunRoots>& roots, int index, const std::string& folder,
                bool may_create, fs::UniqueFd& owned, mode_t mode) {
  if (roots && index >= 0 && roots->Has(static_cast<std::size_t>(index))) {
    return roots->Ensure(static_cast<std::size_t>(index), may_create, mode);
  }
  owned.Reset(::open(folder.c_str(), kRootFlags));
  if (!owned && errno == ENOENT && may_create) {
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) return -1;
    owned.Reset(::open(folder.c_str(), kRootFlags | O_NOFOLLOW));
  }
  return owned.Get();
}

}  // namespace kovalt
