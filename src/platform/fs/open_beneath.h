// Opening entries below an open folder without ever following a symbolic link or leaving the
// folder's tree, whatever is swapped into the path while a run works on it.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace kovalt::fs {

// Opens `relative` (components separated by '/', no leading '/'; "" names dir_fd itself) below
// the open folder dir_fd with flags and mode as openat takes them. No component may be a
// symbolic link, the last one included: a link on the way fails with ELOOP, a way out of the
// tree with EXDEV. Paths of any length are taken; the kernel resolves them in one call where it
// can (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS), component by component with
// O_NOFOLLOW otherwise. Returns the new descriptor, or -1 with errno set.
int OpenBeneath(int dir_fd, std::string_view relative, int flags, mode_t mode = 0);

// Opens the folder that holds `relative` (everything before its last '/'; dir_fd itself for a
// name without one) as OpenBeneath does, for use as the folder of the *at calls on the last
// component. Returns the descriptor, or -1 with errno set.
int OpenParentBeneath(int dir_fd, std::string_view relative);

// Returns the last component of a relative path.
std::string_view LastComponent(std::string_view relative);

}  // namespace kovalt::fs
