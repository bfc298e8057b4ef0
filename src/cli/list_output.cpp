/*
 * ShownRows passes the rows through a ResultListModel set to the set's display filter and maps
 * each list item back to its row index. WriteList prints those rows either as a table with status
 * lines or as one JSON object ending in a line break.
 */
#include "cli/list_output.h"

#include "cli/json_writer.h"
#include "cli/result_json.h"
#include "cli/table_printer.h"
#include "core/syncset/result_list.h"

namespace kovalt::cli {

std::vector<std::size_t> ShownRows(SyncSet& set) {
  ResultListModel model;
  std::int32_t filter = set.form.display_filter;
  // Delete lists fall back to filter 0 in place of filter 2 or higher.
  if (set.form.list_kind == kListDelete && filter >= 2) filter = 0;
  model.set_filter(filter);
  const std::size_t count = model.Refresh(set.doc.rows);
  std::vector<std::size_t> shown;
  shown.reserve(count);
  // Each item below count is taken to map to a row index.
  for (std::size_t item = 0; item < count; ++item) shown.push_back(*model.RowOf(item));
  return shown;
}

void WriteList(std::ostream& out, const SyncSet& set, const std::vector<std::size_t>& shown,
               const ListFormat& format) {
  if (format.json) {
    JsonWriter json(out);
    WriteListJson(json, set.doc.folders, set.form.list_kind, set.doc.rows, shown);
    json.EndLine();
    return;
  }
  WriteResultTable(out, set.doc.rows, shown, format.sizes, format.size_mode);
  out << StatusLines(shown.size());
}

}  // namespace kovalt::cli
