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

// The kind numbers of listed entries (and, as positive target kinds, of folder entries).
inline constexpr std::uint16_t kKindLocal = 1;
inline constexpr std::uint16_t kKindShare = 2;
inline constexpr std::uint16_t kKindFtp = 5;
inline constexpr std::uint16_t kKindLzh = 16;
inline constexpr std::uint16_t kKindCab = 32;
inline constexpr std::uint16_t kKindZip = 48;

// Questions about a kind number, so that nothing outside the target layer takes one apart.
// True for any archive (LZH, CAB, ZIP), whatever transport reaches it.
constexpr bool IsArchiveKind(int kind) { return ArchiveOfKind(kind) != ArchiveFormat::kNone; }
constexpr bool IsZipKind(int kind) { return ArchiveOfKind(kind) == ArchiveFormat::kZip; }
constexpr bool IsCabKind(int kind) { return ArchiveOfKind(kind) == ArchiveFormat::kCab; }
constexpr bool IsLzhKind(int kind) { return ArchiveOfKind(kind) == ArchiveFormat::kLzh; }
// True for an FTP site or an archive on one.
constexpr bool IsFtpKind(int kind) { return TransportOfKind(kind) == Transport::kFtp; }
// True for a local folder (no share path, no archive).
constexpr bool IsLocalFolderKind(int kind) { return kind == kKindLocal; }
// True for a plain folder of a file system: a local folder or a share path, no archive.
constexpr bool IsFolderKind(int kind) { return kind == kKindLocal || kind == kKindShare; }
// True for a share path (or an archive on one).
constexpr bool IsShareKind(int kind) { return TransportOfKind(kind) == Transport::kShare; }

// The kind number the entries listed from a target of this kind carry: the archive format
// for an archive (16, 32, 48), else the transport (1, 2, 5).
constexpr std::uint16_t ListedKindOf(int target_kind) {
  return static_cast<std::uint16_t>(IsArchiveKind(target_kind) ? target_kind & kArchiveBitsMask
                                                               : target_kind & kTransportMask);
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
