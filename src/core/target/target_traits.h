// What a folder target says about itself: its kind, how precise the times it keeps are,
// whether it tells names apart by letter case, and what it can do.
#pragma once

#include <cstdint>

#include "core/target/target_kind.h"

namespace kovalt {

enum class TargetAbility : std::uint32_t {
  kRemove = 1u << 0,              // files and empty folders can be removed
  kSetTimes = 1u << 1,            // SetTime changes the time of an entry that is there
  kKeepsWriteTimes = 1u << 2,     // a write takes the time WriteOptions give it
  kSetPermissions = 1u << 3,      // entries carry permission bits that can be set
  kParallelParts = 1u << 4,       // several threads may work on the target at once
  kReadableForHashing = 1u << 5,  // entries can be read for a content digest
  kKernelCopy = 1u << 6,          // copies between two such targets are the kernel's
  kLinks = 1u << 7,               // symbolic links are kept as links
  kBackslashInNames = 1u << 8,    // '\' is an ordinary character of a name
  kEmptyFolders = 1u << 9,        // a folder holding nothing is kept (not only implied by names)
};

constexpr std::uint32_t operator|(TargetAbility a, TargetAbility b) {
  return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b);
}
constexpr std::uint32_t operator|(std::uint32_t a, TargetAbility b) {
  return a | static_cast<std::uint32_t>(b);
}

struct TargetTraits {
  TargetKind kind;
  // The step of the times the target keeps, in seconds: 0 for exact (local file systems), 2
  // for archives and FAT, 60 for listings that give minutes only (FTP).
  int time_precision = 0;
  // True when "A.txt" and "a.txt" are two entries.
  bool case_sensitive = true;
  std::uint32_t abilities = 0;

  constexpr bool Has(TargetAbility ability) const {
    return (abilities & static_cast<std::uint32_t>(ability)) != 0;
  }
};

// The step of the times a target of this kind number keeps, for a listed entry whose target
// is not at hand: 2 seconds for archives (their entries keep DOS times), 0 otherwise. A
// connected target knows better (a local folder on FAT keeps 2-second times too).
constexpr int TimePrecisionOfKind(int kind) { return IsArchiveKind(kind) ? 2 : 0; }

// The tolerance of a time comparison between entries of two targets: the coarser step wins.
constexpr int PairTimePrecision(int base_precision, int comp_precision) {
  return base_precision > comp_precision ? base_precision : comp_precision;
}

// True when base_minus_comp seconds between two times are no real difference under the step
// precision: a target of coarser times keeps a copy up to one step behind its source (FAT
// and DOS times drop the odd second), so the base may be ahead by less than a step. A
// comparison entry ahead of the base is never forgiven.
constexpr bool WithinTimePrecision(std::int64_t base_minus_comp, int precision) {
  return base_minus_comp > 0 && base_minus_comp < precision;
}

}  // namespace kovalt
