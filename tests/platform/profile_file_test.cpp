/*
 * Tests the settings layer at two levels: pure text functions that look up, update and parse
 * integers in INI-style text, and ProfileFile, which applies them to a file on disk. The text
 * tests run tables of cases, and each update is read back through ProfileLookup so that writing
 * and reading agree. The file tests each use a fresh private temporary folder from the fixture.
 * They check defaults for a missing file, folder creation, hand edits kept through a rewrite, the
 * handling of CP932 text, failed writes that leave the disk as it was, writers running at once and
 * writes through symbolic links.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/fs/user_folders.h"
#include "platform/store/profile_file.h"
#include "platform/store/profile_text.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

// Reads in binary mode so CR bytes survive and files can be compared byte for byte with the
// expected text.
std::string Slurp(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces any existing content with the bytes unchanged, so tests can lay down hand-edited or
// CP932 files before ProfileFile opens them.
void Spit(const stdfs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct LookupCase {
  const char* what;
  const char* text;
  const char* section;
  const char* key;
  // std::nullopt means the lookup finds nothing; an empty string means the key is present with an
  // empty value.
  std::optional<std::string> expected;
};

// Names are trimmed and compared with ASCII-only case folding, one pair of surrounding quotes is
// stripped, and the first matching key in the first section of that name wins.
TEST(ProfileTextTest, Lookup) {
  const LookupCase cases[] = {
      {"plain", "[a]\nk=v\n", "a", "k", "v"},
      {"names ignore ASCII case", "[Sec]\nKey=v\n", "SEC", "kEY", "v"},
      {"blanks around names and value", "  [ a ]  \n\t k \t=  v w  \n", "a", "k", "v w"},
      {"caller's blanks", "[a]\nk=v\n", " a ", "\tk ", "v"},
      {"CRLF", "[a]\r\nk=v\r\n", "a", "k", "v"},
      {"last line unterminated", "[a]\nk=v", "a", "k", "v"},
      {"one pair of quotes stripped", "[a]\nk=\"  x  \"\n", "a", "k", "  x  "},
      {"only one pair", "[a]\nk=\"\"x\"\"\n", "a", "k", "\"x\""},
      {"lone quote kept", "[a]\nk=\"x\n", "a", "k", "\"x"},
      {"empty quotes", "[a]\nk=\"\"\n", "a", "k", ""},
      {"empty value", "[a]\nk=\n", "a", "k", ""},
      {"value holds '='", "[a]\nk=a=b\n", "a", "k", "a=b"},
      {"no inline comments", "[a]\nk=1 ; note\n", "a", "k", "1 ; note"},
      {"comments skipped", "[a]\n;k=1\n  #k=2\nk=3\n", "a", "k", "3"},
      {"key before any section", "k=top\n[a]\n", "a", "k", std::nullopt},
      {"key before section ignored", "k=top\n[a]\nk=v\n", "a", "k", "v"},
      {"first key wins", "[a]\nk=1\nK=2\n", "a", "k", "1"},
      {"first section wins", "[a]\nk=1\n[A]\nk=2\n", "a", "k", "1"},
      {"later section of same name unread", "[a]\nx=1\n[b]\n[a]\nk=2\n", "a", "k",
       std::nullopt},
      {"key of another section", "[a]\n[b]\nk=1\n", "a", "k", std::nullopt},
      {"missing section", "[b]\nk=1\n", "a", "k", std::nullopt},
      {"']' inside a section name", "[a]b]\nk=v\n", "a]b", "k", "v"},
      {"unclosed header is no header", "[x]\n[a\nk=v\n", "x", "k", "v"},
      {"line without '='", "[a]\nk\nk=v\n", "a", "k", "v"},
      {"Japanese names", "[設定]\n名前 = 値\n", "設定", "名前", "値"},
      {"non-ASCII not folded", "[a]\nÄ=1\n", "a", "ä", std::nullopt},
      {"empty key never matches", "[a]\n=v\n", "a", "", std::nullopt},
      {"empty text", "", "a", "k", std::nullopt},
  };
  // The `what` label is printed on failure so a broken table row can be told apart from the
  // others.
  for (const LookupCase& c : cases) {
    EXPECT_EQ(ProfileLookup(c.text, c.section, c.key), c.expected) << c.what;
  }
}

struct UpdateCase {
  const char* what;
  const char* text;
  const char* section;
  const char* key;
  const char* value;
  // The whole text after the update, compared byte for byte.
  const char* expected;
};

TEST(ProfileTextTest, UpdateChangesOnlyItsLineAndReadsBack) {
  const UpdateCase cases[] = {
      {"empty text", "", "a", "k", "v", "[a]\nk=v\n"},
      {"names trimmed", "", " a ", " k\t", "v", "[a]\nk=v\n"},
      {"replace keeps the line up to the value", "[a]\nk = old ; c\nz=1\n", "a", "k", "new",
       "[a]\nk = new\nz=1\n"},
      {"replace keeps stored spelling and CRLF", "[A]\r\nKey=1\r\n", "a", "KEY", "2",
       "[A]\r\nKey=2\r\n"},
      {"replace first of duplicates", "[a]\nk=1\nk=2\n", "a", "k", "3", "[a]\nk=3\nk=2\n"},
      {"replace empty value", "[a]\nk=\n", "a", "k", "v", "[a]\nk=v\n"},
      {"append before trailing blanks", "[a]\nx=1\n\n[b]\ny=2\n", "a", "k", "v",
       "[a]\nx=1\nk=v\n\n[b]\ny=2\n"},
      {"append before comments leading the next section", "[a]\nx=1\n\n; about b\n[b]\n", "a",
       "k", "v", "[a]\nx=1\nk=v\n\n; about b\n[b]\n"},
      {"append after a bare header", "[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n"},
      {"header without line ending", "[a]", "a", "k", "v", "[a]\nk=v"},
      {"last line without line ending", "[a]\nx=1", "a", "k", "v", "[a]\nx=1\nk=v"},
      {"append in CRLF file", "[a]\r\nx=1\r\n", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n"},
      {"append to first of duplicate sections", "[a]\nx=1\n[b]\n[a]\n", "a", "k", "v",
       "[a]\nx=1\nk=v\n[b]\n[a]\n"},
      {"key before any section untouched", "k=top\n[a]\n", "a", "k", "v",
       "k=top\n[a]\nk=v\n"},
      {"new section after unterminated line", "[a]\nx=1", "b", "k", "v",
       "[a]\nx=1\n[b]\nk=v\n"},
      {"new section in CRLF file", "[a]\r\nx=1\r\n", "b", "k", "v",
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"new section after a preamble", "; settings\n", "a", "k", "v",
       "; settings\n[a]\nk=v\n"},
      {"outer blanks kept by quotes", "", "a", "k", " pad ", "[a]\nk=\" pad \"\n"},
      {"enclosing quotes kept by quotes", "", "a", "k", "\"q\"", "[a]\nk=\"\"q\"\"\n"},
      {"inner quote needs none", "", "a", "k", "say \"hi\" now", "[a]\nk=say \"hi\" now\n"},
      {"empty value", "[a]\nk=1\n", "a", "k", "", "[a]\nk=\n"},
      {"Japanese", "", "設定", "名前", "値（テスト）", "[設定]\n名前=値（テスト）\n"},
  };
  for (const UpdateCase& c : cases) {
    // A refused update returns std::nullopt; none of these cases may be refused, so ASSERT stops
    // the test before the result is dereferenced.
    std::optional<std::string> updated = ProfileUpdate(c.text, c.section, c.key, c.value);
    ASSERT_TRUE(updated) << c.what;
    EXPECT_EQ(*updated, c.expected) << c.what;
    // Round trip: " pad " is stored as "\" pad \"" and read back with the quotes stripped, giving
    // " pad " again.
    EXPECT_EQ(ProfileLookup(*updated, c.section, c.key), c.value) << c.what;
  }
}

// Each case is something that, once written, would be unreadable or would read as something else,
// so the update must return nothing instead of text.
TEST(ProfileTextTest, UpdateRefusesWhatCannotBeStored) {
  struct Refused {
    const char* what;
    std::string section, key, value;
  } const cases[] = {
      {"line break in value", "a", "k", "x\ny"},
      {"CR in value", "a", "k", "x\r"},
      {"NUL in value", "a", "k", std::string("x\0y", 3)},
      // Would make the whole file read as CP932, its other values turned to mojibake.
      {"byte that is not UTF-8", "a", "k", "/opt/\xE9dit"},
      {"empty section", " ", "k", "v"},
      {"line break in section", "a\n[b", "k", "v"},
      {"empty key", "a", "", "v"},
      {"'=' in key", "a", "k=x", "v"},
      {"key would be a comment", "a", ";k", "v"},
      {"key would be a header", "a", "[k]", "v"},
  };
  for (const Refused& c : cases) {
    EXPECT_FALSE(ProfileUpdate("[a]\nk=1\n", c.section, c.key, c.value)) << c.what;
  }
}

// Only an optional sign and leading decimal digits count. "1423.5" stops at the dot and gives
// 1423, "0x10" stops at the x and gives 0, text with no digits gives 0, and values past the range
// clamp to LLONG_MAX or LLONG_MIN instead of wrapping.
TEST(ProfileTextTest, ParseInt) {
  const struct {
    const char* text;
    long long expected;
  } cases[] = {
      {"42", 42},
      {"-7", -7},
      {"+3", 3},
      {"12abc", 12},
      {"1423.5", 1423},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"0x10", 0},
      {"9223372036854775807", LLONG_MAX},
      {"-9223372036854775808", LLONG_MIN},
      {"99999999999999999999", LLONG_MAX},
      {"-99999999999999999999", LLONG_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.expected) << c.text;
}

// Each test gets its own PrivateTempFolder, so no file is shared between tests and nothing needs
// cleaning up by hand.
class ProfileFileTest : public ::testing::Test {
 protected:
  stdfs::path Dir() { return scratch_.Path(); }
  stdfs::path Ini() { return Dir() / "kovalt.ini"; }

 private:
  fs::PrivateTempFolder scratch_;
};

// Reads on a missing file must return the caller's default and must not create the file.
TEST_F(ProfileFileTest, MissingFileGivesDefaultsAndIsNotCreatedByReads) {
  ProfileFile profile(Ini());
  EXPECT_EQ(profile.GetString("CSV", "SEPARATOR", ","), ",");
  EXPECT_EQ(profile.GetInt("SYNCHRO_OPTION", "ATTRIBUTE", 2), 2);
  EXPECT_FALSE(stdfs::exists(Ini()));
}

TEST_F(ProfileFileTest, FirstWriteCreatesFileAndFoldersAndOtherHoldersSeeIt) {
  const stdfs::path conf = Dir() / "config" / "Harbrook" / "Kovalt.conf";
  ProfileFile writer(conf);
  // A second holder of the same path: it sees the writer's values only if they reached the file.
  ProfileFile reader(conf);
  ASSERT_TRUE(writer.WriteInt("SORT_OPTION", "EXECSORT", -1));
  ASSERT_TRUE(writer.WriteString("CABINET_OPTION", "MEDIA_SIZE", "1423.5"));
  EXPECT_EQ(reader.GetInt("SORT_OPTION", "EXECSORT", 0), -1);
  // The string "1423.5" read as an int goes through the same truncation as ParseProfileInt, and
  // the section and key are matched in lower case.
  EXPECT_EQ(reader.GetInt("cabinet_option", "media_size", 0), 1423);
  EXPECT_EQ(reader.GetInt("CABINET_OPTION", "MISSING", 7), 7);
  // With no earlier file to copy line endings from, new sections use LF and are appended in the
  // order they were written.
  EXPECT_EQ(Slurp(conf), "[SORT_OPTION]\nEXECSORT=-1\n[CABINET_OPTION]\nMEDIA_SIZE=1423.5\n");
  struct stat st {};
  ASSERT_EQ(::stat(conf.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);  // per-user folders are private
}

TEST_F(ProfileFileTest, WriteKeepsCommentsAndUnknownSections) {
  const std::string before =
      "; kovalt.ini, edited by hand\r\n"
      "\r\n"
      "[SYNCHRO_OPTION]\r\n"
      "ATTRIBUTE = 1   \r\n"
      "# STRICT=0\r\n"
      "STRICT=1\r\n"
      "\r\n"
      "[MyTool]\r\n"
      "path=\"/opt/my tool\"\r\n";
  Spit(Ini(), before);
  ProfileFile profile(Ini());
  ASSERT_TRUE(profile.WriteString("synchro_option", "attribute", "2"));
  std::string expected = before;
  // Only the value changes: the four bytes "1" plus three trailing spaces become "2", while the
  // line's start and its CRLF stay.
  expected.replace(expected.find("1   \r\n"), 4, "2");
  EXPECT_EQ(Slurp(Ini()), expected);
  // The quotes stored around the unknown section's value are stripped on reading.
  EXPECT_EQ(profile.GetString("MyTool", "path", ""), "/opt/my tool");
}

TEST_F(ProfileFileTest, JapaneseTextRoundTripsAsUtf8) {
  ProfileFile profile(Ini());
  const std::string value = "マイ ドキュメント／設定（全角）";
  ASSERT_TRUE(profile.WriteString("設定", "サブフォルダ名", value));
  EXPECT_EQ(profile.GetString("設定", "サブフォルダ名", ""), value);
  // UTF-8 names and values are written as they are, with no byte-order mark.
  EXPECT_EQ(Slurp(Ini()), "[設定]\nサブフォルダ名=" + value + "\n");
}

TEST_F(ProfileFileTest, ReadsCp932FileAndRewritesItAsUtf8) {
  // "[設定]\r\n名前=値（テスト）\r\n" in code page 932, as a file copied from Windows.
  Spit(Ini(), "[\x90\xDD\x92\xE8]\r\n\x96\xBC\x91O=\x92l\x81i\x83" "e\x83X\x83g\x81j\r\n");
  // The added line takes the file's CRLF endings, and the rewritten file is UTF-8 throughout.
  ProfileFile profile(Ini());
  EXPECT_EQ(profile.GetString("設定", "名前", ""), "値（テスト）");
  ASSERT_TRUE(profile.WriteString("設定", "追加", "1"));
  EXPECT_EQ(Slurp(Ini()), "[設定]\r\n名前=値（テスト）\r\n追加=1\r\n");
}

// The write must fail with not_a_directory, a later read still gives the default, and the file in
// the way keeps its byte.
TEST_F(ProfileFileTest, FailedWriteReportsAndLeavesNothing) {
  // Tests run as root, so permissions cannot make a folder unwritable: a file stands where
  // the folder should be.
  Spit(Dir() / "plain", "x");
  ProfileFile profile(Dir() / "plain" / "kovalt.ini");
  std::error_code ec;
  EXPECT_FALSE(profile.WriteString("a", "k", "v", ec));
  EXPECT_EQ(ec, std::errc::not_a_directory);
  EXPECT_EQ(profile.GetString("a", "k", "def"), "def");
  EXPECT_EQ(Slurp(Dir() / "plain"), "x");
}

TEST_F(ProfileFileTest, UnreadableFileIsNeverReplaced) {
  // Far larger than any settings file: refused whole rather than rewritten from nothing.
  const std::uintmax_t size = std::uintmax_t{64} * 1024 * 1024;
  Spit(Ini(), "[a]\nk=1\n");
  stdfs::resize_file(Ini(), size);
  ProfileFile profile(Ini());
  EXPECT_EQ(profile.GetString("a", "k", "def"), "def");
  std::error_code ec;
  EXPECT_FALSE(profile.WriteString("a", "k", "v", ec));
  EXPECT_EQ(ec, std::errc::file_too_large);
  // The file keeps its size: the failed read did not lead to a rewrite from empty text.
  EXPECT_EQ(stdfs::file_size(Ini()), size);
}

TEST_F(ProfileFileTest, ReadOnlyFileKeepsItsSettings) {
  Spit(Ini(), "[a]\nk=1\n");
  // Only read bits are left, so writing a different value has to fail.
  stdfs::permissions(Ini(), stdfs::perms::owner_read | stdfs::perms::group_read);
  ProfileFile profile(Ini());
  std::error_code ec;
  EXPECT_TRUE(profile.WriteString("a", "k", "1", ec));  // nothing to change
  // A real change must fail with permission_denied and leave the file's text as it was.
  EXPECT_FALSE(profile.WriteString("a", "k", "2", ec));
  EXPECT_EQ(ec, std::errc::permission_denied);
  EXPECT_EQ(Slurp(Ini()), "[a]\nk=1\n");
}

TEST_F(ProfileFileTest, InvalidNameIsRefusedWithoutTouchingTheFile) {
  Spit(Ini(), "[a]\nk=1\n");
  ProfileFile profile(Ini());
  std::error_code ec;
  // A value holding a line break is refused with invalid_argument before the file is touched.
  EXPECT_FALSE(profile.WriteString("a", "k", "two\nlines", ec));
  EXPECT_EQ(ec, std::errc::invalid_argument);
  EXPECT_EQ(Slurp(Ini()), "[a]\nk=1\n");
}

TEST_F(ProfileFileTest, WritersAtTheSameTimeKeepEveryChange) {
  // Two holders (the desktop program and kovalt-cli) each write their own keys at once.
  constexpr int kKeys = 40;
  // The conf folder does not exist yet, so both threads may try to create it on their first write.
  auto write_keys = [this](const char* section) {
    ProfileFile profile(Dir() / "conf" / "Kovalt.conf");
    for (int i = 0; i < kKeys; ++i) {
      EXPECT_TRUE(profile.WriteInt(section, "k" + std::to_string(i), i));
    }
  };
  std::thread first(write_keys, "first");
  std::thread second(write_keys, "second");
  first.join();
  second.join();
  // A fresh holder reads all 80 values. This passes only if each write merges with what the other
  // thread wrote, not with a copy read before it.
  const ProfileFile profile(Dir() / "conf" / "Kovalt.conf");
  for (int i = 0; i < kKeys; ++i) {
    EXPECT_EQ(profile.GetInt("first", "k" + std::to_string(i), -1), i) << i;
    EXPECT_EQ(profile.GetInt("second", "k" + std::to_string(i), -1), i) << i;
  }
}

TEST_F(ProfileFileTest, LinkedFileIsWrittenWhereItIsAndTheLinkStays) {
  // Settings kept with the user's other configuration files, linked into place.
  stdfs::create_directories(Dir() / "dotfiles");
  Spit(Dir() / "dotfiles" / "kovalt.ini", "[a]\nk=1\n");
  // The link target is relative, so it resolves against the link's own folder, Dir().
  stdfs::create_symlink("dotfiles/kovalt.ini", Ini());
  ProfileFile profile(Ini());
  ASSERT_TRUE(profile.WriteString("a", "k", "2"));
  // The write must go through the link to its target and leave the link in place, not replace it
  // with a regular file.
  EXPECT_TRUE(stdfs::is_symlink(Ini()));
  EXPECT_EQ(Slurp(Dir() / "dotfiles" / "kovalt.ini"), "[a]\nk=2\n");
}

}  // namespace
}  // namespace kovalt
