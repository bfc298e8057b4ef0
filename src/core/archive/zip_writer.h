// CZipWriter: writes a ZIP archive so that a killed or failed run never leaves less than the
// old archive. A new or rewritten archive is written into a temporary file beside it, which is
// renamed over it when the writer closes; an archive target being rewritten keeps, after the
// files added, every entry of its old state that none of them replaces. In add mode (backups)
// the new entries, too, go into a temporary archive while the run works, and the old archive
// stays as it was; when the writer closes they are copied, as stored, into the old archive in
// place (where its directory starts, the directory written again after them), behind a
// journal that holds the old directory (zip_append_journal.h): an add that fails or is killed
// then is undone by the next opener. An old archive that cannot be added to so (no ZIP64 end
// records past 65,534 entries, a stub in front, a comment) is copied whole instead. Runs that
// add to the same archive at once take turns through its lock (archive_lock.h): none reads
// another's add half done, undoes it, or puts an archive in place over one it has not read.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/archive/archive_lock.h"
#include "core/archive/zip_handles.h"
#include "core/archive/zip_status.h"
#include "core/compare/gather.h"
#include "core/run/copy_temp_name.h"

namespace kovalt {

class ZipDeflater;

class CZipWriter {
 public:
  static constexpr int kCreate = 0;  // a new, empty archive replaces what is there
  static constexpr int kAdd = 2;     // an existing archive is extended

  CZipWriter();
  // Closes the writer (Close) when it is still open.
  ~CZipWriter();
  CZipWriter(const CZipWriter&) = delete;
  CZipWriter& operator=(const CZipWriter&) = delete;

  // Open: takes the archive path and the open mode (kCreate or kAdd) and, with open_now,
  // opens at once; otherwise the first Add opens. Returns false when it was to be opened and
  // cannot be. An existing archive that add mode cannot read is not overwritten: it is
  // renamed to its next saved-copy name ("-sav%d", see SetSaveCount) and a new one begun.
  bool Open(std::string archive_path, int mode, bool open_now);

  // The number of saved-copy names a damaged archive of add mode rotates through (MAX_ESCF).
  void SetSaveCount(int count) { save_count_ = count; }

  // Names the archive whose entries the writer keeps: when it closes, every entry of that
  // archive that no entry of this writer replaces (same decoded name) is copied after its
  // own entries. With required, an unreadable keep archive makes Close fail and the archive
  // on disk stays as it was; without, the writer closes with its own entries only.
  void KeepEntriesOf(std::string keep_path, bool required);

  // Add: adds the file source_path as an entry named by the record's relative path (stored
  // as EncodeEntryName says: CP932 where it can, else UTF-8 with bit 11; a name holding '\'
  // is refused with kBackslashInName) with the record's time (DOS fields in local time, and
  // an extended timestamp). Returns 1 on success, 0 otherwise (LastStatus() tells why).
  int Add(std::string_view source_path, const CGather& record);

  // Adds a folder entry ("sub/") for a folder record. Returns 1 or 0.
  int AddFolder(const CGather& record);

  // Counts the entry named relative_path as replaced although this writer adds it under
  // another spelling (the same file where pairing ignored letter case): it is not kept.
  void Replaces(std::string_view relative_path);

  // Copies every entry of the archive at path as it is stored, as entries of this writer,
  // but its first skip entries. Returns kOk, or why it failed (the entries copied so far
  // stay).
  ZipStatus AddEntriesOf(const std::string& path, std::size_t skip = 0);

  // Close: writes the archive's directory and puts the complete archive in place of the old
  // one (the rename; an existing archive keeps its permission bits). Returns true when that
  // succeeded or nothing was opened; on false the old archive is unchanged and the temporary
  // file is gone.
  bool Close();

  // Ends the writer without touching the archive on disk: the temporary file is removed.
  void Discard();

  // Sets the merge flag: this writer's archive ("-new") stands in for the archive target at
  // target_path and is merged into it by Finish.
  void SetMergeTarget(std::string target_path) { merge_target_ = std::move(target_path); }

  // Finish: the merge of a "-new" archive, after Close: the target is rewritten with every
  // entry of this archive plus every entry of its own that none of them replaces; only when
  // that complete archive is in place is the "-new" file removed. Returns true when merged
  // (or nothing was to be merged); on false both files stay as they are.
  bool Finish();

  // True while an archive is being written.
  bool IsOpen() const { return static_cast<bool>(zip_); }
  // Returns the archive path given to Open.
  const std::string& Path() const { return path_; }
  // Returns the archive target a "-new" archive stands in for (empty for any other).
  const std::string& MergeTarget() const { return merge_target_; }
  // Returns the number of entries this writer added (copied ones of AddEntriesOf included).
  int AddedCount() const { return added_; }
  // Returns why the last call failed (kOk after a success).
  ZipStatus LastStatus() const { return status_; }
  // A note for the run log about what the writer did besides writing (a damaged archive set
  // aside, entries that could not be kept); empty when there is none.
  const std::string& Note() const { return note_; }

 private:
  bool OpenNow();
  bool CanAddInPlace(const std::string& old_path);
  bool AddTemporaryInPlace();
  bool OpenInPlace();
  bool CloseInPlace();
  bool AddTemporaryByCopy(std::size_t skip);
  bool PutAddedArchive();
  ZipStatus CopyAllEntries(const std::string& from, bool skip_replaced, bool mark_replaced,
                           std::size_t skip = 0, std::size_t* copied = nullptr);

  std::string path_;
  int mode_ = kCreate;
  int save_count_ = 3;
  std::string keep_path_;
  bool keep_required_ = false;
  std::string merge_target_;

  ZipHandle zip_;
  std::unique_ptr<ZipDeflater> deflater_;  // made at the first file added
  std::string folder_;     // the archive's folder
  std::string temp_path_;  // the temporary file being written
  bool had_old_ = false;   // an archive was there when the writer opened
  bool add_at_close_ = false;  // the temporary's entries go into the old archive at Close
  bool in_place_ = false;      // the archive itself is open for adding, behind a journal
  ArchiveLock in_place_lock_;  // held while in_place_, and until the journal is gone
  bool checked_ = false;        // checked_state_ holds the old archive as last checked
  struct stat checked_state_ {};
  // Add mode over an archive that cannot be added to in place: the temporary begins with
  // copied_entries_ entries copied from it, in the state copied_state_.
  std::size_t copied_entries_ = 0;
  bool copied_ = false;
  struct stat copied_state_ {};
  mode_t old_mode_ = 0;
  int added_ = 0;
  bool opened_once_ = false;
  // Decoded names of this writer's entries (no leading separator; folders end with '/').
  std::unordered_set<std::string> written_names_;
  ZipStatus status_ = ZipStatus::kOk;
  std::string note_;
  CopyTempNamer temp_names_;
};

}  // namespace kovalt
