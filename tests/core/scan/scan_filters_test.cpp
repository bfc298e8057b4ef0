// The three name filters over one tree: every rule of the matching summary, the subtree
// entries and nest states, the extra file-names-except test, and '^' regular expressions.
#include <set>
#include <string>
#include <vector>

#include "core/scan/name_filters.h"
#include "core/scan/scan_messages.h"
#include "scan_fixture.h"

namespace kovalt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

// One run of the parameterised filter test. Mode 1 selects the "only" list and any other mode the
// "except" list. So the lists below are copied into the document's matching fields, and `expected`
// holds the paths the scan must list, in any order.
struct FilterCase {
  const char* label;
  int extension_mode = 0;
  int file_name_mode = 0;
  int folder_name_mode = 0;
  std::vector<std::string> ext = {};          // the list the extension mode selects
  std::vector<std::string> names = {};        // the list the file-name mode selects
  // Copied into doc.name_except only when file_name_mode is not 2. In mode 2, `names` already
  // fills that list, and this empty default would overwrite it.
  std::vector<std::string> name_except = {};  // file-names-except when the file-name mode is not 2
  std::vector<std::string> folders = {};      // the list the folder-name mode selects
  std::vector<std::string> expected = {};
};

// Names the case in test output.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.label; }

// The shared tree for every case. Names starting with '/' sit in subfolders and are written the
// way the scan reports them, so `expected` can be taken straight from this list. The mixed case,
// the dotless README and the non-ASCII names give each rule a near miss.
const std::vector<std::string> kAll = {
    "Read.me.txt", "x.Txt",          "README",          "old.BAK",        "report.doc",
    "Rep1.txt",    "my_report.doc",  "2022.csv",        "x2022.csv",      "/src/a.c",
    "/src2/b.c",   "/src/lib/c.c",   "/obj/o.o",        "/objects/p.o",   "/Obj2/q.o",
    "/tmp/t.txt",  "/報告/月報告書"};

class ScanFilterTest : public ScanTest, public ::testing::WithParamInterface<FilterCase> {
 protected:
  void SetUp() override {
    // tree.File takes paths relative to the root, so the leading '/' of a subfolder entry is
    // dropped before the file is made.
    for (const std::string& path : kAll) tree.File(path.starts_with('/') ? path.substr(1) : path);
  }
};

// Each mode is set before its list so that both describe the same case. The check on questions
// shows that none of these entries, including the '^' ones, was taken for a bad regular
// expression.
TEST_P(ScanFilterTest, AdmitsExactlyTheExpectedEntries) {
  const FilterCase& c = GetParam();
  param.extension_mode = c.extension_mode;
  param.file_name_mode = c.file_name_mode;
  param.folder_name_mode = c.folder_name_mode;
  (c.extension_mode == 1 ? doc.ext_only : doc.ext_except) = c.ext;
  (c.file_name_mode == 1 ? doc.name_only : doc.name_except) = c.names;
  // Without this guard, a mode-2 case would lose its `names` list to the empty default of
  // `name_except`.
  if (c.file_name_mode != 2) doc.name_except = c.name_except;
  (c.folder_name_mode == 1 ? doc.folder_name_only : doc.folder_name_except) = c.folders;
  EXPECT_THAT(Scan(), UnorderedElementsAreArray(c.expected));
  EXPECT_TRUE(front_end.questions.empty());
}

// Keeps kAll's order. A dropped path that is not in kAll has no effect, so a misspelt name makes
// the case expect more, not less.
std::vector<std::string> AllBut(std::set<std::string> dropped) {
  std::vector<std::string> kept;
  for (const std::string& path : kAll) {
    if (!dropped.count(path)) kept.push_back(path);
  }
  return kept;
}

// The root files carry no folder name, so folder filters never drop them. The folder-mode cases
// expect these plus whatever subfolder files they admit.
const std::vector<std::string> kRootFiles = {"Read.me.txt", "x.Txt",         "README",
                                             "old.BAK",     "report.doc",    "Rep1.txt",
                                             "my_report.doc", "2022.csv",    "x2022.csv"};

