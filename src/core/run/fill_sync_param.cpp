/*
 * Prepares the run's CSyncParam from a sync set before a run. Values come from the set's form and
 * document, from the global settings and from the data paths. RunCompareSettings takes the compare
 * method from the form when the form embeds its own, else from the global settings. FillSyncParam
 * copies the remaining options and stamps the start time. It clears the state a previous run left:
 * list mode, selection, log text, pending rows, counters, filters and target lists. It also
 * rewrites the form's own option flags.
 */
#include "core/run/fill_sync_param.h"

namespace kovalt {

// Only embedded == 1 selects the form's values; any other value uses the global ones, with a
// nonzero bIsSumCheck becoming exception 1.
CompareSettings RunCompareSettings(const FormValues& form, const GlobalSettings& s) {
  CompareSettings c;
  if (form.compare.embedded == 1) {
    c.method = form.compare.method;
    c.difidx = form.compare.difidx;
    c.exception = form.compare.exception;
    c.limit_index = form.compare.limit_index;
  } else {
    c.method = s.ICMP;
    c.difidx = s.DIFIDX;
    c.exception = static_cast<std::uint8_t>(s.bIsSumCheck != 0);
    c.limit_index = s.IOVERSIZE;
  }
  // The FTP comparison and the remaining switches always come from the global settings, whatever
  // the form holds.
  c.ftp_method = s.ICMPFTP;
  c.ftp_exception = static_cast<std::uint8_t>(s.bIsSumCheckFTP != 0);
  c.ftp_limit_index = s.IOVERSIZEFTP;
  c.think_char_large = static_cast<std::uint8_t>(s.ThinkCharLarge != 0);
  c.force_small_copy = static_cast<std::uint8_t>(s.ForceSmallCopyOn());
  return c;
}

void FillSyncParam(CSyncParam& p, SyncSet& set, const GlobalSettings& s, const DataPaths& data,
                   std::time_t now) {
  FormValues& form = set.form;
  CKovaltDoc& doc = set.doc;

  p.owned = false;
  p.list_mode = false;
  p.listed_rows.clear();
  p.selected_items.reset();
  // Duplicate copy and subfolder operation come from the form; other bits stay as they were.
  form.option_flags = (form.option_flags & ~(kOptDuplicateCopy | kOptSubfolders)) |
                      (form.duplicate_copy != 0 ? kOptDuplicateCopy : 0u) |
                      (form.subfolder_operation != 0 ? kOptSubfolders : 0u) | kOptOverwrite;
  // The form's flags were just rewritten and are taken as they now stand, so kOptOverwrite is
  // always on. With duplicate_copy 1 and subfolder_operation 0, kOptDuplicateCopy and
  // kOptOverwrite are set and kOptSubfolders cleared.
  p.option_flags = form.option_flags;
  p.folders = doc.folders;
  // The run keeps a pointer to the set's document, so the set must outlive the run.
  p.doc = &doc;

  p.extension_mode = form.extension_mode;
  p.file_name_mode = form.file_name_mode;
  p.folder_name_mode = form.folder_name_mode;
  p.compressed_backup = form.compressed_backup;
  p.include_subfolders = form.include_subfolders;
  // Attribute operation is on only when the form value is exactly 1.
  p.attribute_operation = static_cast<std::uint8_t>(form.attribute_operation == 1);
  p.attribute_handling = s.ATTRIBUTE;
  p.archive_location_mode = doc.archive_location_mode;
  p.fixed_archive_folder = doc.fixed_archive_folder;
  p.archive_name_mode = doc.archive_name_mode;
  p.fixed_archive_name = doc.fixed_archive_name;
  p.backup_method = doc.backup_method;
  p.create_log = doc.create_log;
  p.archive_format = doc.archive_format;
  p.start_time = now;
  p.log_settings = form.log_settings;
  p.fixed_log_name = form.fixed_log_name;
  p.log_text.clear();
  p.sort_after_run = s.EXECSORT;
  p.compare = RunCompareSettings(form, s);
  p.back_ends.ftp.log_output = s.FTPLogFileOutput;
  p.back_ends.ftp.client_kind = s.iFtpMode;
  // Encode conversion is always off for a run prepared here.
  p.back_ends.local.encode_conversion = 0;
  p.list_kind = form.list_kind;
  // Confirm is always on; the subfolder delete question is enabled only when bSubfolderDelchk is
  // exactly 1.
  p.confirm = true;
  p.subfolder_delete_check = s.bSubfolderDelchk == 1;
  p.back_ends.archive.cab_media_size = s.media_size_bytes;
  p.back_ends.archive.save_count = s.MAX_ESCF;
  p.back_ends.local.acl_copy = s.ACLCOPY;
  p.fsync = s.FSYNC;
  p.strict_drive_check = s.STRICT;
  p.size_mode = s.SIZE_MODE;
  p.file_name_sort = s.FILE_NAME;
  if (p.pending_rows) p.pending_rows->Clear();

  // Per-run counters and collections start from zero or empty, and case sensitivity starts off.
  p.base_file_count = 0;
  p.depth = 0;
  p.rows_existed = false;
  p.case_sensitive = false;
  p.recycle_prefix.clear();
  p.filter_regexes.Clear();
  p.empty_base_guarded = 0;
  p.unread_places.clear();
  p.unfinished_targets.clear();
  p.roots.reset();
  p.targets.clear();
  p.data_folder = data.folder;
  p.log_folder = data.LogFolder();
}

}  // namespace kovalt
