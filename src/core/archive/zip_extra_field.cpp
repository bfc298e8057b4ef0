/*
 * Reads and builds the extra field lists of ZIP entries. Each field is a 2-byte id, a 2-byte
 * little-endian data size and then the data. ForEachField walks such a list and serves lookup,
 * removal and the inner tags of the NTFS field, while the builders write fields byte by byte with
 * PutLe. Times are kept in two forms: the extended timestamp holds signed 32-bit seconds since
 * 1970, and the NTFS field holds 64-bit 100 ns ticks since 1601. ModificationTimeOfExtra decides
 * between the two. The Unicode Path field ties a UTF-8 name to the stored name bytes through their
 * CRC-32.
 */
#include "core/archive/zip_extra_field.h"

#include <zlib.h>

#include <limits>

namespace kovalt {
namespace {

// Assembles up to four bytes with the lowest byte first; the caller keeps at + width inside bytes.
// For example, the bytes 0x55 0x54 give 0x5455.
std::uint32_t Le(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

// NTFS times count 100 ns ticks from 1601-01-01.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// Shifts a FILETIME count from its 1601 start to Unix seconds.
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

void PutLe(std::string& out, std::uint32_t value, std::size_t width) {
  // Writes the lowest byte first; the char cast keeps only the low 8 bits of each shift.
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Calls visit(id, data, whole_field) for each complete field; stops at a damaged tail.
template <typename Visit>
void ForEachField(std::string_view extra, Visit visit) {
  std::size_t at = 0;
  // at only ever advances past complete fields, so it never exceeds the size and the subtraction
  // cannot wrap.
  while (extra.size() - at >= 4) {
    const auto id = static_cast<std::uint16_t>(Le(extra, at, 2));
    const std::size_t size = Le(extra, at + 2, 2);
    // A field that claims more data than remains ends the walk, while the fields before it still
    // count.
    if (extra.size() - at - 4 < size) return;
    // visit returns false to stop early. whole is the field including its 4-byte header.
    if (!visit(id, extra.substr(at + 4, size), extra.substr(at, 4 + size))) return;
    at += 4 + size;
  }
}

}  // namespace

std::optional<std::string_view> FindExtraField(std::string_view extra, std::uint16_t id) {
  std::optional<std::string_view> found;
  ForEachField(extra, [&](std::uint16_t field_id, std::string_view data, std::string_view) {
    // Only the first field with the id is taken; later duplicates are ignored.
    if (field_id != id) return true;
    found = data;
    return false;
  });
  return found;
}

std::string WithoutExtraField(std::string_view extra, std::uint16_t id) {
  std::string kept;
  ForEachField(extra, [&](std::uint16_t field_id, std::string_view, std::string_view whole) {
    // Kept fields are copied whole, header included. Anything after a damaged field is lost.
    if (field_id != id) kept.append(whole);
    return true;
  });
  return kept;
}

void ApplyZip64Field(std::string_view extra, bool with_offset, Zip64Values& values) {
  const std::optional<std::string_view> data = FindExtraField(extra, kExtraZip64);
  if (!data) return;
  std::size_t at = 0;
  const auto take = [&](std::uint64_t& value) {
    // Only a value at 0xFFFFFFFF takes the next 8 bytes, in the fixed order. For example, a header
    // with size 0xFFFFFFFF and compressed size 1000 takes only the size from the field. When the
    // field is too short, the value stays at the mark.
    if (value != 0xFFFFFFFFu || data->size() - at < 8) return;
    value = Le(*data, at, 4) | static_cast<std::uint64_t>(Le(*data, at + 4, 4)) << 32;
    at += 8;
  };
  take(values.size);
  take(values.compressed_size);
  if (with_offset) take(values.offset);
}

std::string TimestampExtraField(std::int64_t time) {
  if (time < std::numeric_limits<std::int32_t>::min() ||
      time > std::numeric_limits<std::int32_t>::max()) {
    return {};
  }
  std::string field;
  PutLe(field, kExtraTimestamp, 2);
  // 5 bytes of data: a flags byte and a 4-byte time.
  PutLe(field, 5, 2);
  field.push_back('\x01');  // flags: the modification time follows
  // A negative time is stored in two's complement and is read back through the int32 cast in
  // TimestampOfExtra.
  PutLe(field, static_cast<std::uint32_t>(static_cast<std::int32_t>(time)), 4);
  return field;
}

std::string NtfsExtraField(std::int64_t time) {
  constexpr std::int64_t kLast =
      std::numeric_limits<std::int64_t>::max() / kTicksPerSecond - kSecondsFrom1601To1970;
  if (time < -kSecondsFrom1601To1970 || time > kLast) return {};
  const auto filetime = static_cast<std::uint64_t>(time + kSecondsFrom1601To1970) *
                        static_cast<std::uint64_t>(kTicksPerSecond);
  std::string field;
  PutLe(field, kExtraNtfs, 2);
  // 32 bytes of data: 4 reserved, a 2-byte tag, a 2-byte size and 24 bytes of times.
  PutLe(field, 32, 2);
  PutLe(field, 0, 4);   // reserved
  PutLe(field, 1, 2);   // tag 1: the three times
  PutLe(field, 24, 2);
  // The same value is written as the modification, access and creation time.
  for (int i = 0; i < 3; ++i) {
    PutLe(field, static_cast<std::uint32_t>(filetime), 4);
    PutLe(field, static_cast<std::uint32_t>(filetime >> 32), 4);
  }
  return field;
}

std::optional<std::int64_t> TimestampOfExtra(std::string_view extra) {
  const std::optional<std::string_view> data = FindExtraField(extra, kExtraTimestamp);
  // Flag bit 0 says the modification time is present; when it is, it comes right after the flags
  // byte.
  if (!data || data->size() < 5 || (static_cast<unsigned char>((*data)[0]) & 1) == 0) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(Le(*data, 1, 4));
}

std::optional<std::int64_t> NtfsTimeOfExtra(std::string_view extra) {
  const std::optional<std::string_view> data = FindExtraField(extra, kExtraNtfs);
  if (!data || data->size() < 4) return std::nullopt;
  // After 4 reserved bytes come attributes, tag and size each; tag 1 holds three FILETIMEs,
  // the modification time first.
  std::optional<std::string_view> times;
  // The attributes after the reserved bytes use the same id and size layout, so ForEachField is
  // reused for them.
  ForEachField(data->substr(4), [&](std::uint16_t tag, std::string_view value, std::string_view) {
    if (tag != 1) return true;
    times = value;
    return false;
  });
  if (!times || times->size() < 8) return std::nullopt;
  const std::uint64_t filetime =
      Le(*times, 0, 4) | static_cast<std::uint64_t>(Le(*times, 4, 4)) << 32;
  // The division drops the sub-second ticks. For example, 116444736005000000 gives 0.
  return static_cast<std::int64_t>(filetime / static_cast<std::uint64_t>(kTicksPerSecond)) -
         kSecondsFrom1601To1970;
}

std::optional<std::int64_t> ModificationTimeOfExtra(std::string_view extra) {
  std::optional<std::int64_t> ntfs = NtfsTimeOfExtra(extra);
  // A FILETIME of 0 converts to exactly -kSecondsFrom1601To1970.
  if (ntfs && *ntfs == -kSecondsFrom1601To1970) ntfs.reset();  // a FILETIME of 0 is unset
  const std::optional<std::int64_t> stamp = TimestampOfExtra(extra);
  if (!stamp) return ntfs;
  if (!ntfs) return stamp;
  // Both fields: the NTFS time counts only where the 32-bit timestamp could not hold it and
  // holds it wrapped (as other tools write times past 2038) or clamped; anywhere else the two
  // disagree and the timestamp, which most tools write and read, wins.
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
  // A time the timestamp could have held means the timestamp wins.
  if (*ntfs >= kLow && *ntfs <= kHigh) return stamp;
  // For example, an NTFS time of 2147483648 with a timestamp of -2147483648 shares the same low 32
  // bits, so the NTFS time is used.
  const bool wrapped = static_cast<std::uint32_t>(*ntfs) == static_cast<std::uint32_t>(*stamp);
  const bool clamped = *stamp == kLow || *stamp == kHigh;
  return wrapped || clamped ? ntfs : stamp;
}

std::string UnicodePathExtraField(std::string_view stored_name, std::string_view utf8) {
  // Room left in the 16-bit field list for a timestamp and ZIP64 fields.
  constexpr std::size_t kMaxName = 65535 - 1024;
  if (utf8.size() > kMaxName) return {};
  std::string field;
  PutLe(field, kExtraUnicodePath, 2);
  // The data size is the version byte, the 4-byte CRC and the name.
  PutLe(field, static_cast<std::uint32_t>(5 + utf8.size()), 2);
  field.push_back('\x01');  // version
  // The CRC of the stored bytes lets a reader tell when the stored name was changed but the field
  // was not.
  PutLe(field, static_cast<std::uint32_t>(::crc32(
                   0, reinterpret_cast<const Bytef*>(stored_name.data()),
                   static_cast<uInt>(stored_name.size()))),
        4);
  field.append(utf8);
  return field;
}

std::optional<std::string_view> UnicodePathOfExtra(std::string_view extra,
                                                   std::string_view stored_name) {
  const std::optional<std::string_view> data = FindExtraField(extra, kExtraUnicodePath);
  // The version must be 1, and fewer than 5 bytes cannot hold the version and the CRC.
  if (!data || data->size() < 5 || (*data)[0] != 1) return std::nullopt;
  const std::uint32_t crc = static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(stored_name.data()),
              static_cast<uInt>(stored_name.size())));
  if (Le(*data, 1, 4) != crc) return std::nullopt;  // the name was changed by another tool
  // The name is everything after the version and the CRC, and it may be empty.
  return data->substr(5);
}

}  // namespace kovalt