std::vector<std::string> RootFilesAnd(std::vector<std::string> more) {
  std::vector<std::string> all = kRootFiles;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// The label becomes the test name, so each label must be unique and made only of letters, digits
// and underscores. For example, in "^^月.{3}$" the first '^' marks a regular expression and the
// rest matches the four-character name 月報告書, even though it is twelve bytes in UTF-8. A lone "^"
// leaves an empty expression that is ignored, so the case admits nothing.
INSTANTIATE_TEST_SUITE_P(
    Rules, ScanFilterTest,
    ::testing::Values(
        FilterCase{.label = "AllModesZeroKeepEverything", .expected = kAll},
        FilterCase{.label = "ExtensionsOnlyWholeTextNoCase",
                   .extension_mode = 1,
                   .ext = {"TXT", ""},
                   .expected = {"Read.me.txt", "x.Txt", "Rep1.txt", "/tmp/t.txt"}},
        FilterCase{.label = "ExtensionsOnlyIsNotAPrefixRule",
                   .extension_mode = 1,
                   .ext = {"t", "cs"},
                   .expected = {}},
        FilterCase{.label = "ExtensionsExceptKeepsNamesWithoutDot",
                   .extension_mode = 2,
                   .ext = {"bak"},
                   .expected = AllBut({"old.BAK"})},
        FilterCase{.label = "FileNamesOnlyPrefixNoCase",
                   .file_name_mode = 1,
                   .names = {"", "rep"},
                   .expected = {"report.doc", "Rep1.txt"}},
        FilterCase{.label = "FileNamesOnlyRegexIsSearchedNotAnchored",
                   .file_name_mode = 1,
                   .names = {"^\\d{4}\\.csv"},
                   .expected = {"2022.csv", "x2022.csv"}},
        FilterCase{.label = "FileNamesOnlyRegexIsCaseSensitive",
                   .file_name_mode = 1,
                   .names = {"^READ"},
                   .expected = {"README"}},
        FilterCase{.label = "FileNamesOnlyRegexCountsCharactersNotBytes",
                   .file_name_mode = 1,
                   .names = {"^^月.{3}$"},
                   .expected = {"/報告/月報告書"}},
        FilterCase{.label = "FileNamesOnlyLoneCaretIsIgnored",
                   .file_name_mode = 1,
                   .names = {"^"},
                   .expected = {}},
        FilterCase{.label = "FileNamesExceptPrefixNoCaseNoRegex",
                   .file_name_mode = 2,
                   .names = {"REP", "^2022"},
                   .expected = AllBut({"report.doc", "Rep1.txt"})},
        FilterCase{.label = "FolderNamesOnlyTestsEachFolderByItsOwnName",
                   .folder_name_mode = 1,
                   .folders = {"src"},
                   .expected = RootFilesAnd({"/src/a.c", "/src2/b.c"})},
        FilterCase{.label = "FolderNamesOnlySubtreeEntryAdmitsEverythingBelow",
                   .folder_name_mode = 1,
                   .folders = {"SRC/"},
                   .expected = RootFilesAnd({"/src/a.c", "/src/lib/c.c", "/src2/b.c"})},
        FilterCase{.label = "SubtreeMatchDoesNotLeakToLaterSiblings",
                   .folder_name_mode = 1,
                   .folders = {"obj/", "tmp"},
                   .expected = RootFilesAnd({"/obj/o.o", "/objects/p.o", "/Obj2/q.o",
                                             "/tmp/t.txt"})},
        FilterCase{.label = "FolderNamesExceptDropsByPrefix",
                   .folder_name_mode = 2,
                   .folders = {"obj"},
                   .expected = AllBut({"/obj/o.o", "/objects/p.o", "/Obj2/q.o"})},
        FilterCase{.label = "FolderNamesExceptWithTrailingSeparatorDropsNothing",
                   .folder_name_mode = 2,
                   .folders = {"tmp/"},
                   .expected = kAll},
        FilterCase{.label = "FolderModeAppliesFileNamesExceptWhateverTheFileMode",
                   .folder_name_mode = 2,
                   .name_except = {"read", "a."},
                   .folders = {"none"},
                   .expected = AllBut({"Read.me.txt", "README", "/src/a.c"})},
        FilterCase{.label = "WithoutFolderModeFileNamesExceptNeedsFileMode2",
                   .name_except = {"read"},
                   .expected = kAll},
        FilterCase{.label = "FiltersCombine",
                   .extension_mode = 1,
                   .file_name_mode = 1,
                   .folder_name_mode = 1,
                   .ext = {"c"},
                   .names = {"a", "c"},
                   .folders = {"src"},
                   .expected = {"/src/a.c"}}),
    [](const auto& test_info) { return std::string(test_info.param.label); });

// "^x[" has an unclosed bracket. It is asked about and logged once, then matches nothing, so
// x[1].txt is dropped while the valid "rep" prefix still admits both rep files.
TEST_F(ScanTest, BadRegexIsReportedOncePerRunAndMatchesNothing) {
  tree.File("report.doc").File("x[1].txt").File("sub/rep2.doc").File("sub/other.txt");
  param.file_name_mode = 1;
  doc.name_only = {"^x[", "rep"};
  const std::vector<std::string> expected = {"report.doc", "/sub/rep2.doc"};
  EXPECT_EQ(Scan(), expected);
  EXPECT_EQ(Scan(), expected);  // a second folder of the same run
  ASSERT_EQ(front_end.questions.size(), 1u);
  EXPECT_EQ(front_end.questions[0].text, std::string(kBadRegexText) + "\n^x[");
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_TRUE(LogLines()[0].starts_with(std::string(kBadRegexLog) + "^x[ : "));

  // Clearing the compiled-expression cache in param stands for the start of a new run.
  param.filter_regexes.Clear();  // the next run reports it again
  Scan();
  EXPECT_EQ(front_end.questions.size(), 2u);
}

TEST_F(ScanTest, NestedRepeatIsDecidedOnALongNameAndBackReferencesStillWork) {
  // Tried by backtracking, "(a+)+$" on a name of many a's that does not end in one takes time
  // doubling with each character: the scan would never end.
  const std::string a_run(200, 'a');
  tree.File(a_run).File(a_run + "b").File("abab").File("abba");
  param.file_name_mode = 1;
  // The first '^' of each entry marks it as an expression. "(a+)+$" admits the run of 200 a's and
  // rejects the one ending in 'b'. "(ab)\1$" admits abab but not abba, which shows back-references
  // still match.
  doc.name_only = {"^^(a+)+$", "^^(ab)\\1$"};
  EXPECT_THAT(Scan(), UnorderedElementsAreArray({a_run, std::string("abab")}));
  EXPECT_TRUE(front_end.questions.empty());
}

// The comparison folds case on both sides, so "Straße" starts with "strass" because ß folds to two
// characters. A name shorter than the entry never matches. "my_rep" fails because only a prefix
// counts. An empty entry matches any name.
TEST(StartsWithNoCaseTest, FoldsBothSidesCharacterByCharacter) {
  struct Case {
    std::string_view name, entry;
    bool match;
  } cases[] = {
      {"Report.doc", "rep", true},  {"re", "rep", false},       {"my_rep", "rep", false},
      {"ÄRGER.txt", "är", true},    {"Straße", "strass", true}, {"\xE2\x84\xAAm", "km", true},
      {"x", "", true},
  };
  // The streamed name and entry identify the failing case, since the table has no labels.
  for (const Case& c : cases) {
    EXPECT_EQ(StartsWithNoCase(c.name, c.entry), c.match) << c.name << " / " << c.entry;
  }
}

}  // namespace
}  // namespace kovalt::test
