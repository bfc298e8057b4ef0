/*
 * Tests for the functions that find the user's config, data and documents folders and make a
 * private temporary folder. Each test runs in a scratch tree. The fixture points HOME at a "home"
 * folder inside that tree and unsets TMPDIR, and tests change other variables through Env().
 * Expected paths are built from root_ and home_, so they hold wherever the scratch tree lands.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/user_folders.h"
#include "support/temp_home.h"

namespace kovalt::fs {
namespace {

namespace stdfs = std::filesystem;

// A scratch tree with HOME at its "home" folder and the XDG variables and TMPDIR unset.
class UserFoldersTest : public ::testing::Test {
 protected:
  // The .config folder is made here so WriteUserDirs can write its file without making folders
  // first.
  UserFoldersTest() : root_(scratch_.Path()), home_(root_ / "home") {
    stdfs::create_directories(home_ / ".config");
    scratch_.Env().Set("HOME", home_.string());
    scratch_.Env().Unset("TMPDIR");
  }

  test::ScopedEnv& Env() { return scratch_.Env(); }

  // Binary mode passes the text byte for byte, CRLF endings included, so the parser sees exactly
  // what the case table holds.
  void WriteUserDirs(const std::string& text) {
    std::ofstream(home_ / ".config" / "user-dirs.dirs", std::ios::binary) << text;
  }

 private:
  // Declared before root_ and home_ on purpose: members are initialized in declaration order, and
  // root_ is taken from scratch_.Path().
  test::TempHome scratch_;

 protected:
  const stdfs::path root_;
  const stdfs::path home_;
};

// XDG values count only when absolute: "/etc/xdg-test" is used, while "relative/config" and an
// empty value fall back to the folders under home_.
TEST_F(UserFoldersTest, ConfigAndDataFoldersFollowXdgWhenAbsolute) {
  EXPECT_EQ(ConfigFolder(), home_ / ".config");
  EXPECT_EQ(AppDataFolder(), home_ / ".local" / "share");
  Env().Set("XDG_CONFIG_HOME", "/etc/xdg-test");
  Env().Set("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ(ConfigFolder(), "/etc/xdg-test");
  EXPECT_EQ(AppDataFolder(), "/srv/data");
  Env().Set("XDG_CONFIG_HOME", "relative/config");
  Env().Set("XDG_DATA_HOME", "");
  EXPECT_EQ(ConfigFolder(), home_ / ".config");
  EXPECT_EQ(AppDataFolder(), home_ / ".local" / "share");
}

// The account's real home is not known to the test, so it checks only that the result is absolute
// and ends in .config, not under the relative HOME.
TEST_F(UserFoldersTest, RelativeHomeFallsBackToPasswordDatabase) {
  Env().Set("HOME", "not/absolute");
  const stdfs::path config = ConfigFolder();
  EXPECT_TRUE(config.is_absolute()) << config;
  EXPECT_EQ(config.filename(), ".config");
}

// The made folders show which candidate won: for "$HOME expanded", both Docs and Documents exist,
// so getting Docs proves the file overrides the ~/Documents default.
TEST_F(UserFoldersTest, DocumentsFolderFromUserDirs) {
  const struct {
    const char* what;
    const char* user_dirs;  // nullptr: no user-dirs.dirs
    std::vector<const char*> made;  // folders below the scratch root
    std::optional<std::string> expected;  // below the scratch root
  } cases[] = {
      {"no file, ~/Documents", nullptr, {"home/Documents"}, "home/Documents"},
      {"no file, no folder", nullptr, {}, std::nullopt},
      {"$HOME expanded", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", {"home/Docs", "home/Documents"},
       "home/Docs"},
      {"${HOME} expanded", "XDG_DOCUMENTS_DIR=\"${HOME}/Docs\"\n", {"home/Docs"}, "home/Docs"},
      {"absolute value", "XDG_DOCUMENTS_DIR=\"@/elsewhere\"\n", {"elsewhere"}, "elsewhere"},
      {"relative value ignored", "XDG_DOCUMENTS_DIR=\"Docs\"\n", {"home/Docs", "home/Documents"},
       "home/Documents"},
      {"$HOMEX is not $HOME", "XDG_DOCUMENTS_DIR=\"$HOMEX/Docs\"\n", {"home/Documents"},
       "home/Documents"},
      {"configured folder missing", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n", {"home/Documents"},
       std::nullopt},
      {"comments, other names, CRLF, last wins",
       "# written by xdg-user-dirs-update\r\n"
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\r\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/First\"\r\n"
       "XDG_DOCUMENTS_DIR_OLD=\"$HOME/Old\"\r\n"
       "  XDG_DOCUMENTS_DIR=\"$HOME/文書\"  \r\n",
       {"home/First", "home/Old", "home/文書"}, "home/文書"},
      {"escapes and trailing slash", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"/\"\n",
       {"home/My \"Docs\""}, "home/My \"Docs\""},
      {"unquoted value", "XDG_DOCUMENTS_DIR=$HOME/Docs\n", {"home/Docs"}, "home/Docs"},
  };
  // Each case starts from an empty home: everything but .config is removed, then the
  // user-dirs.dirs file, so no earlier case's folders or file leak in.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::remove_all(root_ / "elsewhere");
    for (const auto& entry : stdfs::directory_iterator(home_)) {
      if (entry.path().filename() != ".config") stdfs::remove_all(entry.path());
    }
    stdfs::remove(home_ / ".config" / "user-dirs.dirs");
    if (c.user_dirs != nullptr) {
      std::string text = c.user_dirs;
      // '@' stands for the scratch root, which is known only at run time.
      if (std::size_t at = text.find('@'); at != std::string::npos) {
        text.replace(at, 1, root_.string());
      }
      WriteUserDirs(text);
    }
    // Folders are made after the file is written; the "configured folder missing" case makes only
    // Documents, and the expected nullopt shows there is no fallback to it.
    for (const char* folder : c.made) stdfs::create_directories(root_ / folder);

    std::optional<stdfs::path> documents = DocumentsFolder();
    if (c.expected) {
      EXPECT_EQ(documents, root_ / *c.expected);
    } else {
      EXPECT_EQ(documents, std::nullopt);
    }
  }
}

// No user-dirs.dirs exists under home_/.config here, so finding Elsewhere proves the file was read
// from XDG_CONFIG_HOME.
TEST_F(UserFoldersTest, DocumentsFolderReadsUserDirsFromXdgConfigHome) {
  stdfs::create_directories(root_ / "cfg");
  stdfs::create_directories(home_ / "Elsewhere");
  std::ofstream(root_ / "cfg" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n";
  Env().Set("XDG_CONFIG_HOME", (root_ / "cfg").c_str());
  EXPECT_EQ(DocumentsFolder(), home_ / "Elsewhere");
}

// The folder is made under TMPDIR with mode 0700. Its destructor must remove a tree holding a
// read-only subfolder and links pointing outside, without touching what the links point to.
TEST_F(UserFoldersTest, PrivateTempFolderIsPrivateAndRemovedWithoutFollowingLinks) {
  Env().Set("TMPDIR", root_.c_str());
  stdfs::create_directories(root_ / "outside");
  std::ofstream(root_ / "outside" / "precious") << "keep";
  stdfs::path made;
  {
    PrivateTempFolder temp;
    made = temp.Path();
    EXPECT_EQ(temp.Path(), made);  // made once
    EXPECT_EQ(made.parent_path(), root_);
    struct stat st {};
    // ASSERT stops the test so st is never read after a failed stat.
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    // The 07777 mask drops the file-type bits and keeps only the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0700);

    stdfs::create_directories(made / "a" / "b");
    std::ofstream(made / "a" / "b" / "file") << "x";
    stdfs::create_directory_symlink(root_ / "outside", made / "a" / "link_to_outside");
    stdfs::create_symlink(root_ / "outside" / "precious", made / "file_link");
    ::chmod((made / "a" / "b").c_str(), 0500);
  }
  // symlink_status makes even a leftover dangling link count as existing.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(made)));
  EXPECT_TRUE(stdfs::exists(root_ / "outside" / "precious"));
}

// A TMPDIR naming a missing folder is passed over for /tmp.
TEST_F(UserFoldersTest, PrivateTempFolderFallsBackToTmp) {
  Env().Set("TMPDIR", (root_ / "missing").c_str());
  PrivateTempFolder temp;
  EXPECT_EQ(temp.Path().parent_path(), "/tmp");
  EXPECT_TRUE(stdfs::is_directory(temp.Path()));
}

}  // namespace
}  // namespace kovalt::fs
