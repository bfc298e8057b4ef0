// The ZIP64 end records of an archive minizip has just closed. minizip writes them only for a
// directory past 4 GiB; past 65,534 entries it leaves the 16-bit count at 0xFFFF with no
// record to give the real one, which other tools refuse.
#pragma once

#include <string>

namespace kovalt {

// When the archive at path ends in an end record whose count is 0xFFFF and no ZIP64 end
// records precede it, inserts them (the count taken from the directory itself) before the end
// record. Returns false when the file cannot be read or written as such an archive.
bool CompleteZip64End(const std::string& path);

}  // namespace kovalt
