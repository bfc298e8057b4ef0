/*
 * Reads and writes GlobalSettings against two ProfileFile stores: the per-user file held by
 * SettingsStores, and the ini file, whose location is recomputed from the per-user store's data
 * folder settings each time it is requested. LoadSettings reads the table rows of one LoadPoint,
 * taking its defaults from a fresh GlobalSettings. LoadAllSettings runs every point in start-up
 * order and then reads the window placement. StoreSetting writes one table key back, and
 * MediaSizeBytes turns a MEDIA_SIZE text into a byte limit.
 */
#include "core/settings/settings_stores.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/fs/user_folders.h"

namespace kovalt {

namespace {
// At start-up a missing MEDIA_SIZE means 1440 KB; the sheet shows "1423.5" instead.
constexpr std::string_view kStartupMediaSize = "1440";

std::string ToText(long long v) { return std::to_string(v); }
}  // namespace

std::filesystem::path DefaultUserStorePath() {
  return fs::ConfigFolder() / "Harbrook" / "Kovalt.conf";
}

SettingsStores::SettingsStores() : SettingsStores(DefaultUserStorePath()) {}

SettingsStores::SettingsStores(std::filesystem::path user_store_path)
    : user_(std::move(user_store_path)) {}

ProfileFile SettingsStores::StoreFor(SettingsStore store) const {
  return store == SettingsStore::kUser ? user_ : Ini();
}

void LoadSettings(GlobalSettings& settings, const SettingsStores& stores, LoadPoint point) {
  // A default-constructed object supplies each key's fallback, so the defaults live only in the
  // member initialisers.
  const GlobalSettings defaults;
  // kovalt.ini is located once per load: its path follows the data folder settings.
  std::optional<ProfileFile> ini;
  // The ini file is located only when a row of this point needs it; kAppInit reads only user-store
  // rows and never builds it.
  auto store_for = [&](SettingsStore s) -> const ProfileFile& {
    if (s == SettingsStore::kUser) return stores.User();
    if (!ini) ini.emplace(stores.Ini());
    return *ini;
  };
  for (const IntKey& k : IntKeys()) {
    if (k.load != point) continue;
    settings.*k.member =
        static_cast<int>(store_for(k.store).GetInt(k.section, k.key, defaults.*k.member));
  }
  for (const TextKey& k : TextKeys()) {
    if (k.load != point) continue;
    settings.*k.member = store_for(k.store).GetString(k.section, k.key, defaults.*k.member);
  }
  // MEDIA_SIZE is read with "1440" as its missing value and only its integer part counts: "1423.5"
  // gives 1423 x 1024 = 1457152 bytes.
  if (point == LoadPoint::kWindow) {
    const std::string stored =
        store_for(SettingsStore::kIni).GetString("CABINET_OPTION", "MEDIA_SIZE", kStartupMediaSize);
    settings.media_size_bytes = MediaSizeBytes(stored, /*integer_part_only=*/true);
  }
}

void LoadAllSettings(GlobalSettings& settings, const SettingsStores& stores, int screen_width,
                     int screen_height) {
  for (LoadPoint p : {LoadPoint::kAppInit, LoadPoint::kDataFiles, LoadPoint::kFrame,
                      LoadPoint::kWindow, LoadPoint::kRunStart, LoadPoint::kExport}) {
    LoadSettings(settings, stores, p);
  }
  LoadWindowPlacement(settings, stores.User(), screen_width, screen_height);
}

void LoadWindowPlacement(GlobalSettings& settings, const ProfileFile& user_store,
                         int screen_width, int screen_height) {
  auto get = [&](std::string_view key, long long def) {
    return static_cast<int>(user_store.GetInt("Settings", key, def));
  };
  settings.left = get("left", 10);
  settings.top = get("top", 20);
  // Example: a 1920x1080 screen gives right 1890 and bottom 1080 / 4 * 3 = 810 when these keys are
  // missing.
  settings.right = get("right", screen_width - 30);
  settings.bottom = get("bottom", screen_height / 4 * 3);
  settings.showcmd = get("showcmd", 5);
}

void StoreWindowPlacement(const GlobalSettings& settings, ProfileFile& user_store) {
  user_store.WriteInt("Settings", "left", settings.left);
  user_store.WriteInt("Settings", "top", settings.top);
  user_store.WriteInt("Settings", "right", settings.right);
  user_store.WriteInt("Settings", "bottom", settings.bottom);
  user_store.WriteInt("Settings", "showcmd", settings.showcmd);
}

bool StoreSetting(const GlobalSettings& settings, SettingsStores& stores,
                  std::string_view section, std::string_view key) {
  if (const IntKey* k = FindIntKey(section, key)) {
    ProfileFile store = stores.StoreFor(k->store);
    // Integer values are written as decimal text, so both tables go through WriteString.
    return store.WriteString(k->section, k->key, ToText(settings.*k->member));
  }
  if (const TextKey* k = FindTextKey(section, key)) {
    ProfileFile store = stores.StoreFor(k->store);
    return store.WriteString(k->section, k->key, settings.*k->member);
  }
  // Keys outside the tables, such as the window placement keys, return false here;
  // StoreWindowPlacement writes those.
  return false;
}

double LeadingNumber(std::string_view text, bool integer_part_only) {
  // Like the C library's ato* functions, but independent of the process locale: a front end
  // may have set one whose decimal point is a comma.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // Only spaces, tabs and one '+' are skipped. from_chars takes a '-', stops at the first
  // character it cannot use, and leaves v at 0 when nothing parses: "12abc" gives 12 and "abc"
  // gives 0.
  if (i < text.size() && text[i] == '+') ++i;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  if (integer_part_only) {
    long long v = 0;
    std::from_chars(first, last, v);
    return static_cast<double>(v);
  }
  double v = 0;
  // fixed refuses exponents and the decimal point is '.', so "1e3" and "1,5" both read as 1.
  std::from_chars(first, last, v, std::chars_format::fixed);
  return v;
}

std::int64_t MediaSizeBytes(std::string_view text, bool integer_part_only) {
  const double bytes = LeadingNumber(text, integer_part_only) * 1024.0;
  // A hand-edited value past the range (or "inf") is the largest limit, not an overflow.
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // Zero, negative and NaN results give 0. The clamp to the maximum comes before the cast because
  // converting an out-of-range double is undefined.
  if (std::isnan(bytes) || bytes <= 0) return 0;
  if (bytes >= static_cast<double>(kMax)) return kMax;
  return static_cast<std::int64_t>(bytes);
}

}  // namespace kovalt
