// Putting a new cabinet set in place as one step. A set is several files and each is renamed
// on its own, so a kill between the renames would leave an old first cabinet continuing into
// new continuation cabinets: a set that reads as broken in every tool. Once every new cabinet
// is written and flushed under a temporary name, a commit journal beside the first cabinet
// (".NAME.kvcommit") lists the renames and the stale continuation cabinets to remove; it is
// put in place by one rename, and that rename is the moment the new set is written. Whoever
// opens the set next finishes a journal a kill left behind before reading anything.
//
// The journal names every file with its size and modification time when the journal was
// written. A file is renamed or removed only while it is still that file: a new
// cabinet gone or changed since means the new set cannot be put together, and the journal is
// given up with the old set left as it stands, its cabinets never removed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/backends/cab/cab_status.h"

namespace kovalt {

class ArchiveLock;

struct CabCommitPlan {
  // Temporary name and final name, in the order they are renamed (continuations first).
  std::vector<std::pair<std::string, std::string>> renames;
  // Continuation cabinets of a longer old set, removed once the renames are done.
  std::vector<std::string> stale;
};

// ".NAME.kvcommit" for the first cabinet NAME.
std::string CabCommitJournalName(const std::string& first_name);

// True for first_name or one of the continuation names a set of first_name is written with.
bool IsCabinetNameOfSet(std::string_view name, const std::string& first_name);

// Writes plan as the journal of the set whose first cabinet is first_name in the open folder
// folder_fd, flushed and put in place by a rename. From then on the new set is the set. Every
// temporary cabinet must be a regular file there; stale names already gone are left out.
CabStatus WriteCabCommitJournal(int folder_fd, const std::string& first_name,
                                const CabCommitPlan& plan);

enum class CabCommitEnd {
  kNoJournal,  // nothing to finish
  kDone,       // every rename is done, the stale cabinets and the journal removed
  kGivenUp,    // a new cabinet is gone or changed: the old set is left as it stands
  kLeftAlone,  // the journal is not a plan of this set (or not a file): not touched
  kFailed,     // a rename or a flush failed; the journal stays for the next try
};

// Carries out the journal of first_name in folder_fd, if there is one: renames each
// temporary cabinet still there, removes the stale ones (naming them in removed) and then the
// journal. A journal that does not hold exactly a plan of this set (temporary names only as
// sources, the set's own cabinet names only as targets) is left alone, and so is the set.
// Safe to run by two processes at once; the caller holds the set's archive lock exclusively
// all the same, so that no new commit starts meanwhile.
CabCommitEnd FinishCabCommit(int folder_fd, const std::string& first_name,
                             std::vector<std::string>* removed = nullptr);

// Locks the set whose first cabinet is at path exclusively in lock and finishes a commit a
// kill left. The lock ends on the first cabinet in place then, not on one the finish replaced
// (it is not held when there is none). kWriteFailed when the finish fails.
CabStatus LockAndFinishCabCommit(const std::string& path, ArchiveLock& lock);

// LockAndFinishCabCommit with a lock held only while it finishes. Cheap when there is no
// journal. Not for a caller that holds the set's lock: it would wait on itself.
CabStatus FinishPendingCabCommit(const std::string& path);

// For a reader that cannot finish a commit a kill left (a folder it may not write): the
// temporary cabinet to read in place of each cabinet name of the set at path that is still
// to be renamed, so that the new set is read where it stands. nullopt when there is no plan
// of the set to read, or one of its new cabinets is gone.
std::optional<std::map<std::string, std::string>> PendingCabCommitReads(
    const std::string& path);

}  // namespace kovalt
