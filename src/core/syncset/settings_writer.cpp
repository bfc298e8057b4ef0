/*
 * Serializes a sync set in the newest settings layout and saves it. WriteSettings emits the items
 * in the fixed order the reader expects. The saved row list goes between the log items and the
 * version marker, but only when the list is to be saved. The version items follow, closed by the
 * end marker. SaveSettingsFile calls PushFormIntoDoc, checks the row count and then the total size
 * against the reader's limits, and writes the file atomically.
 */
#include "core/syncset/settings_writer.h"

#include "core/rows/compare_block.h"
#include "core/rows/display_filter.h"
#include "core/rows/stored_row.h"
#include "core/syncset/settings_limits.h"
#include "core/syncset/settings_markers.h"
#include "core/syncset/settings_stream.h"
#include "platform/fs/atomic_file.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

// The log settings item holds the five digits only: a longer text would end the reading
// of the file there, losing every item after it.
constexpr std::size_t kLogSettingsUnits = 5;

// Returns the indexes of the rows the saved list holds, in list order.
std::vector<std::size_t> SavedRows(const SyncSet& set, const SettingsWriteOptions& options) {
  const std::vector<CResultRow>& rows = set.doc.rows;
  // Rows passed in by the caller take precedence over those the display filter selects; indexes
  // past the rows and rows StorableRow rejects are dropped, so the count written matches the rows
  // written.
  std::vector<std::size_t> shown =
      options.shown_rows ? *options.shown_rows : ShownRows(rows, set.form.display_filter);
  std::erase_if(shown, [&](std::size_t i) { return i >= rows.size() || !StorableRow(rows[i]); });
  return shown;
}

bool SavesList(const SyncSet& set, const SettingsWriteOptions& options) {
  // Needs both the save_list option and form.list_edited set.
  return options.save_list && set.form.list_edited != 0;
}

void WriteSavedList(SettingsOutput& out, const SyncSet& set,
                    const SettingsWriteOptions& options) {
  const std::vector<CResultRow>& rows = set.doc.rows;
  const std::vector<std::size_t> shown = SavedRows(set, options);
  // The order the reader expects: marker, count, fixed-size rows, LOOP_END, then the list kind.
  out.Narrow(kMarkEditList);
  out.Int(static_cast<std::int32_t>(shown.size()));
  for (std::size_t i : shown) {
    const StoredRow stored =
        StoreRow(PrepareRowForSave(rows[i], set.form.list_kind, options.leave_date));
    out.Raw({stored.data(), stored.size()});
  }
  out.Narrow(kMarkLoopEnd);
  out.Int(set.form.list_kind);
}

}  // namespace

std::string WriteSettings(const SyncSet& set, const SettingsWriteOptions& options) {
  const CKovaltDoc& doc = set.doc;
  const FormValues& form = set.form;
  SettingsOutput out;
  // A bare count and wide strings; the folders' check flags come later, and only if folder check
  // boxes are on.
  out.Int(static_cast<std::int32_t>(doc.folders.size()));
  for (const CChkString& folder : doc.folders) out.Wide(folder.address);
  out.StringList(doc.ext_only);
  out.Int(doc.include_subfolders);
  out.Wide(doc.backup_summary);
  out.Int(doc.duplicate_copy);
  out.Int(form.subfolder_operation);
  out.Int(form.extension_mode);
  out.Int(doc.archive_location_mode);
  out.Wide(doc.fixed_archive_folder);
  out.Int(doc.archive_name_mode);
  out.Wide(doc.fixed_archive_name);
  out.Int(doc.backup_method);
  out.Int(doc.create_log);
  out.Int(doc.compressed_backup);
  out.Narrow(text::CutToUtf16Units(form.log_settings, kLogSettingsUnits));
  out.Wide(form.fixed_log_name);
  if (SavesList(set, options)) WriteSavedList(out, set, options);
  out.Narrow(kMarkVer207);
  out.Int(form.attribute_operation);
  const bool embedded = form.compare.embedded != 0;
  // A word flag tells the reader whether the fixed-size compare block follows.
  out.Word(embedded ? 1 : 0);
  if (embedded) {
    const auto block = StoreCompareBlock(form.compare);
    out.Raw({block.data(), block.size()});
  }
  out.Int(form.size_column);
  for (std::int32_t width : form.result_column_widths) out.Int(width);
  out.Int(form.folder_column_width);
  out.Int(form.folder_check_boxes);
  if (form.folder_check_boxes != 0) {
    out.Int(static_cast<std::int32_t>(doc.folders.size()));
    // One byte per folder; the reader applies them only when this count equals its own folder
    // count.
    for (const CChkString& folder : doc.folders) out.Byte(folder.check ? 1 : 0);
  }
  out.StringList(doc.ext_except);
  out.StringList(doc.name_only);
  out.StringList(doc.name_except);
  out.Int(form.file_name_mode);
  out.StringList(doc.folder_name_only);
  out.StringList(doc.folder_name_except);
  out.Int(form.folder_name_mode);
  // The reader stops after the display filter at an "A" and at once at the end marker, so "B"
  // makes it read on through the ACL items to the end marker.
  out.Narrow(kMarkB);
  out.Int(form.display_filter);
  out.Narrow(kMarkB);
  out.Int(form.acl_copy);
  out.Narrow(kMarkB);
  out.Narrow(kMarkB);
  // The reader reads this int and drops it.
  out.Int(static_cast<std::int32_t>(doc.folder_name_except.size()));
  out.Narrow(kMarkEnd);
  return out.Bytes();
}

bool SaveSettingsFile(const std::filesystem::path& path, SyncSet& set,
                      const SettingsWriteOptions& options, std::error_code& ec) {
  PushFormIntoDoc(set);
  // A file the reader would refuse is not written; the row count is checked first so that
  // a list of millions of rows is never assembled in memory.
  const auto too_large = [&ec] {
    ec = std::make_error_code(std::errc::file_too_large);
    return false;
  };
  if (SavesList(set, options) && SavedRows(set, options).size() > kMaxSavedRows) {
    return too_large();
  }
  const std::string bytes = WriteSettings(set, options);
  // Even with the rows in bounds, the other items can pass the reader's limit; such a file is not
  // written.
  if (bytes.size() > kMaxSettingsFileBytes) return too_large();
  return fs::WriteFileAtomically(path, bytes, ec);
}

}  // namespace kovalt
