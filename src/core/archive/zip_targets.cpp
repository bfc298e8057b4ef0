/*
 * Holds one reader and one writer per archive path for a run, each made on first request and all
 * dropped together by Release. A writer for an existing archive first copies it to a rotated saved
 * name, then writes a fresh archive at the path and keeps old entries from that copy. If the copy
 * fails, it writes to a new rotated name with the archive as merge target. Release closes each
 * writer, finishes it only after a successful close, and logs failures and notes.
 */
#include "core/archive/zip_targets.h"

#include <sys/stat.h>

#include "core/archive/save_name.h"
#include "core/archive/whole_file_copy.h"
#include "core/param/run_log.h"
#include "core/param/sync_param.h"

namespace kovalt {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void LogNote(CSyncParam& param, const CZipWriter& writer) {
  if (!writer.Note().empty()) {
    LogLine(param.log_text, std::string(kZipNoteLog) + writer.Path() + ": " + writer.Note());
  }
}

}  // namespace

CZipReader& ZipTargets::Reader(const std::string& archive_path) {
  // operator[] inserts an empty slot the first time. The reader is opened with open_now false, so
  // a missing archive does not fail here.
  std::unique_ptr<CZipReader>& reader = readers_[archive_path];
  if (!reader) {
    reader = std::make_unique<CZipReader>();
    reader->Open(archive_path, false);
  }
  return *reader;
}

void PrepareTargetWriter(CZipWriter& writer, const std::string& archive_path, int save_count) {
  writer.SetSaveCount(save_count);
  writer.SetPairedNames(true);
  if (!IsRegularFile(archive_path)) {
    writer.Open(archive_path, CZipWriter::kCreate, false);
    return;
  }
  struct stat copied_from {};
  // The lstat comes before the copy and is passed on only if it succeeded.
  const bool stated = ::lstat(archive_path.c_str(), &copied_from) == 0;
  const std::string saved = RotatedSaveName(archive_path, kSavePattern, save_count);
  if (CopyWholeFile(archive_path, saved)) {
    writer.Open(archive_path, CZipWriter::kCreate, false);
    // The saved copy holds every old entry: the rewrite goes on without those it cannot read.
    writer.KeepEntriesOf(saved, false);
    if (stated) writer.KeepLaterArchiveThan(copied_from);
  } else {
    // The original archive is left untouched; the new archive goes to another rotated name and
    // names the original as its merge target.
    writer.Open(RotatedSaveName(archive_path, kNewPattern, kNewNameCount), CZipWriter::kCreate,
                false);
    writer.SetMergeTarget(archive_path);
  }
}

CZipWriter& ZipTargets::Writer(const std::string& archive_path, const CSyncParam& param) {
  std::unique_ptr<CZipWriter>& writer = writers_[archive_path];
  if (writer) return *writer;
  writer = std::make_unique<CZipWriter>();
  PrepareTargetWriter(*writer, archive_path, param.back_ends.archive.save_count);
  return *writer;
}

bool ZipTargets::IsWritten(const std::string& archive_path) const {
  return writers_.contains(archive_path);
}

bool ZipTargets::Release(CSyncParam& param) {
  bool complete = true;
  for (auto& [path, writer] : writers_) {
    // Finish runs only when Close succeeded; a failure of either is logged with the writer's last
    // status.
    if (!writer->Close()) {
      LogLine(param.log_text, std::string(kZipNotWrittenLog) + writer->Path() + " (" +
                                  std::string(ZipStatusText(writer->LastStatus())) + ")");
      complete = false;
    } else if (!writer->Finish()) {
      LogLine(param.log_text, std::string(kZipMergeFailedLog) + writer->Path() + " (" +
                                  std::string(ZipStatusText(writer->LastStatus())) + ")");
      complete = false;
    }
    LogNote(param, *writer);
  }
  // After this, the next Reader or Writer call for any path makes a fresh object.
  writers_.clear();
  readers_.clear();
  return complete;
}

}  // namespace kovalt
