// The frame shared by the list-driven workers (list compare and list synchronise): they
// connect every folder entry but list none, and work through the rows the result list shows.
#pragma once

#include <cstddef>
#include <vector>

#include "core/param/sync_param.h"

namespace kovalt {

// Starts a list-driven run: marks the process busy, ends at once (false, idle again) when there
// are no folder entries or no rows, connects every folder entry (ConnectAllFolders; kinds[i]
// receives each entry's kind, 0 when not connected) and ends when one cannot be used, fewer
// than two were connected or the stop flag is set. Then empties the row index, logs the header
// with the run's title and starts the progress at 0.
bool BeginListRun(CSyncParam& param, bool sync_run, std::vector<int>& kinds);

// The items the run works through: the selected items of a row action, else every item of the
// list, each with the row it shows (items outside the list are left out).
struct ListItem {
  std::size_t item = 0;
  std::size_t row = 0;
};
std::vector<ListItem> ItemsOfListRun(const CSyncParam& param);

// Moves the form's progress bar after `done` of `total` items.
void ShowListProgress(CSyncParam& param, std::size_t done, std::size_t total);

// The comparison folder entry a row belongs to (its letter: 'A' is entry 1), or 0 when the
// letter names no entry.
int FolderEntryOfRow(const CResultRow& row, std::size_t folder_count);

// Ends a list-driven run: closes the roots and targets, frees the selected items, marks the
// process idle and sets the completion event.
void EndListRun(CSyncParam& param);

}  // namespace kovalt
