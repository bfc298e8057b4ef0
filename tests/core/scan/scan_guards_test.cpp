// The guards of the walk: recycle-bin and trash folders, the path-length limit, the depth.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "core/scan/own_temp_names.h"
#include "core/scan/recycle_guard.h"
#include "core/scan/scan_messages.h"
#include "platform/fs/unique_fd.h"
#include "scan_fixture.h"

namespace kovalt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Only the exact forms Kovalt makes are its own; names that merely begin or end alike are a
// user's.
TEST(OwnTempNameTest, ExactlyTheFormsKovaltMakes) {
  const struct {
    std::string_view name;
    bool own;
  } cases[] = {
      {".kvtmp-0a1b2c3d-4242-0123456789ab", true},   // a copy's temporary file
      {".settings.kvt.kvtmp-0123456789ab", true},    // a file being replaced whole
      {".kvtmp-keep", true},                         // old versions kept for the backup
      {".kvtmp-notes.txt", false},
      {".kvtmp-keep.txt", false},
      {".kvtmp-0a1b2c3d-x-0123456789ab", false},      // no process number
      {".kvtmp-0A1B2C3D-4242-0123456789ab", false},   // upper-case host
      {"settings.kvt.kvtmp-0123456789ab", false},     // not hidden
      {".settings.kvt.kvtmp-0123456789a", false},     // eleven digits
      {"..kvtmp-0123456789ab", false},                // no name before the marker
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOwnTempName(c.name), c.own) << c.name;
}

TEST(RecycleGuardTest, FirstLevelRecycleBinAndTrashNames) {
  struct Case {
    std::string_view relative_path;
    bool skipped;
  } cases[] = {
      {"/S-1-5-21-3623811015-3361044348-30300820-1013", true},
      {"/S-1-5-21", true},
      {"/S-1-5-21-abc", false},
      {"/S-1-5-21-1/sub", false},
      {"/sub/S-1-5-21-1", false},
      {"/s-1-5-21-1", false},
      {"/.Trash", true},
      {"/.Trash-1000", true},
      {"/.Trash-", false},
      {"/.Trash-x", false},
      {"/.Trash2", false},
      {"/sub/.Trash-1000", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRecycleBinFolder(c.relative_path, kRecycleBinPrefix), c.skipped)
        << c.relative_path;
  }
}

TEST_F(ScanTest, RecycleBinAndTrashFoldersAreSkippedAndLogged) {
  tree.File("$RECYCLE.BIN/S-1-5-21-1-2/deleted.txt").File("S-1-5-21-500-1/x.txt");
  tree.File("S-1-5-21-abc/kept.txt").File(".Trash-1000/files/gone.txt").File("a.txt");
  EXPECT_THAT(Scan(), ElementsAre("/$RECYCLE.BIN/S-1-5-21-1-2/deleted.txt",
                                  "/S-1-5-21-abc/kept.txt", "a.txt"));
  const std::string skipped(kRecycleBinSkipped);
  EXPECT_THAT(LogLines(), ElementsAre(skipped + tree.Path(".Trash-1000").string(),
                                      skipped + tree.Path("S-1-5-21-500-1").string()));
}

TEST_F(ScanTest, RecycleBinBaseFolderSkipsItsUserFolders) {
  tree.File("S-1-5-21-1-2/deleted.txt").File("S-1-5-21-3-4/other.txt").File("desktop.ini");
  EXPECT_THAT(Scan(), ElementsAre("desktop.ini"));
}

// Makes `levels` nested folders of the given name below root, each holding "f.txt", through
// descriptors: their full paths grow past what path-taking calls accept.
void MakeDeepChain(const std::filesystem::path& root, const std::string& name, int levels) {
  fs::UniqueFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_TRUE(dir);
  for (int i = 0; i < levels; ++i) {
    ASSERT_EQ(::mkdirat(dir.Get(), name.c_str(), 0700), 0);
    fs::UniqueFd sub(::openat(dir.Get(), name.c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(sub);
    fs::UniqueFd file(::openat(sub.Get(), "f.txt", O_WRONLY | O_CREAT, 0600));
    ASSERT_TRUE(file);
    dir = std::move(sub);
  }
}

// Removes what MakeDeepChain made, innermost first.
void RemoveDeepChain(const std::filesystem::path& root, const std::string& name, int levels) {
  std::vector<fs::UniqueFd> dirs;
  dirs.emplace_back(::open(root.c_str(), O_RDONLY | O_DIRECTORY));
  for (int i = 0; i < levels; ++i) {
    dirs.emplace_back(::openat(dirs.back().Get(), name.c_str(), O_RDONLY | O_DIRECTORY));
  }
  for (int i = levels; i >= 1; --i) {
    ::unlinkat(dirs[static_cast<std::size_t>(i)].Get(), "f.txt", 0);
    ::unlinkat(dirs[static_cast<std::size_t>(i - 1)].Get(), name.c_str(), AT_REMOVEDIR);
  }
}

// Local folders are reached from open folders, never by their full path: a tree whose paths
// grow past PATH_MAX is listed whole, without the path-length question.
TEST_F(ScanTest, LocalTreesDeeperThanThePathLimitAreListedWhole) {
  const std::string name(200, 'd');
  constexpr int kLevels = 24;  // about 4,800 bytes of path
  MakeDeepChain(tree.Root(), name, kLevels);
  ScanMap map;
  ScanInto(map);
  EXPECT_EQ(static_cast<int>(Lines(map).size()), kLevels);
  EXPECT_TRUE(front_end.questions.empty());
  EXPECT_TRUE(map.UnreadPlaces().empty());
  RemoveDeepChain(tree.Root(), name, kLevels);
}

// A walk holds a bounded number of open folders, however deep the tree.
TEST_F(ScanTest, DeepTreesAreListedWithinAFewDescriptors) {
  constexpr int kLevels = 400;
  MakeDeepChain(tree.Root(), "d", kLevels);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  for (int i = 0; i < kLevels; ++i) front_end.answers.push_back(Answer::kYes);
  ScanMap map;
  ScanInto(map);
  ::setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(static_cast<int>(Lines(map).size()), kLevels);
  EXPECT_TRUE(map.UnreadPlaces().empty());
  RemoveDeepChain(tree.Root(), "d", kLevels);
}

TEST_F(ScanTest, DepthGuardAsksOnEveryReturnFromBelowTheLimitAndNoStops) {
  const int levels = kScanDepthLimit + 2;
  MakeDeepChain(tree.Root(), "d", levels);
  front_end.answers = {Answer::kYes, Answer::kNo};
  Scan();
  ASSERT_EQ(front_end.questions.size(), 2u);
  EXPECT_TRUE(front_end.questions[0].text.starts_with("サブフォルダの深さが102を越えました。"));
  EXPECT_TRUE(front_end.questions[1].text.starts_with("サブフォルダの深さが101を越えました。"));
  EXPECT_EQ(front_end.questions[1].buttons, QuestionButtons::kYesNo);
  EXPECT_EQ(stop.load(), 1);
  EXPECT_EQ(param.depth, 0);
  RemoveDeepChain(tree.Root(), "d", levels);
}

}  // namespace
}  // namespace kovalt::test
