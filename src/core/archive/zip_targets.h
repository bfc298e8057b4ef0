// The ZIP archives a run uses as folder targets: readers of the archives it extracts from and
// the writers of the comparison archives it adds to. A comparison archive that exists is
// first saved under its next "-sav%d" name (MAX_ESCF names in rotation); its writer then
// rewrites it with the files of the run plus every entry of the saved copy that they do not
// replace. When no copy can be saved, the run's files go into a "-new%d" archive that is
// merged into the target when the run's archives are released. Nothing on disk changes before
// that release: readers see each archive as it was when the run began.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/archive/zip_reader.h"
#include "core/archive/zip_writer.h"

namespace kovalt {

struct CSyncParam;

// Log lines of the release, followed by the archive path and a reason.
inline constexpr std::string_view kZipNotWrittenLog = "ZIP archive could not be written: ";
inline constexpr std::string_view kZipMergeFailedLog =
    "ZIP archive merge failed, the run's files stay in ";
inline constexpr std::string_view kZipNoteLog = "ZIP archive note: ";

// Prepares writer (not yet opened) for the comparison archive at archive_path as a run writes
// archive targets: an existing archive is first saved under its next "-sav%d" name (save_count
// names in rotation) and rewritten with the new entries plus every old one they do not
// replace; when no copy can be saved, the writer writes a "-new%d" archive that its Finish
// merges into the target. Names that are not UTF-8 are refused (CZipWriter::SetPairedNames).
void PrepareTargetWriter(CZipWriter& writer, const std::string& archive_path, int save_count);

class ZipTargets {
 public:
  ZipTargets() = default;
  ZipTargets(const ZipTargets&) = delete;
  ZipTargets& operator=(const ZipTargets&) = delete;

  // Returns the reader of the archive at path, made on first use.
  CZipReader& Reader(const std::string& archive_path);

  // Returns the writer of the comparison archive at path, prepared on first use: the saved
  // copy is made then, or the "-new" archive chosen when it cannot be.
  CZipWriter& Writer(const std::string& archive_path, const CSyncParam& param);

  // True when the run has a writer for the archive at path.
  bool IsWritten(const std::string& archive_path) const;

  // Completes every comparison archive the run wrote (and merges the "-new" ones), then
  // closes the readers. Returns false when one could not be completed; the reasons go to the
  // run log.
  bool Release(CSyncParam& param);

 private:
  std::map<std::string, std::unique_ptr<CZipReader>> readers_;
  std::map<std::string, std::unique_ptr<CZipWriter>> writers_;
};

}  // namespace kovalt
