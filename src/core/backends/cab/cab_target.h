// CabTarget: a cabinet file, or a set of cabinets that continue each other, as a folder
// target. Its entries are listed from the set's file list (folders that only names imply are
// made up; a missing cabinet lists as an empty root) and extracted through CabSetReader.
// Writes are staged and reach the cabinet only at Finish, in one rewrite that keeps every old
// entry the run did not replace; before it the old set is saved as "%s-sav%d" (MAX_ESCF names
// in rotation). Until then the target reads and lists the set as it was.
// Entries cannot be removed, nor their times or permission bits changed, nor can a cabinet
// hold an empty folder or a link; the traits say so and those operations are refused.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/backends/cab/cab_reader.h"
#include "core/target/folder_target.h"
#include "platform/fs/user_folders.h"

namespace kovalt {

// String 205, after the cabinet's path: the file is no cabinet this program can read.
inline constexpr std::string_view kNotCabinetMessage = "はキャビネットファイルではありません。";
// The caption of the box that shows it.
inline constexpr std::string_view kNotCabinetCaption = "File Format";
inline constexpr std::string_view kCabErrorSource = "cab";

struct CabTargetOptions {
  int save_count = 3;  // MAX_ESCF: the "-sav%d" names the old set rotates through
  std::uint64_t size_limit = 1440 * 1024;  // MEDIA_SIZE x 1024: the largest cabinet; 0 none
};

// Returns the error of a cabinet status for the entry or cabinet at path.
TargetError CabError(CabStatus status, std::string_view path);

// True for the error a cabinet target gives when its file is not a cabinet it can read; its
// text is the cabinet's path followed by kNotCabinetMessage.
bool IsNotCabinetError(const TargetError& error);

class CabTarget final : public FolderTarget {
 public:
  CabTarget(std::string cabinet_path, CabTargetOptions options);
  ~CabTarget() override;

  const TargetTraits& Traits() const override { return traits_; }
  const std::string& Address() const override { return path_; }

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
  // A twin reads the set anew and holds it to the listing this target read: a set changed
  // since then gives the twin an error at every use, never other entries.
  std::unique_ptr<FolderTarget> OpenReadingTwin() override;
  TargetStatus Finish() override;

  // A node of the listed tree: the root is node 0.
  struct Node {
    TargetEntry entry;
    std::optional<std::size_t> index;  // the reader's entry of a file
    std::map<std::string, std::size_t, std::less<>> children;  // by name, bytewise
  };

 private:
  // A committed write waiting for Finish.
  struct Staged {
    std::string file;  // the staging file holding its bytes
    std::int64_t time = 0;
    unsigned mode = 0644;
  };

  // Reads the set's listing on first use.
  TargetStatus Load();
  // The node of a clean path, or the error that there is none.
  TargetResult<std::size_t> NodeOf(std::string_view clean);
  // The child of folder node at named part; clean is the whole path, for errors.
  TargetResult<std::size_t> ChildOf(std::size_t at, std::string_view part, std::string_view clean);
  TargetStatus CommitStaged(const std::string& clean, Staged staged);
  // Saves the old set under its next "-sav" name before it is rewritten.
  TargetStatus SaveOldSet();
  // Leaves out the staged writes that repeat an entry of the old set byte for byte, with its
  // time and read-only bit.
  void DropUnchanged();
  void DropStaged();

  std::string path_;
  CabTargetOptions options_;
  TargetTraits traits_;
  std::unique_ptr<CabSetReader> reader_;  // the set as this session found it
  bool loaded_ = false;
  bool old_set_ = false;  // the set was there when it was read
  std::optional<TargetError> load_error_;
  std::uint64_t listing_digest_ = 0;               // of the entries Load read
  std::optional<std::uint64_t> expected_digest_;  // a twin's: its original's listing
  std::vector<Node> nodes_;
  // The last path found and its folder: a run asks for the files of one folder in a row,
  // and for each file twice.
  std::string last_path_;
  std::optional<std::size_t> last_node_;
  std::string last_folder_;
  std::optional<std::size_t> last_folder_node_;
  std::map<std::string, Staged> staged_;  // by clean path: the last write of a name wins
  std::set<std::string> made_;            // folders made since the last Finish
  fs::PrivateTempFolder staging_;
  std::uint64_t staged_count_ = 0;
};

}  // namespace kovalt
