#include "core/run/unread_rows.h"

#include <string>
#include <system_error>

#include "core/log/log_path.h"
#include "core/param/file_transfer.h"
#include "core/param/run_front_end.h"
#include "core/param/sync_param.h"
#include "core/rows/row_outcome.h"
#include "core/rows/row_path.h"
#include "core/rows/row_texts.h"

namespace kovalt {

void UnreadPairRow(int comp_index, const CGather& base, const CGather& comp, bool base_unread,
                   CResultRow& row, CSyncParam& param) {
  row = CResultRow{};
  row.list_position = -1;
  row.base_time = base.time;
  row.base_stamp = param.stamps.Format(base.time);
  if (comp.present != 0) {
    row.comp_stamp = param.stamps.Format(comp.time);
    row.comp_time = comp.time;
  }
  row.folder_letter = FolderLetter(comp_index);
  row.base_kind = base.kind;
  row.comp_kind = comp.kind;
  row.folder_flag = base.folder;
  row.relative_path = PathOfRecord(base);
  row.base_size = base.size;
  row.comp_size = comp.present != 0 ? comp.size : 0;
  row.result_text = base_unread ? kBaseUnreadResult : kCompUnreadResult;
  row.action_text = kActionNothing;
  row.action_code = 0;
  if (param.execute != 0) ApplyCopyOutcome(row, kOutcomeCodeFailed);
}

void ReportUnreadPlaces(CSyncParam& param, const std::vector<ScanMap>& maps) {
  param.unread_places.clear();
  for (std::size_t i = 0; i < maps.size() && i < param.folders.size(); ++i) {
    for (const UnreadPlace& place : maps[i].UnreadPlaces()) {
      std::string text = LogPath(param.folders[i].address, place.path);
      if (place.error != 0) text += " (" + std::generic_category().message(place.error) + ")";
      param.unread_places.push_back(std::move(text));
    }
  }
  if (param.unread_places.empty() || param.front_end == nullptr) return;
  param.front_end->ShowStatus(std::string(kUnreadStatus) + param.unread_places.front(), 1);
}

}  // namespace kovalt
