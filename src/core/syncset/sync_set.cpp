/*
 * Keeps the form's four mirrors and the document in step: PushFormIntoDoc copies them down before
 * a settings file is written, and PullDocIntoForm copies them up after a load and consumes the
 * saved-list flag. ComputeOptionFlags reads the form alone, and RebuildRowIndex recreates the row
 * lookup from the rows as they now stand.
 */
#include "core/syncset/sync_set.h"

namespace kovalt {

SyncSet NewSyncSet(std::int32_t archive_format, bool new_include_size) {
  SyncSet set(archive_format);
  if (new_include_size) set.form.size_column = 1;
  return set;
}

void PushFormIntoDoc(SyncSet& set) {
  set.doc.compressed_backup = set.form.compressed_backup;
  set.doc.backup_summary = set.form.backup_summary;
  set.doc.include_subfolders = set.form.include_subfolders;
  set.doc.duplicate_copy = set.form.duplicate_copy;
}

bool PullDocIntoForm(SyncSet& set) {
  set.form.include_subfolders = set.doc.include_subfolders;
  set.form.compressed_backup = set.doc.compressed_backup;
  set.form.backup_summary = set.doc.backup_summary;
  set.form.duplicate_copy = set.doc.duplicate_copy;
  const bool show_saved = set.doc.saved_list_loaded;
  // Cleared so that only the first pull after a load reports the saved list; a second call returns
  // false.
  set.doc.saved_list_loaded = false;
  return show_saved;
}

std::uint32_t ComputeOptionFlags(const FormValues& form) {
  // Overwrite is set whatever the form holds: duplicate_copy 1 with subfolder_operation 0 gives
  // 0x1 | 0x2 = 3.
  std::uint32_t flags = kOptOverwrite;
  if (form.duplicate_copy != 0) flags |= kOptDuplicateCopy;
  if (form.subfolder_operation != 0) flags |= kOptSubfolders;
  return flags;
}

void RebuildRowIndex(CKovaltDoc& doc) {
  doc.row_index.clear();
  doc.row_index.reserve(doc.rows.size());
  for (std::size_t i = 0; i < doc.rows.size(); ++i) {
    const CResultRow& row = doc.rows[i];
    // The first row of a key wins, as when the rows were added one by one.
    doc.row_index.TryEmplace(doc.rows, row.folder_letter - 64, row.relative_path.String(), i);
  }
}

}  // namespace kovalt
