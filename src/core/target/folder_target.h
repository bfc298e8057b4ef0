// FolderTarget: one connected folder entry of a sync set (a local folder, an archive file, a
// share, an FTP site), reached through the operations a run needs. Paths are relative to the
// entry's root in the run's form: "name.txt" for an entry in the root, "/sub/name.txt" deeper
// ("sub/name.txt" is taken too); "" names the root. A path holding an empty component, "." or
// ".." is refused with kBadPath: nothing outside the root is ever reached.
//
// Every failure is a TargetError carrying the back end's own code and text. Readers and
// writers a target hands out must go before the target does, and before its Finish.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/target/copy_control.h"
#include "core/target/target_entry.h"
#include "core/target/target_reader.h"
#include "core/target/target_result.h"
#include "core/target/target_traits.h"
#include "core/target/target_writer.h"

namespace kovalt {

class FolderTarget {
 public:
  virtual ~FolderTarget() = default;

  virtual const TargetTraits& Traits() const = 0;
  // The address the target was connected with, for texts.
  virtual const std::string& Address() const = 0;

  // Lists one folder: every entry in bytewise order of its name, or an error; never part of a
  // listing ("." and ".." are not listed). Archives list writes only after Finish.
  virtual TargetResult<std::vector<TargetEntry>> List(std::string_view folder) = 0;

  // Looks up one entry (the root for "").
  virtual TargetResult<TargetEntry> Lookup(std::string_view path) = 0;

  // Opens a file for reading. A link is refused with kIsALink: its target is never read.
  virtual TargetResult<std::unique_ptr<TargetReader>> OpenRead(std::string_view path) = 0;

  // Begins writing a file through a temporary; the folder holding it must be there (archives
  // have none to make). A folder in the way is kIsAFolder; a read-only file kReadOnly.
  virtual TargetResult<std::unique_ptr<TargetWriter>> OpenWrite(std::string_view path,
                                                                const WriteOptions& options) = 0;

  // Makes a folder whose parent is there; one that is there already is success.
  virtual TargetStatus MakeFolder(std::string_view path) = 0;

  // Removes a file or a link (RemoveFile), or an empty folder (RemoveFolder).
  virtual TargetStatus RemoveFile(std::string_view path) = 0;
  virtual TargetStatus RemoveFolder(std::string_view path) = 0;

  // Sets the modification time of an entry; a link's own time.
  virtual TargetStatus SetTime(std::string_view path, TargetTime modified) = 0;
  // Sets the permission bits of a file or folder (never through a link).
  virtual TargetStatus SetPermissions(std::string_view path, std::uint32_t permissions) = 0;

  // Symbolic links, where the target keeps them (kLinks): the text a link holds, and a new
  // link put in place as a write is.
  virtual TargetResult<std::string> ReadLink(std::string_view path);
  virtual TargetStatus WriteLink(std::string_view path, std::string_view link_text,
                                 const WriteOptions& options);

  // The copy of file source_path of source, a target of the same back end, to path here,
  // when both have kKernelCopy; kUnsupported otherwise, and CopyEntry copies the bytes itself.
  virtual TargetResult<CopiedEntry> CopyFromSameBackEnd(FolderTarget& source,
                                                        std::string_view source_path,
                                                        std::string_view path,
                                                        const CopyControl& control);

  // Another instance of the target, for a helper thread of a run to read the same entries
  // from while this one is read on its own thread; nullptr where the target has none (the run
  // then reads it on one thread). It is connected at its first use.
  virtual std::unique_ptr<FolderTarget> OpenReadingTwin();

  // Ends the run's work on the target: an archive writes its directory and takes the place
  // of the old one, a remote back end closes its connection. The target may be used again.
  virtual TargetStatus Finish() = 0;

 protected:
  // The refusal of an operation the target cannot do ("removing entries").
  TargetError Unsupported(std::string_view what, std::string_view path) const;
};

}  // namespace kovalt
