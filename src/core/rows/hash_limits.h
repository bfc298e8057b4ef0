// The size limits of the hash exception: a pair whose larger file passes the chosen limit is
// not hashed. The index of a choice is what the settings store (IOVERSIZE, IOVERSIZEFTP and a
// sync set's own comparison block) and what the drop-downs of the comparison settings show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kovalt {

struct HashLimitChoice {
  std::string_view text;  // as the drop-down shows it
  std::uint64_t kib;      // the limit in units of 1024 bytes
};

inline constexpr std::array<HashLimitChoice, 7> kHashLimits = {{
    {"1K", 1}, {"10K", 10}, {"50K", 50}, {"100K", 100}, {"200K", 200}, {"500K", 500},
    {"1M", 1024},
}};

// Local folders offer the first six choices; FTP folders all of them.
inline constexpr std::size_t kLocalHashLimitCount = 6;
inline constexpr std::size_t kFtpHashLimitCount = kHashLimits.size();

// The texts of the first count choices.
template <std::size_t count>
constexpr std::array<std::string_view, count> HashLimitTexts() {
  static_assert(count <= kHashLimits.size());
  std::array<std::string_view, count> texts{};
  for (std::size_t i = 0; i < count; ++i) texts[i] = kHashLimits[i].text;
  return texts;
}

}  // namespace kovalt
