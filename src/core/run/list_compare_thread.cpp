#include "core/run/list_compare_thread.h"

#include <optional>
#include <string>
#include <vector>

#include "core/compare/compare_pair.h"
#include "core/log/log_path.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/rows/row_texts.h"
#include "core/run/delete_entry.h"
#include "core/run/list_entry_lookup.h"
#include "core/run/list_run_frame.h"
#include "core/syncset/result_list.h"

namespace kovalt {
namespace {

// An entry that could not be looked up is not judged: the row stays as it was, and the run
// names the place among the ones it could not read.
bool LookedUp(CSyncParam& p, int index, const CResultRow& row, std::uint16_t kind,
              CGather& record) {
  const std::string path = row.relative_path.String();
  if (std::optional<TargetError> error = LookUpListEntry(p, index, path, kind, record)) {
    const std::string place = LogPath(p.folders[static_cast<std::size_t>(index)].address, path);
    p.unread_places.push_back(place + ": " + error->Describe());
    LogLine(p.log_text, "List entry could not be looked up: " + place + " " + error->Describe());
    return false;
  }
  return true;
}

// Refills an update list's row from the two entries found.
void RecompareUpdateRow(CSyncParam& p, int m, CGather& base, CGather& comp, CResultRow& row) {
  if (base.present == 0) {
    // The base file has gone since the compare: nothing is copied from it.
    row.result_text = kResultNotInBase;
    row.action_text = kActionNothing;
    row.action_code = 0;
    row.base_size = 0;
    row.base_time = 0;
    row.base_stamp = p.stamps.Format(0);
    return;
  }
  // A folder where the base has a file (or the other way round) is no copy of it: the pair
  // counts as missing there, as a compare of the folders finds it.
  if (comp.present == 0 || comp.folder != base.folder) {
    comp = base;
    comp.size = 0;
    comp.kind = row.comp_kind;
    comp.present = 0;
  }
  ComparePair(m, base, comp, row, p);
}

// Refills a delete list's row: the entry is a delete target while the base still lacks it.
void RecheckDeleteRow(CSyncParam& p, int m, const CGather& base, const CGather& comp,
                      CResultRow& row) {
  Deleter deleter(p);
  const CGather& entry = comp;
  deleter.DeleteEntry(1, m, entry, row);
  if (comp.present == 0 || base.present != 0) {
    row.action_text = kActionNothing;
    row.action_code = 0;
  }
  if (comp.present == 0) {
    row.comp_size = 0;
    row.comp_time = 0;
  }
}

}  // namespace

int ListCompareThread(CSyncParam& p) {
  std::vector<int> kinds;
  if (!BeginListRun(p, /*sync_run=*/false, kinds)) {
    EndListRun(p);
    return 1;
  }
  p.stop->store(0);
  CKovaltDoc& doc = *p.doc;
  const std::vector<ListItem> items = ItemsOfListRun(p);
  std::size_t done = 0;
  for (const ListItem& item : items) {
    if (p.Stopped()) break;
    CResultRow row = doc.rows[item.row];
    const int m = FolderEntryOfRow(row, p.folders.size());
    if (m != 0 && kinds[static_cast<std::size_t>(m)] > 0) {
      CGather base;
      CGather comp;
      const bool found = LookedUp(p, 0, row, static_cast<std::uint16_t>(kinds[0]), base) &&
                         LookedUp(p, m, row, static_cast<std::uint16_t>(kinds[m]), comp);
      if (found) {
        if (p.list_kind == kListDelete) {
          RecheckDeleteRow(p, m, base, comp, row);
        } else {
          RecompareUpdateRow(p, m, base, comp, row);
        }
        RegisterRow(doc, std::move(row), /*rows_existed=*/true);
      }
    }
    ShowListProgress(p, ++done, items.size());
  }
  p.idle->store(1);
  if (p.front_end) {
    p.front_end->SetProgress(0);
    p.front_end->PostRunEnd();
  }
  EndListRun(p);
  return 0;
}

}  // namespace kovalt
