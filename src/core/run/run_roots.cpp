/*
 * Holds one root folder descriptor per run entry, opened on first use and shared between threads.
 * Ensure opens the folder, or creates it when allowed, under a mutex and publishes the descriptor
 * atomically so later calls read it without locking; Set replaces a slot, and the destructor
 * closes every open one. RootOfEntry opens the named folder into owned when no slot applies.
 */
#include "core/run/run_roots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kovalt {
namespace {

constexpr int kRootFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr mode_t kNewRootMode = 0777;  // less the umask, as any new folder

}  // namespace

RunRoots::RunRoots(std::size_t count) {
  slots_.reserve(count);
  // Slots live behind pointers because a Slot holding an atomic descriptor cannot be moved or
  // copied.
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
  // The replaced descriptor is closed, so swapping a root never leaks one.
  if (const int old = slot.fd.exchange(fd.Release()); old >= 0) ::close(old);
}

int RunRoots::Fd(std::size_t i) const {
  return i < slots_.size() ? slots_[i]->fd.load(std::memory_order_acquire) : -1;
}

const std::string& RunRoots::Folder(std::size_t i) const {
  static const std::string kNone;
  return i < slots_.size() ? slots_[i]->folder : kNone;
}

int RunRoots::Ensure(std::size_t i, bool may_create) {
  if (!Has(i)) {
    errno = ENOENT;
    return -1;
  }
  Slot& slot = *slots_[i];
  if (const int fd = slot.fd.load(std::memory_order_acquire); fd >= 0) return fd;
  std::lock_guard lock(make_mutex_);
  // Checked again under the lock: another thread may have opened the root while this one waited,
  // and opening twice would leak a descriptor.
  if (const int fd = slot.fd.load(std::memory_order_acquire); fd >= 0) return fd;
  fs::UniqueFd opened(::open(slot.folder.c_str(), kRootFlags));
  if (!opened && errno == ENOENT) {
    if (!may_create) {
      errno = ENOENT;
      return -1;
    }
    // EEXIST counts as success, since the folder may have appeared between the failed open and the
    // mkdir.
    if (::mkdir(slot.folder.c_str(), kNewRootMode) != 0 && errno != EEXIST) return -1;
    // Opened without following: had a link taken the new folder's name, nothing is reached.
    opened.Reset(::open(slot.folder.c_str(), kRootFlags | O_NOFOLLOW));
  }
  if (!opened) return -1;
  const int fd = opened.Release();
  slot.fd.store(fd, std::memory_order_release);
  return fd;
}

}  // namespace kovalt

namespace kovalt {

int RootOfEntry(const std::shared_ptr<RunRoots>& roots, int index, const std::string& folder,
                bool may_create, fs::UniqueFd& owned) {
  if (roots && index >= 0 && roots->Has(static_cast<std::size_t>(index))) {
    return roots->Ensure(static_cast<std::size_t>(index), may_create);
  }
  owned.Reset(::open(folder.c_str(), kRootFlags));
  if (!owned && errno == ENOENT && may_create) {
    if (::mkdir(folder.c_str(), kNewRootMode) != 0 && errno != EEXIST) return -1;
    owned.Reset(::open(folder.c_str(), kRootFlags | O_NOFOLLOW));
  }
  return owned.Get();
}

}  // namespace kovalt
