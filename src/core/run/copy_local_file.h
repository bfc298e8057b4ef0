// The copy of one file between local folders or share paths. It never leaves a destination
// half-written: the bytes go through the local back end's writer into a temporary file beside
// the destination (owner-only while it is written), which takes the source's times and
// permission bits and is then renamed over the destination. On any failure or a stop the temporary file is removed and the old
// destination stays as it was. A symbolic link is copied as a link with the same target text.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/copy_temp_name.h"
#include "core/rows/gather.h"
#include "core/run/copy_progress.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

struct CSyncParam;

// Status text of a copy done; the source's file name follows.
inline constexpr std::string_view kCopySucceededStatus = "Copy succeeded; ";

// The source of a copy, opened without following a link.
struct CopySource {
  fs::UniqueFd fd;           // the regular file, open for reading; none for a link
  struct stat status {};     // as found when it was opened
  bool is_link = false;
  std::string link_target;   // the text a link holds
};

// Opens path as the source of a copy: a regular file for reading, a symbolic link by the text
// it holds (never followed). Returns 0, or the errno of the failure (EINVAL for a folder,
// socket, FIFO or device, which are not copied).
int OpenCopySource(const std::string& path, CopySource& source);
// The same for entry name of the open folder folder_fd.
int OpenCopySourceAt(int folder_fd, const std::string& name, CopySource& source);

// The error of a copy refused because its destination is read-only.
inline constexpr int kReadOnlyDestinationError = -1;

// What a copy into an open folder did.
struct CopyResult {
  int outcome = 0;             // 1 done, 0 failed, -2 stopped
  int error = 0;               // errno of a failure, or kReadOnlyDestinationError
  bool folder_missing = false; // the folder had gone away before anything was written
};

// Where a copy goes.
struct CopyTarget {
  int folder_fd = -1;      // the destination folder, open
  std::string name;        // the destination's name in it
  std::string path;        // its full path, for texts
  CopyTempNamer* namer = nullptr;
};

// Copies source into target. The destination must not be a read-only file (IsReadOnly) or a
// folder. Bytes go through copy_file_range, or a read and write loop where the kernel cannot
// copy; with the run's encode-conversion index set they are converted (upload direction when
// destination is on a share, else download). With FSYNC on, the file and the folder are
// flushed before the copy counts as done. On success destination gets the bytes written as
// its size and the source's modification time. Returns the outcome with its reason.
CopyResult CopyIntoFolder(CopySource& source, std::string_view shown_name, CopyTarget target,
                          CGather& destination, CSyncParam& param);

// CopyLocalFile: copies the file (or link) source_path to destination_path, whose folder must
// exist. Returns 1 done, 0 failed (a line naming the reason goes to the run log) or -2 stopped;
// on 0 and -2 the old destination is unchanged.
int CopyLocalFile(std::string_view source_path, std::string_view destination_path,
                  CGather& destination, CSyncParam& param);

// Logs a copy failure of path with error (an errno or kReadOnlyDestinationError) to the run
// log.
void LogCopyError(CSyncParam& param, std::string_view path, int error);

}  // namespace kovalt
