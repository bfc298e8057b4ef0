// settings: the global settings of the desktop program and the command line, listed, read and
// changed through the same checks and stores as the settings dialogs.
#include <unistd.h>

#include <charconv>
#include <string>

#include "cli/cli_environment.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/json_writer.h"
#include "cli/terminal_front_end.h"
#include "cli/text_wrap.h"
#include "core/app/setting_change.h"
#include "core/settings/settings_keys.h"

namespace kovalt::cli {
namespace {

// Looks the key up as an integer key, else as a text key, and dereferences the text key without a
// check, so every rule must name a key in one of the two tables. The user store maps to
// Kovalt.conf and any other store maps to kovalt.ini.
std::string_view StoreName(const SettingRule& rule) {
  const IntKey* int_key = FindIntKey(rule.section, rule.key);
  const TextKey* text_key = FindTextKey(rule.section, rule.key);
  const SettingsStore store = int_key ? int_key->store : text_key->store;
  return store == SettingsStore::kUser ? "Kovalt.conf" : "kovalt.ini";
}

// Integer keys are written as JSON numbers parsed by from_chars, so text that does not start with
// a number comes out as 0; text keys stay JSON strings.
void WriteValue(JsonWriter& json, const SettingRule& rule, const std::string& text) {
  if (FindIntKey(rule.section, rule.key) == nullptr) {
    json.String(text);
    return;
  }
  long long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  json.Int(value);
}

void WriteSettingJson(JsonWriter& json, const SettingRule& rule, const CliEnvironment& env) {
  const bool integer = FindIntKey(rule.section, rule.key) != nullptr;
  json.BeginObject();
  json.Key("store").String(StoreName(rule));
  json.Key("file").String(SettingFile(rule, env.stores).string());
  json.Key("section").String(rule.section);
  json.Key("key").String(rule.key);
  json.Key("type").String(integer ? "integer" : "text");
  json.Key("value");
  WriteValue(json, rule, SettingText(rule, env.settings));
  json.Key("default");
  WriteValue(json, rule, DefaultSettingText(rule));
  json.Key("values").String(AllowedValues(rule));
  json.Key("help").String(rule.help);
  json.EndObject();
}

// A text value is shown in quotes when blanks at its ends would otherwise be lost.
std::string Shown(const SettingRule& rule, const std::string& text) {
  // Integer values are printed bare; only text values go through JsonQuoted.
  if (FindIntKey(rule.section, rule.key) != nullptr) return text;
  return JsonQuoted(text);
}

void WriteSettingText(std::ostream& out, const SettingRule& rule, const CliEnvironment& env) {
  // Prints, for example, "section/key = value  (default d; allowed values)" and then the help
  // text, wrapped, on an indented line.
  out << "  " << rule.section << '/' << rule.key << " = "
      << Shown(rule, SettingText(rule, env.settings)) << "  (default "
      << Shown(rule, DefaultSettingText(rule)) << "; " << AllowedValues(rule) << ")\n"
      << "      " << WrapText(rule.help, 6, 8) << '\n';
}

// In text, a store header is printed whenever the store differs from that of the rule before.
// Rules of one store must therefore come together in SettingRules for each header to appear only
// once. Only the Kovalt.conf header has no blank line before it.
int List(const CliOptions& o, const CliEnvironment& env, std::ostream& out) {
  if (o.json) {
    JsonWriter json(out);
    json.BeginObject().Key("settings").BeginArray();
    for (const SettingRule& rule : SettingRules()) {
      json.NextOnNewLine();
      WriteSettingJson(json, rule, env);
    }
    json.EndArray().EndObject();
    json.EndLine();
    return kExitDone;
  }
  // Starts empty so the first rule always prints a header.
  std::string_view store;
  for (const SettingRule& rule : SettingRules()) {
    if (StoreName(rule) != store) {
      store = StoreName(rule);
      out << (store == "Kovalt.conf" ? "" : "\n") << store << "  ("
          << SettingFile(rule, env.stores).string() << ")\n";
    }
    WriteSettingText(out, rule, env);
  }
  return kExitDone;
}

}  // namespace

int SettingsCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
  CliEnvironment env = LoadEnvironment();
  // settings_args must hold the action first, then the name for get and set, and the value for
  // set; none of these reads is checked here.
  const std::string& action = o.settings_args.front();
  if (action == "list") return List(o, env, out);

  const std::string& name = o.settings_args[1];
  const SettingRule* rule = FindSettingByName(name);
  if (rule == nullptr) {
    err << "kovalt-cli: settings: unknown setting " << name
        << " (kovalt-cli settings list shows them all)\n";
    return kExitUsage;
  }
  if (action == "set") {
    const std::string& value = o.settings_args[2];
    // A refused value changes nothing and gives the usage status, while a failure inside
    // ChangeSetting after the value was accepted gives kExitNotRun.
    if (auto refusal = CheckSettingValue(*rule, value)) {
      err << "kovalt-cli: settings set " << rule->key << ' ' << value << ": " << *refusal
          << "; nothing was changed\n";
      return kExitUsage;
    }
    // Only a new data subfolder asks something: whether the settings files move along.
    TerminalFrontEnd questions({.terminal = ::isatty(STDIN_FILENO) == 1, .assume_yes = o.yes},
                               err);
    const std::string failure = ChangeSetting(*rule, value, env.settings, env.stores, questions);
    if (!failure.empty()) {
      err << "kovalt-cli: settings set " << rule->key << ": " << failure << '\n';
      return kExitNotRun;
    }
  }
  // JSON prints the whole setting for get and set alike. In text, set prints the file the value
  // went to, and get prints only the raw value, unquoted.
  if (o.json) {
    JsonWriter json(out);
    WriteSettingJson(json, *rule, env);
    json.EndLine();
  } else if (action == "set") {
    out << rule->section << '/' << rule->key << " = "
        << Shown(*rule, SettingText(*rule, env.settings)) << "  ("
        << SettingFile(*rule, env.stores).string() << ")\n";
  } else {
    out << SettingText(*rule, env.settings) << '\n';
  }
  return kExitDone;
}

}  // namespace kovalt::cli
