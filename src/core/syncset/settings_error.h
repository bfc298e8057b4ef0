// Why a settings file could not be read, and the message that tells the user.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace kovalt {

enum class SettingsFault {
  kEmpty,       // the file holds no byte
  kTruncated,   // the file ends inside an item
  kBadString,   // a string's length form is damaged or its text holds a NUL
  kBadCount,    // a count is negative
  kUnsafeName,  // a saved row's relative path climbs out of its folder
};

struct SettingsError {
  SettingsFault fault;
  std::size_t offset;  // where the damaged item starts
};

// Returns the text shown when a settings file cannot be read: the file's path, what is wrong
// and where.
std::string UnreadableMessage(const std::filesystem::path& path, const SettingsError& error);

}  // namespace kovalt
