// The user's folders that stand in for the Windows shell folders, and the process's private
// temporary folder.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

namespace kovalt::fs {

// Returns the user's documents folder: XDG_DOCUMENTS_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (with $HOME expanded), else $HOME/Documents; nullopt when
// there is no home or the folder does not exist.
std::optional<std::filesystem::path> DocumentsFolder();

// Returns the application data folder: $XDG_DATA_HOME when absolute, else $HOME/.local/share;
// an empty path when there is no home either. A relative $HOME is taken from the password
// database instead, here and below.
std::filesystem::path AppDataFolder();

// Returns the per-user configuration folder: $XDG_CONFIG_HOME when absolute, else
// $HOME/.config; an empty path when there is no home either.
std::filesystem::path ConfigFolder();

// A folder of mode 0700 made under $TMPDIR (or /tmp when unset or unusable) on first use and
// removed with everything in it when the object is destroyed. Not copyable.
class PrivateTempFolder {
 public:
  PrivateTempFolder() = default;
  ~PrivateTempFolder();
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

  // Returns the folder, creating it on the first call; throws std::filesystem::filesystem_error
  // when it cannot be made. Threads of one run may ask at once: they get the one folder.
  const std::filesystem::path& Path();

 private:
  std::mutex mutex_;
  std::filesystem::path path_;
};

}  // namespace kovalt::fs
