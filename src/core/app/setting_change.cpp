/*
 * Looks up settings by name, reads them as text and changes one of them from typed text.
 * ChangeSetting runs the rule's check, then writes the value into the GlobalSettings member found
 * through FindIntKey or FindTextKey and stores it. It then compares the data folder before and
 * after the change, and offers to copy the settings files when the folder moved.
 */
#include "core/app/setting_change.h"

#include <charconv>

#include "core/app/environment_sheet.h"
#include "core/settings/data_folder.h"
#include "core/settings/settings_keys.h"

namespace kovalt {
namespace {

// ASCII letters are compared without case and other bytes exactly: "bnoconfirm" matches
// "bNoConfirm", and "ICMP" never matches "ICMPFTP" because the sizes differ.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

int ToInt(std::string_view text) {
  int value = 0;
  // The parse result is ignored, so text that does not start with a number leaves 0, as an empty
  // kSize value does.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

const SettingRule* FindSettingByName(std::string_view name) {
  std::string_view section;
  const std::size_t slash = name.find('/');
  // Only the first slash splits the name. Without a slash any section matches, and the first rule
  // in table order with that key wins.
  if (slash != std::string_view::npos) {
    section = name.substr(0, slash);
    name.remove_prefix(slash + 1);
  }
  for (const SettingRule& rule : SettingRules()) {
    if (SameName(rule.key, name) && (section.empty() || SameName(rule.section, section))) {
      return &rule;
    }
  }
  return nullptr;
}

std::string SettingText(const SettingRule& rule, const GlobalSettings& settings) {
  if (const IntKey* key = FindIntKey(rule.section, rule.key)) {
    return std::to_string(settings.*key->member);
  }
  if (const TextKey* key = FindTextKey(rule.section, rule.key)) return settings.*key->member;
  return {};
}

std::string DefaultSettingText(const SettingRule& rule) {
  return SettingText(rule, GlobalSettings{});
}

std::filesystem::path SettingFile(const SettingRule& rule, const SettingsStores& stores) {
  const IntKey* int_key = FindIntKey(rule.section, rule.key);
  const TextKey* text_key = FindTextKey(rule.section, rule.key);
  // A setting found under neither key table counts as a user store setting.
  const SettingsStore store = int_key ? int_key->store : text_key ? text_key->store
                                                                  : SettingsStore::kUser;
  return store == SettingsStore::kUser ? stores.User().Path() : stores.Data().KovaltIni();
}

std::string ChangeSetting(const SettingRule& rule, std::string_view text,
                          GlobalSettings& settings, SettingsStores& stores,
                          Questioner& questioner) {
  if (auto refusal = CheckSettingValue(rule, text)) return *refusal;
  // Copied before the store so that a change which moves the data folder shows when it is compared
  // with the folder afterwards.
  const DataPaths old_data = stores.Data();
  if (const IntKey* key = FindIntKey(rule.section, rule.key)) {
    settings.*key->member = ToInt(text);
  } else if (const TextKey* text_key = FindTextKey(rule.section, rule.key)) {
    // A typed subfolder loses one separator at an end, as on the environment settings page.
    settings.*text_key->member =
        rule.kind == ValueKind::kSubfolder ? TrimSubfolderText(text) : std::string(text);
  } else {
    return "is not a stored setting";
  }
  // The cabinet limit follows the typed size at once, as after the cabinet page's OK.
  if (rule.kind == ValueKind::kMediaSize) {
    settings.media_size_bytes = MediaSizeBytes(text, /*integer_part_only=*/false);
  }
  // The value is already in settings when it is written; StoreSetting writes only this section and
  // key.
  if (!StoreSetting(settings, stores, rule.section, rule.key)) {
    return "cannot write " + SettingFile(rule, stores).string();
  }
  // The data folder follows unipathmode and pathSub: the settings files may move along, as
  // they do when the environment settings change its subfolder.
  const DataPaths new_data = stores.Data();
  // Declining the question leaves the settings files where they were. The setting is stored either
  // way, and the result is empty.
  if (new_data.folder != old_data.folder &&
      questioner.Ask(kCopySettingsQuestion, "", QuestionButtons::kOkCancel,
                     QuestionIcon::kQuestion) == Answer::kOk) {
    CopyDataFiles(old_data, new_data, questioner);
  }
  return {};
}

}  // namespace kovalt
