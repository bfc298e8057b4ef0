// The old versions a run keeps until its backup archive is in place. A backup archive is
// written into a temporary file that takes the archive's place only when the run ends, while
// the files it saves are overwritten or deleted during the run. So, before such a file is
// touched, a hard link of it (a copy where no link can be made) goes into the private keep
// folder at its comparison folder's root, beside a record that names the archive and entry it
// is saved as. Once the archive is in place the kept files go; a run killed before that leaves
// them, and the next executing run adds them to the archive before anything else. The keep
// folder's name lies in the copy temporaries' namespace, so every listing leaves it out, but
// it is not of a copy's form, so no sweep of stale copies removes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/unique_fd.h"

namespace kovalt {

inline constexpr std::string_view kKeepFolderName = ".kvtmp-keep";

struct KeptVersion {
  std::string id;          // the kept file's name in the keep folder; its record is id + ".rec"
  std::string archive;     // the backup archive the version is saved into
  std::string entry_name;  // its entry name there
  std::int64_t time = 0;   // the entry's time
  int format = 0;          // the archive's format: 0 ZIP, 1 LZH
};

class KeepFolder {
 public:
  // Opens the keep folder of the open root root_fd, without following a link; with create
  // it is made when missing. False (errno set) when it cannot be had.
  bool Open(int root_fd, bool create);
  bool IsOpen() const { return static_cast<bool>(fd_); }
  int Fd() const { return fd_.Get(); }

  // Keeps the file name of the open folder folder_fd as version (its id is chosen here):
  // the record is written first, then the file linked or copied, so that a kept file always
  // has its record. With flush both reach the disk before this returns. Returns 0 or errno.
  int Keep(int folder_fd, const std::string& name, KeptVersion& version, bool flush);

  // The versions whose record and file are both there, but those another process that still
  // runs keeps (a run in progress). Records left without a file (a keep cut short) are
  // removed.
  std::vector<KeptVersion> List() const;

  // Removes a kept version: the file, then its record.
  void Remove(const KeptVersion& version) const;

  // Removes the keep folder of root_fd when it is empty.
  static void RemoveIfEmpty(int root_fd);

 private:
  fs::UniqueFd fd_;
  unsigned counter_ = 0;
};

}  // namespace kovalt
