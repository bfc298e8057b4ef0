// The writer of one backup archive, in the format the backup settings choose: ZIP (0) or LZH
// (1). Every add of a run goes into it, and the archive on disk stays the complete old one
// until Close puts the new one in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kovalt {

inline constexpr int kBackupFormatZip = 0;
inline constexpr int kBackupFormatLzh = 1;

class BackupArchiveWriter {
 public:
  virtual ~BackupArchiveWriter() = default;

  // The archive's path, as it was opened.
  virtual const std::string& Path() const = 0;

  // Adds the regular file at source (never through a link at its last component) as the
  // entry entry_name ("a.txt", "group/sub/a.txt") with the time given (seconds since 1970
  // UTC). False, with the reason, when it cannot be added.
  virtual bool Add(const std::string& source, const std::string& entry_name, std::int64_t time,
                   std::string& reason) = 0;

  // Writes the archive with every add and puts it in place. False, with the reason, when it
  // could not be: the archive on disk is then the one from before.
  virtual bool Close(std::string& reason) = 0;

  // What the archive's completion noted without failing (entries it could not carry over).
  virtual std::string Note() const { return {}; }
};

// The extension of a backup archive of format ("zip" or "lzh", with its dot).
std::string_view BackupArchiveExtension(int format);

// A writer of the archive at path in add mode: an existing archive is added to, a missing one
// made. save_count is the number of "-sav" copies a ZIP archive's rewrite keeps.
std::unique_ptr<BackupArchiveWriter> OpenBackupArchive(int format, std::string path,
                                                       int save_count);

}  // namespace kovalt
