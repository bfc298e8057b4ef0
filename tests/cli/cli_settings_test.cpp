// kovalt-cli settings: every global setting listed, read and changed as the settings dialogs
// change them, and a changed setting taking effect in the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cli_process.h"
#include "core/app/setting_rules.h"
#include "core/settings/settings_keys.h"
#include "json_reader.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

using test::CliResult;
using test::RunCli;
namespace stdfs = std::filesystem;

// Shared file time; the sync test makes the base copy 60 seconds newer than the comparison copy.
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

// Reads a whole file through its stream buffer, to compare the settings files byte for byte before
// and after refused commands.
std::string Slurp(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class CliSettingsTest : public ::testing::Test {
 protected:
  // Both stores sit under the test home. A setting whose store is "kovalt.ini" must name KovaltIni
  // as its file; every other setting must name UserStore.
  stdfs::path KovaltIni() const { return home_.Path() / ".local/share/Kovalt/kovalt.ini"; }
  stdfs::path UserStore() const { return home_.Path() / ".config/Harbrook/Kovalt.conf"; }

  test::TempHome home_;
};

TEST_F(CliSettingsTest, ListJsonHoldsEveryKeyOfTheTableWithValueDefaultAndHelp) {
  // LOGLEVEL is set to 2 first, so its listed value differs from its default 0.
  ASSERT_EQ(RunCli({"settings", "set", "LOGLEVEL", "2"}).status, 0);
  const CliResult result = RunCli({"settings", "list", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::optional<test::Json> json = test::JsonReader::Parse(result.out);
  ASSERT_TRUE(json) << result.out;

  // Each listed setting must carry help text and the path of the file its store names.
  std::set<std::string> listed;
  for (const test::Json& s : (*json)["settings"].items) {
    listed.insert(s["section"].text + "/" + s["key"].text);
    EXPECT_FALSE(s["help"].text.empty()) << s["key"].text;
    const bool in_ini = s["store"].text == "kovalt.ini";
    EXPECT_EQ(s["file"].text, (in_ini ? KovaltIni() : UserStore()).string()) << s["key"].text;
    if (s["key"].text == "LOGLEVEL") {
      EXPECT_EQ(s["value"].Int(), 2);
      EXPECT_EQ(s["default"].Int(), 0);
      EXPECT_EQ(s["type"].text, "integer");
    }
    if (s["key"].text == "MEDIA_SIZE") {
      EXPECT_EQ(s["default"].text, "1423.5");
    }
  }
  // The listed keys must equal, as a set, every section/key pair of IntKeys and TextKeys, so a key
  // missing from the list or one not in the tables fails the test.
  std::set<std::string> table;
  for (const IntKey& k : IntKeys()) table.insert(std::string(k.section) + "/" + std::string(k.key));
  for (const TextKey& k : TextKeys()) {
    table.insert(std::string(k.section) + "/" + std::string(k.key));
  }
  EXPECT_EQ(listed, table);

  // The text list names every key with its section, and says what ATTRIBUTE does.
  const CliResult text = RunCli({"settings"});
  ASSERT_EQ(text.status, 0) << text.err;
  // The plain listing shows ATTRIBUTE with its value, default and range on one line.
  for (const std::string& key : table) EXPECT_NE(text.out.find(key), std::string::npos) << key;
  EXPECT_NE(text.out.find("SYNCHRO_OPTION/ATTRIBUTE = 2  (default 2; 0..2)"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("属性操作の詳細設定"), std::string::npos);
}

TEST_F(CliSettingsTest, GetAndSetTakeKeyOrSectionSlashKey) {
  // Section and key match regardless of case and are echoed in upper case with the file written. A
  // bare key such as EXECSORT or kickAppName also works for set and get.
  CliResult set = RunCli({"settings", "set", "sort_option/execsort", "-1"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "SORT_OPTION/EXECSORT = -1  (" + KovaltIni().string() + ")\n");
  set = RunCli({"settings", "set", "kickAppName", "/usr/bin/meld"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(RunCli({"settings", "get", "EXECSORT"}).out, "-1\n");
  EXPECT_EQ(RunCli({"settings", "get", "synchro/kickAppName"}).out, "/usr/bin/meld\n");

  const CliResult json = RunCli({"settings", "get", "kickAppName", "--json"});
  const std::optional<test::Json> parsed = test::JsonReader::Parse(json.out);
  ASSERT_TRUE(parsed) << json.out;
  EXPECT_EQ((*parsed)["value"].text, "/usr/bin/meld");
  // kickAppName lives in the user store, not in kovalt.ini.
  EXPECT_EQ((*parsed)["store"].text, "Kovalt.conf");
}

TEST_F(CliSettingsTest, BadValuesAndNamesAreRefusedWithTheReasonAndChangeNothing) {
  // Two valid sets come first, so both store files exist and have content to compare byte for byte
  // after the refused cases.
  ASSERT_EQ(RunCli({"settings", "set", "ATTRIBUTE", "1"}).status, 0);
  ASSERT_EQ(RunCli({"settings", "set", "bNoConfirm", "1"}).status, 0);
  const std::string ini = Slurp(KovaltIni());
  const std::string user = Slurp(UserStore());
  // The cases cover values out of range, a flag that is not 0 or 1, unknown keys (including
  // ATTRIBUTE under a section that is not its own), a missing value, an unknown action and an
  // option that settings does not take.
  const struct Case {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"settings", "set", "ATTRIBUTE", "7"}, "takes a whole number from 0 to 2"},
      {{"settings", "set", "MEDIA_SIZE", "150"}, "200Kバイト以上を設定してください"},
      {{"settings", "set", "bNoConfirm", "yes"}, "takes 0 or 1"},
      {{"settings", "set", "NoSuchKey", "1"}, "unknown setting NoSuchKey"},
      {{"settings", "get", "BaseUse/ATTRIBUTE"}, "unknown setting BaseUse/ATTRIBUTE"},
      {{"settings", "set", "ATTRIBUTE"}, "settings set needs KEY and VALUE"},
      {{"settings", "remove", "ATTRIBUTE"}, "unknown action remove"},
      {{"settings", "list", "--save"}, "--save is not an option of settings"},
  };
  // Each refusal ends with status 2, gives the reason on stderr and prints nothing on stdout;
  // args[2] names the key or action in the failure message.
  for (const Case& c : cases) {
    const CliResult result = RunCli(c.args);
    EXPECT_EQ(result.status, 2) << c.args[2];
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "") << c.args[2];
  }
  EXPECT_EQ(Slurp(KovaltIni()), ini);
  EXPECT_EQ(Slurp(UserStore()), user);
}

// The comparison a.txt is older and read-only (0444). With --attributes given, the ATTRIBUTE
// setting alone decides the outcome traced below.
TEST_F(CliSettingsTest, AttributeSettingDecidesWhatASyncDoesToAReadOnlyFile) {
  test::TreeBuilder base, comp;
  base.File("a.txt", kT + 60, "new");
  comp.File("a.txt", kT, "old").Chmod("a.txt", 0444);
  const std::vector<std::string> sync = {"sync",      "--base",       base.Root().string(),
                                         "--compare", comp.Root().string(), "--attributes",
                                         "--yes"};

  // With ATTRIBUTE 2 the row is cancelled: status 1, the content is still "old", and owner write
  // is still off.
  ASSERT_EQ(RunCli({"settings", "set", "ATTRIBUTE", "2"}).status, 0);
  const CliResult kept = RunCli(sync);
  EXPECT_EQ(kept.status, 1) << kept.err;
  EXPECT_NE(kept.out.find("キャンセルされました。"), std::string::npos) << kept.out;
  EXPECT_EQ(Slurp(comp.Path("a.txt")), "old");
  EXPECT_EQ(stdfs::status(comp.Path("a.txt")).permissions() & stdfs::perms::owner_write,
            stdfs::perms::none);

  // With ATTRIBUTE 0 the same sync overwrites the read-only file and ends with status 0.
  ASSERT_EQ(RunCli({"settings", "set", "ATTRIBUTE", "0"}).status, 0);
  const CliResult overwritten = RunCli(sync);
  EXPECT_EQ(overwritten.status, 0) << overwritten.err;
  EXPECT_EQ(Slurp(comp.Path("a.txt")), "new");
}

}  // namespace
}  // namespace kovalt
