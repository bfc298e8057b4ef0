#include "platform/store/profile_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "platform/fs/atomic_file.h"
#include "platform/fs/make_folders.h"
#include "platform/store/profile_text.h"
#include "platform/text/japanese_codec.h"

namespace kovalt {
namespace {

// A settings file this large is not one the program wrote; refusing it keeps a damaged or
// wrong file from being loaded whole, and a write from replacing it.
constexpr std::size_t kMaxProfileBytes = 16 * 1024 * 1024;

// Returns the file's text as UTF-8; an empty text when the file does not exist (missing is
// set then); nullopt with ec set when it exists but cannot be read.
std::optional<std::string> ReadProfileText(const std::filesystem::path& path,
                                           std::error_code& ec, bool* missing = nullptr) {
  std::string bytes;
  if (!fs::ReadWholeFile(path, bytes, ec, kMaxProfileBytes)) {
    if (ec == std::errc::no_such_file_or_directory) {
      ec.clear();
      if (missing != nullptr) *missing = true;
      return std::string();
    }
    return std::nullopt;
  }
  return text::DecodeLegacyText(bytes);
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
  // A file that exists but cannot be read is never replaced: its other settings would be lost.
  bool missing = false;
  std::optional<std::string> text = ReadProfileText(path_, ec, &missing);
  if (!text) return false;
  std::optional<std::string> updated = ProfileUpdate(*text, section, key, value);
  if (!updated) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  if (*updated == *text) return true;  // same value already stored
  // The user's configuration folder need not exist yet on a fresh account.
  if (missing && path_.has_parent_path() && !fs::MakeFolders(path_.parent_path(), ec)) {
    return false;
  }
  return fs::WriteFileAtomically(path_, *updated, ec);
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
