/*
 * Gives the list compare and list synchronise workers a common start and end. BeginListRun
 * connects the folder entries and opens the log, ItemsOfListRun picks the items to work through,
 * and EndListRun frees what the run held and signals completion. The idle flag is cleared at the
 * start and set again on each way out.
 */
#include "core/run/list_run_frame.h"

#include <algorithm>

#include "core/log/log_header.h"
#include "core/param/file_transfer.h"
#include "core/param/run_front_end.h"
#include "core/run/scan_phase.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

bool BeginListRun(CSyncParam& p, bool sync_run, std::vector<int>& kinds) {
  p.idle->store(0);
  // Each failed start releases the roots and targets and marks the run idle; callers still call
  // EndListRun after false.
  const auto give_up = [&p] {
    p.roots.reset();
    p.targets.clear();
    p.idle->store(1);
    return false;
  };
  if (p.folders.empty() || p.doc == nullptr || p.doc->rows.empty()) return give_up();
  if (!ConnectAllFolders(p, kinds)) return give_up();
  // A run needs at least two connected entries, the base among them or not as kinds shows.
  const auto connected = std::count_if(kinds.begin(), kinds.end(), [](int k) { return k > 0; });
  if (connected < 2 || p.Stopped()) return give_up();
  // Old versions a killed run kept are saved before this run overwrites anything.
  if (p.execute != 0 && p.backup != nullptr) p.backup->AddKeptVersions(p);
  p.doc->row_index.clear();
  LogListStart(p, ListRunTitle(sync_run, p.list_kind));
  if (p.front_end) p.front_end->SetProgress(0);
  return true;
}

std::vector<ListItem> ItemsOfListRun(const CSyncParam& p) {
  std::vector<ListItem> items;
  const std::size_t rows = p.doc != nullptr ? p.doc->rows.size() : 0;
  const auto add = [&](std::size_t item) {
    // Items past the list, or naming a row the document no longer has, are dropped, so a stale
    // selection cannot index out of range.
    if (item < p.listed_rows.size() && p.listed_rows[item] < rows) {
      items.push_back({item, p.listed_rows[item]});
    }
  };
  if (p.selected_items) {
    for (const std::size_t item : *p.selected_items) add(item);
  } else {
    for (std::size_t item = 0; item < p.listed_rows.size(); ++item) add(item);
  }
  return items;
}

void ShowListProgress(CSyncParam& p, std::size_t done, std::size_t total) {
  if (p.front_end == nullptr || total == 0) return;
  p.front_end->SetProgress(static_cast<int>(done * 100 / total));
}

int FolderEntryOfRow(const CResultRow& row, std::size_t folder_count) {
  // 'A' gives 1 and 'B' gives 2. With 3 folder entries (base 0, then 1 and 2), 'C' gives 3 and is
  // rejected.
  const int entry = row.folder_letter - 'A' + 1;
  if (entry < 1 || static_cast<std::size_t>(entry) >= folder_count) return 0;
  return entry;
}

void EndListRun(CSyncParam& p) {
  p.roots.reset();
  p.targets.clear();
  p.selected_items.reset();
  p.listed_rows.clear();
  p.idle->store(1);
  if (p.completion) p.completion->Set();
}

}  // namespace kovalt
