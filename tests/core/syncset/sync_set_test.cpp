/*
 * Checks the in-memory settings set and its filter lists. NewSyncSet defaults, copying mirrored
 * values between form and document in both directions, option flags, the row index keyed by folder
 * number and path, and adding or replacing filter list entries by their mode.
 */
#include "core/syncset/sync_set.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/syncset/filter_lists.h"

namespace kovalt {
namespace {

TEST(SyncSetTest, NewSetHasTheDesignDefaults) {
  // A new set starts with duplicate_copy 1, log settings "30000", option flags 3, size_column 1,
  // an empty comparison block and no list.
  const SyncSet set = NewSyncSet(/*archive_format=*/2, /*new_include_size=*/false);
  EXPECT_EQ(set.doc.archive_format, 2);
  EXPECT_EQ(set.doc.duplicate_copy, 1);
  EXPECT_EQ(set.doc.include_subfolders, 0);
  EXPECT_TRUE(set.doc.folders.empty());
  EXPECT_EQ(set.form.log_settings, "30000");
  EXPECT_EQ(set.form.option_flags, 3u);
  EXPECT_EQ(set.form.size_column, 1);
  EXPECT_EQ(set.form.duplicate_copy, 1);
  EXPECT_EQ(set.form.compare, CompareBlock{});
  EXPECT_EQ(set.form.list_kind, kListNone);
}

TEST(SyncSetTest, PushCopiesTheFormMirrorsAndPullBringsThemBack) {
  SyncSet set;
  set.form.compressed_backup = 1;
  set.form.backup_summary = "基準フォルダ";
  set.form.include_subfolders = 1;
  set.form.duplicate_copy = 0;
  PushFormIntoDoc(set);
  EXPECT_EQ(set.doc.compressed_backup, 1);
  EXPECT_EQ(set.doc.backup_summary, "基準フォルダ");
  EXPECT_EQ(set.doc.include_subfolders, 1);
  EXPECT_EQ(set.doc.duplicate_copy, 0);

  SyncSet loaded;
  loaded.doc = set.doc;
  // PullDocIntoForm returns true only while saved_list_loaded is set and clears it, so a second
  // call returns false.
  loaded.doc.saved_list_loaded = true;
  EXPECT_TRUE(PullDocIntoForm(loaded));
  EXPECT_FALSE(loaded.doc.saved_list_loaded);
  EXPECT_FALSE(PullDocIntoForm(loaded)) << "the saved rows are shown once";
  EXPECT_EQ(loaded.form.backup_summary, "基準フォルダ");
  EXPECT_EQ(loaded.form.duplicate_copy, 0);
  EXPECT_EQ(loaded.form.include_subfolders, 1);
  EXPECT_EQ(loaded.form.compressed_backup, 1);
}

TEST(SyncSetTest, OptionFlagsFollowTheCheckBoxes) {
  FormValues form;
  EXPECT_EQ(ComputeOptionFlags(form), 3u);
  form.duplicate_copy = 0;
  form.subfolder_operation = 1;
  // From 3 to 0x12: bit 0 clears and bit 4 sets when duplicate_copy is 0 and subfolder_operation
  // is 1.
  EXPECT_EQ(ComputeOptionFlags(form), 0x12u);
}

TEST(SyncSetTest, RowIndexKeysByFolderNumberAndPath) {
  CKovaltDoc doc;
  doc.rows.resize(3);
  doc.rows[0].folder_letter = 'A';
  doc.rows[0].relative_path = "a.txt";
  doc.rows[1].folder_letter = 'B';
  doc.rows[1].relative_path = "a.txt";
  doc.rows[2].folder_letter = 'A';
  doc.rows[2].relative_path = "/sub/b.txt";
  // Folder letter 'A' is number 1 and 'B' is 2, and the path must match exactly, case included.
  RebuildRowIndex(doc);
  ASSERT_EQ(doc.row_index.size(), 3u);
  EXPECT_EQ(doc.row_index.Find(doc.rows, 2, "a.txt"), 1u);
  EXPECT_EQ(doc.row_index.Find(doc.rows, 1, "/sub/b.txt"), 2u);
  EXPECT_EQ(doc.row_index.Find(doc.rows, 1, "/sub/B.txt"), std::nullopt);
  EXPECT_EQ(doc.row_index.Find(doc.rows, 3, "a.txt"), std::nullopt);

  // Many keys, the first row of a duplicate key winning; numbers past the rows match nothing.
  doc.rows.resize(20000);
  // Paths repeat every 9000 rows, so 3 + 9000 keys remain. "/d0" first appears at row 9000, while
  // "/d3" is kept at row 3 because the first row wins.
  for (std::size_t i = 3; i < doc.rows.size(); ++i) {
    doc.rows[i].folder_letter = 'A';
    doc.rows[i].relative_path = "/d" + std::to_string(i % 9000);
  }
  RebuildRowIndex(doc);
  EXPECT_EQ(doc.row_index.size(), 3u + 9000u);
  EXPECT_EQ(doc.row_index.Find(doc.rows, 1, "/d8999"), 8999u);
  EXPECT_EQ(doc.row_index.Find(doc.rows, 1, "/d3"), 3u);
  EXPECT_EQ(doc.row_index.Find(doc.rows, 1, "/d0"), 9000u);
  doc.rows.resize(5000);
  // The index is not rebuilt after shrinking to 5000 rows. Find returns nothing for row 8999 but
  // still finds row 4999.
  EXPECT_EQ(doc.row_index.Find(doc.rows, 1, "/d8999"), std::nullopt);
  EXPECT_EQ(doc.row_index.Find(doc.rows, 1, "/d4999"), 4999u);
}

TEST(FilterListsTest, AddingInModeAllSwitchesToOnly) {
  SyncSet set;
  EXPECT_EQ(SelectedFilterList(set, FilterKind::kFileName), nullptr);
  // A fresh set's file name mode selects no list. Adding an entry sets the mode to 1 and fills
  // name_only.
  EXPECT_EQ(AddFilterEntry(set, FilterKind::kFileName, "readme"), AddEntryResult::kAdded);
  EXPECT_EQ(set.form.file_name_mode, 1);
  EXPECT_EQ(set.doc.name_only, std::vector<std::string>{"readme"});
  EXPECT_TRUE(set.doc.name_except.empty());
}

TEST(FilterListsTest, DuplicateTestIsExactAndCaseSensitive) {
  SyncSet set;
  // Mode 2 sends entries to ext_except. An empty entry is refused, an exact repeat is reported as
  // a duplicate, and "JPG" counts as new.
  set.form.extension_mode = 2;
  ASSERT_EQ(AddFilterEntry(set, FilterKind::kExtension, "jpg"), AddEntryResult::kAdded);
  EXPECT_EQ(AddFilterEntry(set, FilterKind::kExtension, "jpg"), AddEntryResult::kDuplicate);
  EXPECT_EQ(AddFilterEntry(set, FilterKind::kExtension, ""), AddEntryResult::kEmpty);
  EXPECT_EQ(AddFilterEntry(set, FilterKind::kExtension, "JPG"), AddEntryResult::kAdded);
  EXPECT_EQ(set.doc.ext_except, (std::vector<std::string>{"jpg", "JPG"}));
  EXPECT_TRUE(set.doc.ext_only.empty());
}

TEST(FilterListsTest, EntryTextSplitsAtCommasWithoutTrimming) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  };
  // Empty pieces are dropped but spaces are kept, so " a , b" gives " a " and " b".
  const Case cases[] = {
      {",jpg,,gif,", {"jpg", "gif"}},
      {"", {}},
      {",,,", {}},
      {" a , b", {" a ", " b"}},
      {".svn", {".svn"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitEntryText(c.text), c.pieces) << c.text;
}

TEST(FilterListsTest, EntryTextReplacesTheSelectedList) {
  SyncSet set;
  set.doc.folder_name_only = {"old"};
  // The text replaces the previous "old" entry and sets folder_name_mode from 0 to 1.
  ApplyEntryText(set, FilterKind::kFolderName, "png,jpg");
  EXPECT_EQ(set.form.folder_name_mode, 1);
  EXPECT_EQ(set.doc.folder_name_only, (std::vector<std::string>{"png", "jpg"}));
}

}  // namespace
}  // namespace kovalt
