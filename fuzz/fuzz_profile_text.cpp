// Runs lookups and an update of the settings-file text on arbitrary input. The input is split
// at NUL bytes into the text, a section name, a key name and a value. A value just written
// must read back, other keys must read as before, and names that cannot be stored must be
// refused rather than written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/profile_text.h"

namespace {

using namespace kovalt;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "profile text invariant broken: %s\n", what);
    std::abort();
  }
}

// Splits off the input up to the next NUL; the rest of the input when there is none.
std::string_view Take(std::string_view& input) {
  const std::size_t nul = input.find('\0');
  std::string_view part = input.substr(0, nul);
  input.remove_prefix(nul == std::string_view::npos ? input.size() : nul + 1);
  return part;
}

std::string Folded(std::string_view name) {
  while (!name.empty() && std::string_view(" \t\r\v\f").find(name.front()) != name.npos) {
    name.remove_prefix(1);
  }
  while (!name.empty() && std::string_view(" \t\r\v\f").find(name.back()) != name.npos) {
    name.remove_suffix(1);
  }
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view text = Take(input);
  const std::string_view section = Take(input);
  const std::string_view key = Take(input);
  const std::string_view value = Take(input);

  if (std::optional<std::string> found = ProfileLookup(text, section, key)) {
    Check(found->find('\n') == std::string::npos, "a value lies within its line");
    ParseProfileInt(*found);
  }

  // Probes of other names, read before and after the update.
  const std::string_view probe_sections[] = {section, "a", "Settings"};
  const std::string_view probe_keys[] = {key, "k", "left"};
  std::optional<std::string> before[3][3];
  for (int s = 0; s < 3; ++s) {
    for (int k = 0; k < 3; ++k) {
      before[s][k] = ProfileLookup(text, probe_sections[s], probe_keys[k]);
    }
  }

  const bool storable =
      IsProfileSectionName(section) && IsProfileKeyName(key) && IsProfileValue(value);
  const std::optional<std::string> updated = ProfileUpdate(text, section, key, value);
  Check(updated.has_value() == storable, "update refuses exactly what cannot be stored");
  if (!updated) return 0;

  Check(ProfileLookup(*updated, section, key) == value, "a written value reads back");
  for (int s = 0; s < 3; ++s) {
    for (int k = 0; k < 3; ++k) {
      if (Folded(probe_sections[s]) == Folded(section) && Folded(probe_keys[k]) == Folded(key)) {
        continue;
      }
      Check(ProfileLookup(*updated, probe_sections[s], probe_keys[k]) == before[s][k],
            "other keys read as before");
    }
  }

  // Writing the same value again changes nothing.
  Check(ProfileUpdate(*updated, section, key, value) == updated, "a repeated write is stable");
  return 0;
}
