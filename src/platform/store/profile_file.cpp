#include "platform/store/profile_file.h"

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "platform/fs/atomic_file.h"
#include "platform/fs/folder_lock.h"
#include "platform/fs/make_folders.h"
#include "platform/store/profile_text.h"
#include "platform/text/japanese_codec.h"

namespace kovalt {
namespace {

// A settings file this large is not one the program wrote; refusing it keeps a damaged or
// wrong file from being loaded whole, and a write from replacing it.
constexpr std::size_t kMaxProfileBytes = 16 * 1024 * 1024;

// Returns the file's text as UTF-8; an empty text when the file does not exist; nullopt with
// ec set when it exists but cannot be read.
std::optional<std::string> ReadProfileText(const std::filesystem::path& path,
                                           std::error_code& ec) {
  std::string bytes;
  if (!fs::ReadWholeFile(path, bytes, ec, kMaxProfileBytes)) {
    if (ec == std::errc::no_such_file_or_directory) {
      ec.clear();
      return std::string();
    }
    return std::nullopt;
  }
  return text::DecodeLegacyText(bytes);
}

// Returns the file a write replaces: a settings file kept elsewhere behind a symbolic link (with
// the user's other configuration files) is written where it is, and the link stays a link.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  return ec ? path : target;  // a link to nothing is replaced as before
}

}  // namespace

ProfileFile::ProfileFile(std::filesystem::path path) : path_(std::move(path)) {}

std::string ProfileFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view def) const {
  std::error_code ec;
  std::optional<std::string> text = ReadProfileText(path_, ec);
  if (!text) return std::string(def);
  std::optional<std::string> value = ProfileLookup(*text, section, key);
  return value ? std::move(*value) : std::string(def);
}

long long ProfileFile::GetInt(std::string_view section, std::string_view key,
                              long long def) const {
  std::error_code ec;
  std::optional<std::string> text = ReadProfileText(path_, ec);
  if (!text) return def;
  std::optional<std::string> value = ProfileLookup(*text, section, key);
  return value ? ParseProfileInt(*value) : def;
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value, std::error_code& ec) {
  ec.clear();
  if (!IsProfileSectionName(section) || !IsProfileKeyName(key) || !IsProfileValue(value)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  const std::filesystem::path target = WriteTarget(path_);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // The desktop program and kovalt-cli may change the file at the same moment: each reads,
  // changes and replaces it under the lock of its folder, so that neither change is lost.
  std::optional<fs::FolderLock> lock;
  lock.emplace(folder, ec);
  if (ec == std::errc::no_such_file_or_directory) {
    // The user's configuration folder need not exist yet on a fresh account.
    if (!fs::MakeFolders(folder, ec)) return false;
    lock.emplace(folder, ec);
  }
  if (ec) return false;

  // A file that exists but cannot be read is never replaced: its other settings would be lost.
  std::optional<std::string> text = ReadProfileText(target, ec);
  if (!text) return false;
  std::optional<std::string> updated = ProfileUpdate(*text, section, key, value);
  if (!updated) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  if (*updated == *text) return true;  // same value already stored
  // A file its owner made read-only keeps its settings, as the Windows profile functions leave
  // a read-only file; the replacement would not need its write permission.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
    ec = std::make_error_code(std::errc::permission_denied);
    return false;
  }
  return fs::WriteFileAtomically(target, *updated, ec);
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  std::error_code ec;
  return WriteString(section, key, value, ec);
}

bool ProfileFile::WriteInt(std::string_view section, std::string_view key, long long value) {
  return WriteString(section, key, std::to_string(value));
}

}  // namespace kovalt
