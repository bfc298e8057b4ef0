// Extra fields of ZIP entries that Kovalt reads or writes: the extended timestamp (0x5455) and
// the NTFS times (0x000A) that keep whole seconds, the Info-ZIP Unicode Path (0x7075), and the
// ZIP64 field (0x0001) that a copied entry must not carry twice.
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

// Returns an extended timestamp field holding only the modification time, or an empty text
// when the time does not fit the field's signed 32 bits.
std::string TimestampExtraField(std::int64_t time);

// Returns the modification time an extended timestamp field holds, if any.
std::optional<std::int64_t> TimestampOfExtra(std::string_view extra);

// Returns the modification time an NTFS field (as 7-Zip and Windows tools write) holds, in
// whole seconds since 1970, if any.
std::optional<std::int64_t> NtfsTimeOfExtra(std::string_view extra);

// Returns the modification time the extra fields hold: the extended timestamp, else the NTFS
// field; nullopt when neither is there.
std::optional<std::int64_t> ModificationTimeOfExtra(std::string_view extra);

// Returns the UTF-8 name of a Unicode Path field whose checksum matches stored_name, if any.
std::optional<std::string_view> UnicodePathOfExtra(std::string_view extra,
                                                   std::string_view stored_name);

}  // namespace kovalt
