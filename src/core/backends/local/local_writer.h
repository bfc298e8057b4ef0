// A file of a local target being written: the bytes go into a temporary file beside it (named
// as every copy names its temporaries, so that listings leave it out and a later run can tell
// a leftover), which takes its times and permission bits and is renamed over the file at
// Commit. Uncommitted, the temporary is removed and the old file stays.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/backends/local/local_place.h"
#include "core/target/target_writer.h"

namespace kovalt {

struct LocalWriteRequest {
  std::string path;  // the clean relative path, for texts
  WriteOptions options;
  bool fsync = false;  // the file and its folder are flushed before the write counts
  // The source of a copy between local targets: a new file takes its owner where the copier
  // may give it (a replaced file keeps the owner it had).
  std::optional<struct stat> source;
};

class LocalWriter final : public TargetWriter {
 public:
  // A writer of entry place.name, not begun: LookAtOld and MakeTemp begin it (Open does both).
  LocalWriter(LocalPlace place, LocalWriteRequest request) noexcept;
  ~LocalWriter() override;
  LocalWriter(const LocalWriter&) = delete;
  LocalWriter& operator=(const LocalWriter&) = delete;

  // Makes the temporary file for entry place.name; next_temp_name gives fresh names.
  static TargetResult<std::unique_ptr<LocalWriter>> Open(
      LocalPlace place, LocalWriteRequest request,
      const std::function<std::string()>& next_temp_name);

  // Looks at the entry to be replaced: a folder is kIsAFolder, a read-only file kReadOnly.
  TargetStatus LookAtOld();
  // Makes the temporary file; next_temp_name gives fresh names.
  TargetStatus MakeTemp(const std::function<std::string()>& next_temp_name);

  TargetStatus Write(std::string_view bytes) override;
  TargetStatus Commit() override;

  // The temporary file, open for writing.
  int Fd() const { return file_.Get(); }

 private:
  // Gives the temporary (open as fd) the old file's owner, or the source's; a change the
  // copier may not make fails harmlessly.
  void SetOwner(int fd) const;
  // Renames the temporary over the entry. Where the caller found nothing there, an entry put
  // there since is dealt with as LookAtOld deals with one, not simply replaced.
  TargetStatus PutInPlace();

  LocalPlace place_;
  LocalWriteRequest request_;
  std::string temp_name_;
  fs::UniqueFd file_;
  bool had_old_ = false;
  struct stat old_ {};
  bool done_ = false;  // committed, or failed past repair
};

}  // namespace kovalt
