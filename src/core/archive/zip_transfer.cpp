/*
 * Sends each copy of a run that has a ZIP archive on one side to a reader or writer from the run's
 * ZipTargets, and hands every other pair to the other transfer. TransferFile picks one of four
 * paths: a folder entry added to a comparison archive, a base file added to one, a base entry
 * extracted into a comparison folder, or a base entry extracted to the run's temporary folder and
 * then added to a comparison archive. Extract and Add log failures to the run log and copy the new
 * time and size into the destination record.
 */
#include "core/archive/zip_transfer.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/archive/zip_targets.h"
#include "core/log/log_path.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/param/sync_param.h"
#include "core/target/search_address.h"
#include "platform/fs/user_folders.h"

namespace kovalt {
namespace {

bool IsOtherArchive(int kind) { return IsLzhKind(kind) || IsCabKind(kind); }

// True for an address on an FTP site: its first three characters are "ftp" in any case.
bool IsFtpAddress(std::string_view address) {
  // Addresses shorter than three characters can never match.
  if (address.size() < 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = static_cast<char>(address[i] | 0x20);
    if (c != "ftp"[i]) return false;
  }
  return true;
}

void LogFailure(CSyncParam& param, std::string_view head, std::string_view archive,
                std::string_view entry, ZipStatus status) {
  // The line reads head, the archive and entry as LogPath joins them, then the status text in
  // parentheses.
  LogLine(param.log_text, std::string(head) + LogPath(archive, entry) + " (" +
                              std::string(ZipStatusText(status)) + ")");
}

}  // namespace

bool ZipTransfer::TakesPair(const CGather& source, const CGather& destination) {
  return (IsZipKind(source.kind) || IsZipKind(destination.kind)) && !IsFtpKind(source.kind) &&
         !IsFtpKind(destination.kind) && !IsOtherArchive(source.kind) &&
         !IsOtherArchive(destination.kind);
}

int ZipTransfer::TransferFile(std::string_view base_folder, std::string_view comparison_folder,
                              const CGather& source, CGather& destination, int overwrite,
                              CSyncParam& param) {
  const bool to_zip = IsZipKind(destination.kind);
  // A folder record whose comparison side is not an archive also goes to the other transfer; with
  // none set, the copy fails.
  if (!TakesPair(source, destination) || (destination.folder != 0 && !to_zip)) {
    if (other_ == nullptr) return kOutcomeCodeFailed;
    return other_->TransferFile(base_folder, comparison_folder, source, destination, overwrite,
                                param);
  }
  if (param.front_end) param.front_end->ShowStatus(source.relative_path);
  // At this point a folder record always targets an archive, so Add is given no source path and
  // makes a folder entry.
  if (destination.folder != 0) return Add({}, comparison_folder, source, destination, param);
  if (!IsZipKind(source.kind)) {
    return Add(JoinFolderPath(FolderOfSearchAddress(base_folder), source.relative_path),
               comparison_folder, source, destination, param);
  }
  if (!to_zip) return Extract(base_folder, comparison_folder, source, destination, param);

  // From one archive into another: by way of the run's temporary folder.
  std::filesystem::path staging;
  try {
    // Path() can throw when the temporary folder cannot be made; that is logged against the base
    // archive's entry as a folder that could not be created.
    staging = temp_.Path();
  } catch (const std::filesystem::filesystem_error&) {
    LogFailure(param, kZipExtractErrorLog, FolderOfSearchAddress(base_folder),
               source.relative_path, ZipStatus::kCannotCreateFolder);
    return kOutcomeCodeFailed;
  }
  CGather staged = destination;
  // The staged copy is marked as a plain local target, so Extract writes a file rather than
  // calling the writer.
  staged.kind = ListedKindOf(TargetKindNumber(Transport::kLocal, ArchiveFormat::kNone));
  const int extracted = Extract(base_folder, staging.string(), source, staged, param);
  if (extracted != kOutcomeCodeDone) return extracted;
  // ExtractAs wrote the entry under destination.relative_path inside the staging folder, so this
  // is the file to add.
  const std::string staged_path = JoinFolderPath(staging.string(), destination.relative_path);
  const int added = Add(staged_path, comparison_folder, source, destination, param);
  ::unlink(staged_path.c_str());
  return added;
}

int ZipTransfer::Extract(std::string_view base_folder, std::string_view comparison_folder,
                         const CGather& source, CGather& destination, CSyncParam& param) {
  if (IsFtpAddress(base_folder)) return kOutcomeCodeFailed;
  const std::string archive(FolderOfSearchAddress(base_folder));
  CZipReader& reader = targets_.Reader(archive);
  // A reader with no path means the base archive could not be opened, and the pair is skipped
  // rather than failed.
  if (reader.Path().empty()) return kOutcomeCodeSkipped;
  // Folders along the entry's path are made for this call whatever subfolder operation says.
  const std::uint32_t flags = param.option_flags;
  param.option_flags |= kOptSubfolders;
  ExtractedFile written;
  const int result = reader.ExtractAs(source.relative_path, comparison_folder,
                                      destination.relative_path, &param, &written);
  // The caller's flags come back before any return, on success and on failure alike.
  param.option_flags = flags;
  if (result == 1) {
    destination.time = written.time;
    destination.size = written.size;
    return kOutcomeCodeDone;
  }
  // A stop by the user is reported as cancelled and is not logged as an error.
  if (reader.LastStatus() == ZipStatus::kStopped) return kOutcomeCodeCancelled;
  LogFailure(param, kZipExtractErrorLog, archive, source.relative_path, reader.LastStatus());
  return kOutcomeCodeFailed;
}

int ZipTransfer::Add(std::string_view source_path, std::string_view comparison_folder,
                     const CGather& source, CGather& destination, CSyncParam& param) {
  if (IsFtpAddress(comparison_folder)) return kOutcomeCodeFailed;
  const std::string archive(FolderOfSearchAddress(comparison_folder));
  CZipWriter& writer = targets_.Writer(archive, param);
  // The entry takes the name and time of the base entry; an entry the pairing matched under
  // another spelling is replaced by it.
  if (destination.present != 0) writer.Replaces(destination.relative_path);
  const int added = destination.folder != 0 ? writer.AddFolder(source)
                                            : writer.Add(source_path, source);
  if (added != 1) {
    LogFailure(param, kZipAddErrorLog, archive, source.relative_path, writer.LastStatus());
    return kOutcomeCodeFailed;
  }
  // A new entry takes the base record's time and size, so the destination record matches what was
  // written.
  destination.time = source.time;
  destination.size = source.size;
  return kOutcomeCodeDone;
}

}  // namespace kovalt
