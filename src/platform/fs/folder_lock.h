// An exclusive advisory lock on a folder, held for the life of the object. The writers of a
// file that is read, changed and replaced whole take it around all three steps, so that two
// programs changing the file at the same moment both keep their change.
#pragma once

#include <filesystem>
#include <system_error>

#include "platform/fs/unique_fd.h"

namespace kovalt::fs {

class FolderLock {
 public:
  // Opens folder and waits for its lock. Sets ec when the folder cannot be opened; on a file
  // system without such locks the folder is held open and nothing is locked.
  FolderLock(const std::filesystem::path& folder, std::error_code& ec);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  UniqueFd fd_;  // closing it releases the lock
};

}  // namespace kovalt::fs
