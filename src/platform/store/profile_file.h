// A settings file with the semantics of the Windows private-profile functions: "[section]"
// headers and "key=value" lines, section and key names matched without regard to ASCII case,
// a missing file, section or key gives the caller's default, the first write creates the file
// (and its missing folders), and a write keeps every other section, key and comment line as it
// was. Each call reads the file anew, so that two holders of one file see each other's writes.
// A write replaces the file atomically: a crash leaves the old or the new file, never half of
// one. Writers read, change and replace the file under a lock of its folder, so that two
// programs writing at once both keep their change; a symbolic link to the file stays a link
// (the file it names is replaced). The file is written in UTF-8; a CP932 file copied from
// Windows is read as well.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace kovalt {

class ProfileFile {
 public:
  explicit ProfileFile(std::filesystem::path path);

  const std::filesystem::path& Path() const { return path_; }

  // Returns the value of key in section with surrounding blanks and one pair of enclosing
  // double quotes removed, or def when the file, section or key is missing.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view def) const;

  // Returns the leading decimal integer of the value (optional sign), 0 when the value does
  // not start with one, or def when the key is missing.
  long long GetInt(std::string_view section, std::string_view key, long long def) const;

  // Sets key in section to value, adding the section or key when missing. Returns false and
  // sets ec when the file cannot be written or is read-only (no write permission for its
  // owner); the old file is then left as it was.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value,
                   std::error_code& ec);
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Stores the decimal text of value.
  bool WriteInt(std::string_view section, std::string_view key, long long value);

 private:
  std::filesystem::path path_;
};

}  // namespace kovalt
