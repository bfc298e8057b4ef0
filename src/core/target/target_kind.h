// What kind of place a folder entry names: the transport that reaches it and, for an archive
// file, its format. As one number (the target kind a connected entry carries and the kind of
// every listed entry) the transport is the low four bits and the format the bits 0xF0.
#pragma once

#include <cstdint>

namespace kovalt {

enum class Transport : std::uint8_t {
  kNone = 0,
  kLocal = 1,
  kShare = 2,
  kFtp = 5,
};

enum class ArchiveFormat : std::uint8_t {
  kNone = 0,
  kLzh = 0x10,
  kCab = 0x20,
  kZip = 0x30,
};

inline constexpr int kTransportMask = 0x0F;
inline constexpr int kArchiveBitsMask = 0xF0;

// The target kind number of a transport and an archive format (1, 2, 5, 0x11, 0x31, ...).
constexpr int TargetKindNumber(Transport transport, ArchiveFormat archive) {
  return static_cast<int>(transport) | static_cast<int>(archive);
}

constexpr Transport TransportOfKind(int kind) {
  return static_cast<Transport>(kind & kTransportMask);
}

constexpr ArchiveFormat ArchiveOfKind(int kind) {
  return static_cast<ArchiveFormat>(kind & kArchiveBitsMask);
}

// One kind of target: how it is reached and whether it is an archive.
struct TargetKind {
  Transport transport = Transport::kNone;
  ArchiveFormat archive = ArchiveFormat::kNone;

  constexpr int Number() const { return TargetKindNumber(transport, archive); }
  constexpr bool IsArchive() const { return archive != ArchiveFormat::kNone; }
  constexpr bool operator==(const TargetKind&) const = default;
};

}  // namespace kovalt
