/*
 * Picks the backup archive writer by format: LZH gets its own writer, any other value a ZIP writer
 * that adapts CZipWriter to the BackupArchiveWriter interface and turns its status codes into
 * reason texts.
 */
#include "core/archive/backup_archive_writer.h"

#include "core/archive/lzh_backup_writer.h"
#include "core/archive/zip_writer.h"
#include "core/rows/gather.h"

namespace kovalt {
namespace {

class ZipBackupWriter final : public BackupArchiveWriter {
 public:
  ZipBackupWriter(std::string path, int save_count) {
    writer_.SetSaveCount(save_count);
    writer_.Open(std::move(path), CZipWriter::kAdd, false);
  }

  const std::string& Path() const override { return writer_.Path(); }

  bool Add(const std::string& source, const std::string& entry_name, std::int64_t time,
           std::string& reason) override {
    // Only the entry name and time are set in the record; Add returning 1 means success, and any
    // other result gives the writer's last status as the reason.
    CGather record;
    record.relative_path = entry_name;
    record.time = time;
    if (writer_.Add(source, record) == 1) return true;
    reason = ZipStatusText(writer_.LastStatus());
    return false;
  }

  bool Close(std::string& reason) override {
    if (writer_.Close()) return true;
    reason = ZipStatusText(writer_.LastStatus());
    return false;
  }

  std::string Note() const override { return writer_.Note(); }

 private:
  CZipWriter writer_;
};

}  // namespace

std::string_view BackupArchiveExtension(int format) {
  return format == kBackupFormatLzh ? ".lzh" : ".zip";
}

std::unique_ptr<BackupArchiveWriter> OpenBackupArchive(int format, std::string path,
                                                       int save_count) {
  // Any format other than LZH, unknown values included, gets a ZIP writer, matching the ".zip"
  // extension chosen above.
  if (format == kBackupFormatLzh) return std::make_unique<LzhBackupWriter>(std::move(path));
  return std::make_unique<ZipBackupWriter>(std::move(path), save_count);
}

}  // namespace kovalt
