// The create-archive commands of the main form: the files of result rows, read from one folder
// entry, packed into one LZH archive. An existing archive is added to; an entry of the same
// name is replaced.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/rows/result_row.h"

namespace kovalt {

// The name the file dialog proposes for a folder entry's archive: the folder's last component
// and ".LZH", "RootFs.LZH.LZH" for the root.
std::string ListArchiveDefaultName(std::string_view folder_address);

struct ListArchiveRequest {
  std::string folder_address;  // the folder entry the rows' files are read from
  std::string archive_path;    // the LZH archive to write
  // false: entries are named by the file name alone (a later row of a name replaces the
  // earlier); true: by the folder's last component, "/" and the relative path.
  bool with_folder_name = false;
};

enum class ListArchiveStatus {
  kWritten,            // the archive holds the stored rows
  kNothingStored,      // no row could be stored: the archive was left as it was (or not made)
  kRefused,            // an FTP path: archives are never written to or read from FTP sites
  kFolderUnreadable,   // the folder entry cannot be reached
  kArchiveUnreadable,  // an existing archive that is damaged or not an LZH archive
  kWriteFailed,        // the archive could not be written; it stays as it was
};

enum class ListArchiveOutcome {
  kStored,
  kReplaced,   // stored, then replaced by a later row of the same entry name
  kFolderRow,  // folder rows are passed over
  kMissing,    // the file is not in the folder
  kNotAFile,   // a folder, a symbolic link or a special file stands at the row's path
  kFailed,     // the file could not be read or its name cannot be stored (see text)
};

struct ListArchiveRowNote {
  std::size_t row = 0;  // index into the rows handed in
  ListArchiveOutcome outcome = ListArchiveOutcome::kStored;
  std::string entry;  // the entry name the row was (or would have been) stored under
  std::string text;   // kFailed: what went wrong, for the log
};

struct ListArchiveResult {
  ListArchiveStatus status = ListArchiveStatus::kNothingStored;
  std::string error;  // what went wrong for a status other than kWritten and kNothingStored
  int stored = 0;     // entries written from the rows (replaced rows not counted)
  std::vector<ListArchiveRowNote> rows;  // one note per row handed in, in the order given
};

// Packs the files of rows[order[0]], rows[order[1]], ... (relative to the folder entry) into
// the archive. A local folder is read directly, a ZIP, CAB or LZH archive entry through its
// folder target; shares, LAN profiles and FTP sites are not reached. The archive is written
// once, under a temporary name renamed into place.
ListArchiveResult CreateListArchive(const ListArchiveRequest& request,
                                    const std::vector<CResultRow>& rows,
                                    const std::vector<std::size_t>& order);

}  // namespace kovalt
