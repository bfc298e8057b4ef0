/*
 * Marks the list as edited and saves the settings file holding only the shown rows, with the time
 * texts left unchanged. Shown rows that StorableRow rejects are counted first, so the messages can
 * report them and the number actually saved.
 */
#include "cli/list_save.h"

#include <system_error>

#include "cli/exit_status.h"
#include "core/rows/stored_row.h"
#include "core/syncset/settings_writer.h"

namespace kovalt::cli {

int SaveList(const std::string& path, SyncSet& set, const std::vector<std::size_t>& shown,
             bool quiet, std::ostream& err) {
  set.form.list_edited = 1;
  SettingsWriteOptions options;
  options.save_list = true;
  options.leave_date = true;
  options.shown_rows = shown;
  std::size_t left_out = 0;
  for (const std::size_t i : shown) {
    // An index beyond the row count is not counted as left out.
    if (i < set.doc.rows.size() && !StorableRow(set.doc.rows[i])) ++left_out;
  }
  std::error_code ec;
  if (!SaveSettingsFile(path, set, options, ec)) {
    err << "kovalt-cli: " << path << ": the list cannot be saved: " << ec.message() << '\n';
    return kExitUsage;
  }
  if (left_out > 0) {
    err << "kovalt-cli: " << left_out
        << " rows were left out of the saved list: their paths are too long for it, are not "
           "UTF-8 or hold \"..\\\"\n";
  }
  if (!quiet) {
    // For example, 10 shown rows with 2 left out report 8 saved.
    err << "kovalt-cli: " << shown.size() - left_out << " rows saved in " << path << '\n';
  }
  return kExitDone;
}

}  // namespace kovalt::cli
