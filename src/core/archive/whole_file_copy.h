// Whole-file copies the archive work makes beside the run's own copies: the saved copy of an
// archive target and the date-group copy of a file being backed up.
#pragma once

#include <string>

namespace kovalt {

// Copies the regular file source to destination through a temporary file beside it, renamed
// over whatever is there; the copy gets the source's modification time and permission bits.
// Links are never followed at the source. Returns false, leaving destination as it was,
// when the copy cannot be made.
bool CopyWholeFile(const std::string& source, const std::string& destination);

// Copies the bytes of the regular file source into a new file destination (made with mode
// 0600; it must not exist): a clone where the file system can share blocks, else a kernel
// copy. Links are never followed. Returns false when the copy is not whole (destination may
// then hold part of it).
bool CopyFileTo(const std::string& source, const std::string& destination);
// The same from a file already open for reading (its offset is left as it was).
bool CopyOpenFileTo(int source_fd, const std::string& destination);

}  // namespace kovalt
