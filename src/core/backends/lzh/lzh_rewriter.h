// Rewrites an LZH archive with adds and deletes applied. Every entry of the old archive that is
// neither deleted nor replaced is copied as it is stored (header and compressed data, never
// recompressed). Adds are compressed when they are made, into a staging file that no folder
// lists; a later add of a name replaces the earlier. Commit writes the whole archive under a
// temporary name beside it, flushes it to disk and renames it into place, so the archive on
// disk is always the old one or the complete new one.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/backends/lzh/lzh_reader.h"
#include "core/base/copy_temp_name.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

class LzhRewriter {
 public:
  // Takes the archive path. An existing archive is listed and its entries kept; one that
  // cannot be read whole (damaged, not an LZH archive) fails here, and then nothing may be
  // committed. A missing archive starts empty.
  LzhStatus Open(std::string path);

  // Adds the file at source_path, or open as source_fd (a regular file, read from its start),
  // as the entry relative_path ("name", "/sub/name") with the time (seconds since 1970 UTC) and
  // MS-DOS attributes given. Fails, adding nothing, when the name has no CP932 form or is not
  // a plain relative name, or the file cannot be read.
  LzhStatus AddFile(std::string_view relative_path, const std::string& source_path,
                    std::int64_t time, std::uint16_t attributes = 0x20);
  LzhStatus AddFd(std::string_view relative_path, int source_fd, std::int64_t time,
                  std::uint16_t attributes = 0x20);
  // Adds a -lhd- folder record.
  LzhStatus AddFolder(std::string_view relative_path, std::int64_t time,
                      std::uint16_t attributes = 0x10);

  // Drops the file entries and folder records named relative_path, old and added alike.
  // Returns how many were dropped.
  int Delete(std::string_view relative_path);

  // Lists the archive at the path anew and applies this session's adds and deletes to it, for
  // an archive that another writer has put in place since Open. Fails like Open.
  LzhStatus Reopen();

  // True when Commit has something to write.
  bool HasChanges() const { return changed_; }

  // Writes the archive and puts it in place (it keeps the old archive's permission bits).
  // Without changes nothing is written. On failure the archive on disk is as it was and no
  // temporary file is left.
  LzhStatus Commit();

  const std::string& Path() const { return path_; }

 private:
  LzhStatus OpenStaging();
  // Makes a written staging entry the one that stands for its name.
  void TakeStaged(const LzhEntry& entry);
  // Drops the old entries of key; returns how many were still kept.
  int DropOld(const std::string& key);
  // Lists the archive at path_ as the old one.
  LzhStatus ReadOld();

  std::string path_;
  std::string folder_;  // the archive's folder
  std::string file_name_;
  bool opened_ = false;
  bool had_old_ = false;
  struct stat old_state_ {};
  LzhReader old_;
  std::vector<bool> old_kept_;
  std::unordered_map<std::string, std::vector<std::size_t>> old_by_key_;
  fs::UniqueFd staging_;
  std::uint64_t staging_end_ = 0;
  std::vector<LzhEntry> staged_;
  // The staged entry that stands for each name ("f:" or "d:" and the relative path).
  std::unordered_map<std::string, std::size_t> live_;
  std::vector<std::string> deleted_;  // the keys deleted, for Reopen
  bool changed_ = false;
  CopyTempNamer temp_names_;
};

}  // namespace kovalt
