// CZipWriter: writes a ZIP archive so that the archive on disk is always a complete one. The
// entries go into a temporary file beside the archive, which is renamed over the archive when
// the writer closes; until then the old archive stays as it was, and a killed or failed run
// leaves it untouched. In add mode the temporary starts as a byte copy of the old archive and
// the new entries are added to it where its directory starts (an old archive that cannot be
// added to so is copied entry by entry, as stored); an archive target being rewritten keeps,
// after the files added, every entry of its old state that none of them replaces. Runs that
// add to one archive at once take turns through its lock (archive_lock.h): an archive is put
// in place only over the one it copied; else what is there now and this writer's own entries
// are copied together, so that no run's entries are lost.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/archive/zip_handles.h"
#include "core/archive/zip_status.h"
#include "core/base/copy_temp_name.h"
#include "core/rows/gather.h"

namespace kovalt {

class ZipDeflater;
struct EncodedName;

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

  // For an archive whose entries are paired by name with files when it is read back (a
  // comparison archive): a name that is not UTF-8 is refused with kNameNotUtf8, as it would be
  // read back decoded as CP932, never pair with its file, and be added again by every run.
  void SetPairedNames(bool paired) { paired_names_ = paired; }

  // Names the archive whose entries the writer keeps: when it closes, every entry of that
  // archive that no entry of this writer replaces (same decoded name) is copied after its
  // own entries (several of one name included), and the bytes in front of that archive's
  // first entry (a self-extractor's program) stay in front of the rewritten one. With
  // required, an unreadable keep archive makes Close fail and the archive on disk stays as it
  // was; without, the writer closes with its own entries only.
  void KeepEntriesOf(std::string keep_path, bool required);

  // Names the state the archive at the writer's path was in when the keep archive was copied
  // from it. If another run has put its own archive there since, Close keeps the entries of
  // that archive instead, read and replaced under the archive's exclusive lock, so that
  // neither run's entries are lost.
  void KeepLaterArchiveThan(const struct stat& copied_from) {
    live_state_ = copied_from;
    watch_live_ = true;
  }

  // Add: adds the file source_path as an entry named by the record's relative path (stored
  // as EncodeEntryName says: CP932 where it can, else UTF-8 with bit 11; a name holding '\'
  // is refused with kBackslashInName) with the record's time (DOS fields in local time, and
  // an extended timestamp, or an NTFS time field for a time that does not fit it). Returns 1
  // on success, 0 otherwise (LastStatus() tells why).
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

  // True while a temporary archive is being written.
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
  ZipStatus NameStatus(const EncodedName& name) const;
  bool OpenNow();
  bool OpenCopyOfOld(int old_fd);
  // Creates the temporary, beginning with the first prefix_size bytes of prefix_of.
  bool CreateTemporary(std::uint64_t prefix_size, const std::string& prefix_of);
  bool PutAddedArchive();
  bool AddTemporaryByCopy(std::size_t skip);
  ZipStatus CopyAllEntries(const std::string& from, bool skip_replaced, bool mark_replaced,
                           std::size_t skip = 0, std::size_t* copied = nullptr);

  std::string path_;
  int mode_ = kCreate;
  int save_count_ = 3;
  bool paired_names_ = false;
  std::string keep_path_;
  bool keep_required_ = false;
  struct stat live_state_ {};
  bool watch_live_ = false;
  std::string merge_target_;

  ZipHandle zip_;
  std::unique_ptr<ZipDeflater> deflater_;  // made at the first file added
  std::string folder_;     // the archive's folder
  std::string temp_path_;  // the temporary file being written
  bool had_old_ = false;   // an archive was there when the writer opened
  // Add mode: the temporary begins with copied_entries_ entries of the old archive, which
  // was in the state copied_state_ (copied_ false when that state is not known).
  bool copied_ = false;
  std::size_t copied_entries_ = 0;
  struct stat copied_state_ {};
  struct stat old_state_ {};  // the old archive as the writer found it (owner, mode)
  bool write_failed_ = false;  // the temporary may hold an entry whose bytes are not whole
  int added_ = 0;
  bool opened_once_ = false;
  // Decoded names of this writer's entries (no leading separator; folders end with '/').
  std::unordered_set<std::string> written_names_;
  ZipStatus status_ = ZipStatus::kOk;
  std::string note_;
  CopyTempNamer temp_names_;
};

}  // namespace kovalt
