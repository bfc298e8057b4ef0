// Why a settings file could not be read, and the message that tells the user.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace kovalt {

enum class SettingsFault {
  kEmpty,       // the file holds no byte
  kTruncated,   // the file ends inside an item
  kCutShort,    // the file ends between two items where it may not end
  kNoEndMark,   // the last item of the version is not the end marker
  kBadString,   // a string's length form is damaged or its text holds a NUL
  kBadCount,    // a count is negative
  kUnsafeName,  // a saved row's relative path climbs out of its folder
  kNotAFile,    // the path names a folder, a FIFO, a device or a socket
  kTooLarge,    // the file is larger than any settings file can be
};

struct SettingsError {
  SettingsFault fault;
  std::size_t offset;  // where the damaged item starts; unused for kNotAFile and kTooLarge
};

// Returns the text shown when a settings file cannot be read: the file's path, what is wrong
// and, for damaged content, where.
std::string UnreadableMessage(const std::filesystem::path& path, const SettingsError& error);

}  // namespace kovalt
