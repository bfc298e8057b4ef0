// Extra fields of ZIP entries that Kovalt reads or writes: the extended timestamp (0x5455) and
// the NTFS times (0x000A) that keep whole seconds, the Info-ZIP Unicode Path (0x7075), and the
// ZIP64 field (0x0001) with the sizes and offset that do not fit 32 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kovalt {

inline constexpr std::uint16_t kExtraZip64 = 0x0001;
inline constexpr std::uint16_t kExtraNtfs = 0x000A;
inline constexpr std::uint16_t kExtraTimestamp = 0x5455;
inline constexpr std::uint16_t kExtraUnicodePath = 0x7075;

// Returns the data of the first field with the given id, or nullopt when there is none or the
// field list is cut short before it.
std::optional<std::string_view> FindExtraField(std::string_view extra, std::uint16_t id);

// Returns the field list without the fields of the given id; a damaged tail is dropped.
std::string WithoutExtraField(std::string_view extra, std::uint16_t id);

// The values of a header that a ZIP64 field may stand in for.
struct Zip64Values {
  std::uint64_t size = 0;             // uncompressed
  std::uint64_t compressed_size = 0;
  std::uint64_t offset = 0;           // of the local header; central directory only
};

// Takes from a ZIP64 field the values whose 32-bit header field is 0xFFFFFFFF, in the field's
// order (size, compressed size, offset); with_offset is false for a local header. Values the
// field does not hold keep what the header said.
void ApplyZip64Field(std::string_view extra, bool with_offset, Zip64Values& values);

// Returns an extended timestamp field holding only the modification time, or an empty text
// when the time does not fit the field's signed 32 bits.
std::string TimestampExtraField(std::int64_t time);

// Returns an NTFS field holding the time as its modification, access and creation times, or an
// empty text for a time before 1601. Written where the extended timestamp cannot hold a time.
std::string NtfsExtraField(std::int64_t time);

// Returns the modification time an extended timestamp field holds, if any.
std::optional<std::int64_t> TimestampOfExtra(std::string_view extra);

// Returns the modification time an NTFS field (as 7-Zip and Windows tools write) holds, in
// whole seconds since 1970, if any.
std::optional<std::int64_t> NtfsTimeOfExtra(std::string_view extra);

// Returns the modification time the extra fields hold: the extended timestamp, or the NTFS
// field (64 bits, exact for any year) where there is no timestamp or the timestamp could not
// hold the NTFS time; nullopt when neither is there (an NTFS time of 0 counts as none).
std::optional<std::int64_t> ModificationTimeOfExtra(std::string_view extra);

// Returns a Unicode Path field giving utf8 as the name of an entry stored as stored_name, or
// an empty text when the name is too long for a field list that must also hold the times
// and ZIP64 fields.
std::string UnicodePathExtraField(std::string_view stored_name, std::string_view utf8);

// Returns the UTF-8 name of a Unicode Path field whose checksum matches stored_name, if any.
std::optional<std::string_view> UnicodePathOfExtra(std::string_view extra,
                                                   std::string_view stored_name);

}  // namespace kovalt
