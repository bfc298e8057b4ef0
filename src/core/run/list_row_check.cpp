/*
 * Judges a listed row by comparing what it recorded at compare time with what was just found for
 * its two entries. Each side's record goes into a Recorded value, AsRecorded and SameTime decide
 * the match, and the Described helpers build the log note only for a changed row.
 */
#include "core/run/list_row_check.h"

#include <algorithm>
#include <cstdlib>

namespace kovalt {
namespace {

// A stamp text without a single digit counts as holding no time, and the time is then not
// compared.
bool StampHoldsTime(const RowStamp& stamp) {
  const std::string text = stamp.Text();
  for (const char c : text) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

struct Recorded {
  bool present = false;
  bool folder = false;
  std::uint64_t size = 0;
  std::int64_t seconds = 0;  // 0: not held
  const RowStamp* stamp = nullptr;
};

bool SameTime(const Recorded& recorded, const CGather& found, RowStampFormatter& stamps) {
  // Held seconds are compared exactly; only without them is the found time formatted and matched
  // against the row's text.
  if (recorded.seconds != 0) return recorded.seconds == found.time;
  if (recorded.stamp == nullptr || !StampHoldsTime(*recorded.stamp)) return true;
  return stamps.Format(found.time) == *recorded.stamp;
}

bool AsRecorded(const Recorded& recorded, const CGather& found, RowStampFormatter& stamps) {
  // An entry that is still missing matches whatever its size or time; a folder matches on presence
  // and type alone.
  if (recorded.present != (found.present != 0)) return false;
  if (!recorded.present) return true;
  if (recorded.folder != (found.folder != 0)) return false;
  if (recorded.folder) return true;
  return recorded.size == found.size && SameTime(recorded, found, stamps);
}

std::string Described(const CGather& found, RowStampFormatter& stamps) {
  if (found.present == 0) return "なし";
  if (found.folder != 0) return "フォルダ";
  return stamps.Format(found.time).Text() + " " + std::to_string(found.size) + " バイト";
}

std::string DescribedRecord(const Recorded& recorded, RowStampFormatter& stamps) {
  if (!recorded.present) return "なし";
  if (recorded.folder) return "フォルダ";
  std::string time = recorded.seconds != 0 ? stamps.Format(recorded.seconds).Text()
                     : recorded.stamp != nullptr ? recorded.stamp->Text()
                                                 : std::string();
  return time + " " + std::to_string(recorded.size) + " バイト";
}

void Note(std::string& changed, std::string_view side, const Recorded& recorded,
          const CGather& found, RowStampFormatter& stamps) {
  if (!changed.empty()) changed += ", ";
  changed.append(side)
      .append(" 比較時 ")
      .append(DescribedRecord(recorded, stamps))
      .append(" / 現在 ")
      .append(Described(found, stamps));
}

}  // namespace

ListRowCheck CheckListRow(const CResultRow& row, std::int32_t list_kind, const CGather& base,
                          const CGather& comp, int time_step, RowStampFormatter& stamps) {
  const bool folder = row.folder_flag != 0;
  // A delete list's base is expected to lack the entry. Its comparison entry is expected present,
  // as is an update list's unless the row is marked missing.
  Recorded base_recorded{list_kind != kListDelete, folder, row.base_size, row.base_time,
                         &row.base_stamp};
  Recorded comp_recorded{list_kind == kListDelete || (row.action_code & kCodeMissing) == 0,
                         folder, row.comp_size, row.comp_time, &row.comp_stamp};
  const bool base_as_recorded = AsRecorded(base_recorded, base, stamps);
  const bool comp_as_recorded = AsRecorded(comp_recorded, comp, stamps);
  if (base_as_recorded && comp_as_recorded) return {};

  bool done = false;
  if (list_kind == kListDelete) {
    done = comp.present == 0;
  } else if (base.present != 0 && comp.present != 0 && base.folder == comp.folder) {
    done = base.folder != 0 ||
           (base.size == comp.size && std::llabs(base.time - comp.time) < std::max(1, time_step));
  }
  if (done) return {ListRowState::kAlreadyDone, {}};

  ListRowCheck check{ListRowState::kChanged, {}};
  // Notes are joined with ", ", base side first.
  if (!base_as_recorded) Note(check.changed, "基準", base_recorded, base, stamps);
  if (!comp_as_recorded) Note(check.changed, "比較先", comp_recorded, comp, stamps);
  return check;
}

}  // namespace kovalt
