// Sole owner of a POSIX file descriptor, closed when the owner goes away.
#pragma once

#include <unistd.h>

#include <utility>

namespace kovalt::fs {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  // Returns the descriptor, or -1 when none is held.
  int Get() const { return fd_; }
  // Returns whether a descriptor is held.
  explicit operator bool() const { return fd_ >= 0; }

  // Gives the descriptor up without closing it; returns it.
  int Release() { return std::exchange(fd_, -1); }

  // Closes the held descriptor and takes fd. A close error is lost; callers that need to know
  // whether written data reached the file use Close().
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

  // Closes the held descriptor. Returns 0, or -1 with errno set when close reports an error.
  int Close() { return fd_ >= 0 ? ::close(std::exchange(fd_, -1)) : 0; }

 private:
  int fd_ = -1;
};

}  // namespace kovalt::fs
