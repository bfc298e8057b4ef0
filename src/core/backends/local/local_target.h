// LocalTarget: a local folder as a folder target. Its root is the run's open root descriptor
// (RunRoots): everything below is reached from it component by component, never through a
// link, so nothing swapped in while a run works can lead it outside the folder. A comparison
// folder that is not there yet is made when something is first written into it (with
// make_missing_root). Writes go through a temporary renamed over the file; copies between two
// local targets are the kernel's (copy_file_range).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "core/backends/local/local_place.h"
#include "core/base/copy_temp_name.h"
#include "core/target/folder_target.h"

namespace kovalt {

class RunRoots;

struct LocalTargetOptions {
  bool fsync = false;              // FSYNC: writes reach the disk before they count as done
  bool make_missing_root = false;  // a missing root is made by the first write or MakeFolder
  mode_t folder_mode = 0777;       // of folders made (less the umask)
};

class LocalTarget final : public FolderTarget {
 public:
  // The folder entry `index` of the run's roots (RunRoots::Set has been called for it).
  LocalTarget(std::shared_ptr<RunRoots> roots, std::size_t index, LocalTargetOptions options);
  ~LocalTarget() override;

  // A local target of its own for the absolute folder path: its root is opened now (or, for a
  // folder that is not there, its parent, to make it in later).
  static TargetResult<std::unique_ptr<LocalTarget>> Open(std::string folder,
                                                         LocalTargetOptions options);

  const TargetTraits& Traits() const override { return traits_; }
  const std::string& Address() const override;

  TargetResult<std::vector<TargetEntry>> List(std::string_view folder) override;
  TargetResult<TargetEntry> Lookup(std::string_view path) override;
  TargetResult<std::unique_ptr<TargetReader>> OpenRead(std::string_view path) override;
  TargetResult<std::unique_ptr<TargetWriter>> OpenWrite(std::string_view path,
                                                        const WriteOptions& options) override;
  TargetStatus MakeFolder(std::string_view path) override;
  TargetStatus RemoveFile(std::string_view path) override;
  TargetStatus RemoveFolder(std::string_view path) override;
  TargetStatus SetTime(std::string_view path, TargetTime modified) override;
  TargetStatus SetPermissions(std::string_view path, std::uint32_t permissions) override;
  TargetResult<std::string> ReadLink(std::string_view path) override;
  TargetStatus WriteLink(std::string_view path, std::string_view link_text,
                         const WriteOptions& options) override;
  TargetResult<CopiedEntry> CopyFromSameBackEnd(FolderTarget& source,
                                                std::string_view source_path,
                                                std::string_view path,
                                                const CopyControl& control) override;
  TargetStatus Finish() override { return {}; }

 private:
  // Returns the open root, made first when create is set and it is missing and may be made;
  // kNotFound when the folder is not there.
  TargetResult<int> Root(bool create);
  // The clean path and the place of the entry it names, for an operation that changes it.
  TargetResult<LocalPlace> PlaceOf(std::string_view clean, bool create_root, int flags);
  std::string NextTempName();
  // Opens file `clean` for reading without following a link; its status in st.
  TargetResult<fs::UniqueFd> OpenFile(std::string_view clean, struct stat& st);

  std::shared_ptr<RunRoots> roots_;
  std::size_t index_;
  LocalTargetOptions options_;
  TargetTraits traits_;
  std::mutex namer_lock_;
  CopyTempNamer namer_;
};

}  // namespace kovalt
