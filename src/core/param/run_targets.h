// The folder targets of a run: one per connected folder entry, made when the entry is
// connected and kept for the run's length, with what each says about itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/target/folder_target.h"
#include "core/target/target_traits.h"

namespace kovalt {

struct CSyncParam;

struct ConnectedTarget {
  std::shared_ptr<FolderTarget> target;  // none: the entry is not connected (or unchecked)
  TargetTraits traits;
  // The entry is reached only through target: the scan lists it with List and copies and
  // removals go through its operations. Otherwise the run's own roots and the scan's archive
  // lister serve it, which are the same places the target reaches, only faster.
  bool through_target = false;
};

// Opens a target for an address in place of the back end its kind has, or returns nullptr to
// leave the address to that back end. A run that has one (tests give their in-memory back
// end this way) asks it first for every entry it connects.
using TargetOpener = std::function<std::unique_ptr<FolderTarget>(const std::string& address)>;

// The connected target of folder entry index, or nullptr.
const ConnectedTarget* ConnectedTargetOf(const CSyncParam& param, int index);

// The step of the times folder entry index keeps: its connected target's, or for a run that
// did not connect it, what the kind of its records implies.
int TimePrecisionOfEntry(const CSyncParam& param, int index, int record_kind);

// True when folder entry index may be worked on by several threads at once: its target says
// so, or the run has none for it.
bool TakesParallelParts(const CSyncParam& param, int index);

// Ends the run's work on the targets it reached only through them (an archive writes its
// directory, a remote back end closes its connection); a failure goes to the run log and to
// unwritten_targets, and the rows the run marked done into that target become failures.
void FinishTargets(CSyncParam& param);

// True when every connected entry tells names apart by case: a single target that does not
// (FAT) makes the run pair names without regard to case.
bool AllTargetsCaseSensitive(const CSyncParam& param);

}  // namespace kovalt
