// Putting a new cabinet set in place as one step. A set is several files and each is renamed
// on its own, so a kill between the renames would leave an old first cabinet continuing into
// new continuation cabinets: a set that reads as broken in every tool. Once every new cabinet
// is written and flushed under a temporary name, a commit journal beside the first cabinet
// (".NAME.kvcommit") lists the renames and the stale continuation cabinets to remove; it is
// put in place by one rename, and that rename is the moment the new set is written. Whoever
// opens the set next finishes a journal a kill left behind before reading anything.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/backends/cab/cab_status.h"

namespace kovalt {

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
// folder_fd, flushed and put in place by a rename. From then on the new set is the set.
CabStatus WriteCabCommitJournal(int folder_fd, const std::string& first_name,
                                const CabCommitPlan& plan);

// Renames each temporary cabinet of plan still there and then removes the stale ones (naming
// them in removed). One rename alone needs no journal: it is one step already.
CabStatus CarryOutCabCommit(int folder_fd, const CabCommitPlan& plan,
                            std::vector<std::string>* removed = nullptr);

// Carries out the journal of first_name in folder_fd, if there is one: renames each
// temporary cabinet still there, removes the stale ones (naming them in removed) and then the
// journal. A journal that does not hold exactly a plan of this set (temporary names only as
// sources, the set's own cabinet names only as targets) is left alone, and so is the set.
// The caller holds the set's archive lock exclusively, or knows no other run writes it.
CabStatus FinishCabCommit(int folder_fd, const std::string& first_name,
                          std::vector<std::string>* removed = nullptr);

// FinishCabCommit for the set whose first cabinet is at path, taking the archive lock for
// the time it renames unless take_lock is false (the caller holds it). Cheap when there is
// no journal.
CabStatus FinishPendingCabCommit(const std::string& path, bool take_lock = true);

}  // namespace kovalt
