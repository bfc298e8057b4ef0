// The files a row launch opens (the launch tools and the associated application of a result
// row): the row's file in the base folder and, when it exists there, in its comparison folder.
// Files inside archives are extracted into a temporary folder first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rows/result_row.h"
#include "core/syncset/chk_string.h"

#include "core/target/target_kind.h"

namespace kovalt {

inline constexpr std::string_view kRowLaunchCaption = "Kovalt";
inline constexpr std::string_view kRowExtractFailedText =
    "書庫からファイルを取り出せませんでした。";

// Returns the message for a row whose file lies where a launch cannot reach it yet (kind, the
// row's side's kind): an FTP site or a LAN:// profile.
std::string RowLaunchNotAvailableText(int kind);

// Extracts single files of archive targets for a launch.
class RowArchiveExtractor {
 public:
  enum class Status { kDone, kFailed };

  virtual ~RowArchiveExtractor() = default;

  // Writes the file entry relative_path ("name", "/sub/name") of the archive at archive_path,
  // of the format given, into folder under its file name. Returns kDone when the file was
  // written, kFailed otherwise (no such entry, a name that would leave a folder, a damaged
  // archive, a write error); a failed extraction leaves no file behind.
  virtual Status Extract(ArchiveFormat format, const std::string& archive_path,
                         std::string_view relative_path, const std::filesystem::path& folder) = 0;
};

enum class RowLaunchStatus {
  kReady,          // files holds one or two paths (or URLs for shares)
  kNothing,        // the row names no file: nothing is launched, nothing is said
  kNotAvailable,   // unavailable_kind tells where the file lies (FTP, LAN profile)
  kExtractFailed,  // an archive entry could not be extracted
};

struct RowLaunchFiles {
  RowLaunchStatus status = RowLaunchStatus::kNothing;
  std::vector<std::string> files;                  // base folder first
  std::vector<std::filesystem::path> temp_files;   // extracted files, to delete before the next
  int unavailable_kind = 0;
};

// Returns the row's files. folders is the folder list the row's letters refer to (entry 0 the
// base folder); a side whose folder address is empty ends the list. The comparison side is
// left out when the row is missing there (action code value 4) or when its letter names no
// folder of the list. Extracted files go below temp_folder, one subfolder per side, so that
// two sides with the same name do not overwrite each other.
RowLaunchFiles CollectRowFiles(const CResultRow& row, const std::vector<CChkString>& folders,
                               RowArchiveExtractor& extractor,
                               const std::filesystem::path& temp_folder);

// Reads ZIP, LZH and CAB archives through the core's readers. An LZH or CAB entry whose stored
// name is unsafe (absolute, with "..", with NUL) is never extracted.
class ArchiveRowExtractor : public RowArchiveExtractor {
 public:
  Status Extract(ArchiveFormat format, const std::string& archive_path,
                 std::string_view relative_path, const std::filesystem::path& folder) override;
};

}  // namespace kovalt
