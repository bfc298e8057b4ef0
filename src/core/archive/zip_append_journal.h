// The journal that makes adding to an archive in place safe. Entries are added to a backup
// archive where its directory stood, and the directory is written again after them; until
// that is done the file is no archive. So before the first byte is written, the old directory
// and end records (everything from the cut to the end of the file) go into a journal beside
// the archive, and reach the disk. Whoever next opens the archive for writing or checks it
// puts those bytes back when the journal is still there: the archive is then as it was before
// the interrupted run, byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kovalt {

// The journal of the archive named archive_name lies beside it as ".kvtmp-journal-" + name.
inline constexpr std::string_view kAppendJournalPrefix = ".kvtmp-journal-";

// Returns the journal path of the archive at archive_path.
std::string AppendJournalPath(const std::string& archive_path);

// True for a journal's file name (the archive's name ends in ".zip", in any case).
bool IsAppendJournalName(std::string_view name);

// Writes the journal for the archive open as archive_fd at archive_path: the bytes from cut
// to the end of the file, the file's size and identity. It is on disk (file and folder
// synced) when this returns true; false when it cannot be written or a file is in its place.
// The caller holds the archive's exclusive lock until the journal is removed again.
bool WriteAppendJournal(const std::string& archive_path, int archive_fd, std::uint64_t cut);

enum class JournalRecovery {
  kNone,      // no journal: the archive was not being added to
  kRestored,  // the archive was put back as it was before the interrupted add
  kDropped,   // a journal that never became whole, or of another file: removed, archive as is
  kFailed,    // the journal is whole but could not be applied (it stays for the next try)
};

// Applies and removes a journal left at archive_path by an add that did not end. Waits while
// another add to the archive holds its lock (ArchiveLock).
JournalRecovery RecoverInterruptedAppend(const std::string& archive_path);
// The same for a caller that holds the archive's exclusive lock: locked_archive is the
// locked file (-1 when nothing is at archive_path).
JournalRecovery RecoverInterruptedAppend(const std::string& archive_path, int locked_archive);

// Removes the journal once the archive it guarded is complete on disk. Returns false when it
// stays (the next opener then restores the old archive: nothing is lost but this run's adds).
bool RemoveAppendJournal(const std::string& archive_path);

}  // namespace kovalt
