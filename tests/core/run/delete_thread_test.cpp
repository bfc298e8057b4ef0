/*
 * Runs DeleteThread over a comparison folder that holds entries its base lacks, plus a leftover
 * temporary copy. With execute 0 the thread only lists rows; with execute 1 it also removes the
 * entries. Files are handled in a first pass, then folders with the deepest first. The file also
 * covers a delete that reuses a synchronise's listing, the guard against an empty base, unchecked
 * folders, a removal helper that never follows links out of the folder, and the order in which
 * pending folders are inserted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/base/copy_temp_name.h"
#include "core/run/compare_thread.h"
#include "core/run/delete_thread.h"
#include "core/run/fill_sync_param.h"
#include "core/run/pending_folders.h"
#include "core/run/remove_target_entry.h"
#include "core/settings/global_settings.h"
#include "support/run_fixture.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

class DeleteThreadTest : public test::RunFixture {
 protected:
  // Only keep.txt is in the base, so gone.txt, old/z.txt, old/x/y.txt, /old/x and old are the five
  // delete targets. keep.txt differs only in time, and time does not make it a target.
  DeleteThreadTest() {
    base_.File("keep.txt", kT);
    comp_.File("keep.txt", kT + 500)
        .File("gone.txt", kT)
        .File("old/z.txt", kT)
        .File("old/x/y.txt", kT)
        // A copy cut short by a crash: never a delete target, and no obstacle to removing old.
        .File("old/" + std::string(kCopyTempPrefix) + CopyTempHostTag() + "-4194303-abcdef", kT);
    // The first folder is the base and the second is the comparison folder, which the rows report
    // as letter 'A'.
    set_.doc.folders = {{true, 0, base_.Root().string()}, {true, 0, comp_.Root().string()}};
    set_.form.include_subfolders = 1;
    set_.form.subfolder_operation = 1;
  }

  int Run(int execute) {
    // The execute flag chooses between listing only (0) and deleting (1). kT is passed as the
    // run's time.
    return RunWorkerWith([](CSyncParam& p) { return DeleteThread(p); }, execute, kT);
  }

  // Returns the first row with that path, or null when the run listed none, so a test must check
  // for null before it dereferences the result.
  const CResultRow* Row(std::string_view path) const {
    for (const CResultRow& r : set_.doc.rows) {
      if (r.relative_path == path) return &r;
    }
    return nullptr;
  }

  test::TreeBuilder base_, comp_;
};

TEST_F(DeleteThreadTest, CheckListsEveryEntryTheBaseLacksAndTouchesNothing) {
  ASSERT_EQ(Run(0), 0);
  // Entries in the root carry no leading separator ("gone.txt", "old"); deeper ones do ("/old/x").
  // The temporary leftover never appears among them.
  for (const char* path : {"gone.txt", "/old/z.txt", "/old/x/y.txt", "/old/x", "old"}) {
    const CResultRow* row = Row(path);
    ASSERT_NE(row, nullptr) << path;
    EXPECT_EQ(row->result_text, "基準フォルダには存在していません。");
    EXPECT_EQ(row->action_text, "削除します。");
    EXPECT_EQ(row->action_code, 1u);
    EXPECT_EQ(row->folder_letter, 'A');
  }
  EXPECT_EQ(Row("keep.txt"), nullptr);  // present in the base, whatever its time
  // Five rows and no more: neither keep.txt nor the temporary copy in old is listed.
  EXPECT_EQ(set_.doc.rows.size(), 5u);
  EXPECT_TRUE(stdfs::exists(comp_.Path("old/x/y.txt")));
  EXPECT_EQ(front_end_.run_ends, 1);
  EXPECT_NE(param_.log_text.find("-------同期削除処理開始"), std::string::npos);
}

// A synchronise hands its listing to the incremental delete that follows: the delete works on
// what the synchronise listed, and lists nothing again.
TEST_F(DeleteThreadTest, DeleteAfterSynchroniseUsesItsListing) {
  base_.File("new.txt", kT);
  FolderListing listing;
  // The synchronise copies new.txt and fills `listing`, marking it handed over so that the delete
  // that follows can take it.
  ASSERT_EQ(RunWorkerWith([&](CSyncParam& p) { return CompareThread(p, &listing); }, 1, kT), 0);
  EXPECT_TRUE(stdfs::exists(comp_.Path("new.txt")));
  ASSERT_TRUE(listing.handed_over);
  comp_.File("late.txt", kT);  // arrives after the listing: not this run's business

  set_.doc.rows.clear();
  ASSERT_EQ(RunWorkerWith([&](CSyncParam& p) { return DeleteThread(p, &listing); }, 1, kT), 0);
  // The delete consumes the listing, which clears handed_over, so a later run would list again.
  EXPECT_FALSE(listing.handed_over);
  EXPECT_FALSE(stdfs::exists(comp_.Path("old")));
  EXPECT_FALSE(stdfs::exists(comp_.Path("gone.txt")));
  EXPECT_TRUE(stdfs::exists(comp_.Path("late.txt")));
  EXPECT_TRUE(stdfs::exists(comp_.Path("new.txt")));
  // Still five rows: new.txt, copied by the synchronise, and late.txt, absent from the listing,
  // are not targets.
  EXPECT_EQ(set_.doc.rows.size(), 5u);
}

TEST_F(DeleteThreadTest, DeleteRemovesFilesFirstThenFoldersDeepestFirst) {
  ASSERT_EQ(Run(1), 0);
  EXPECT_FALSE(stdfs::exists(comp_.Path("old")));
  EXPECT_FALSE(stdfs::exists(comp_.Path("gone.txt")));
  EXPECT_TRUE(stdfs::exists(comp_.Path("keep.txt")));
  ASSERT_EQ(set_.doc.rows.size(), 5u);
  // Files come in the file pass (sent), folders after them (posted), /old/x before old.
  const auto& rows = set_.doc.rows;
  // The three files take rows 0 to 2, then the folders follow with the deeper /old/x before old.
  EXPECT_EQ(rows[3].relative_path, "/old/x");
  EXPECT_EQ(rows[4].relative_path, "old");  // a folder in the root has no leading separator
  for (const CResultRow& r : rows) {
    EXPECT_EQ(r.action_text, "削除完了。") << r.relative_path;
    // A finished deletion keeps the planned action bit 1 and adds 16.
    EXPECT_EQ(r.action_code, 1u | 16u) << r.relative_path;
  }
  // Rows of the file pass are sent to the front end, while folder rows are posted, which sent
  // records.
  EXPECT_TRUE(front_end_.run_results[0].sent);
  EXPECT_FALSE(front_end_.run_results[4].sent);
}

TEST_F(DeleteThreadTest, NoToTheSubfolderQuestionKeepsTheFolderWithoutALogLine) {
  // With bSubfolderDelchk set, each folder is asked about before removal. The answers are used in
  // order: No for /old/x, then Yes for old.
  settings_.bSubfolderDelchk = 1;
  comp_.File("old/x/y.txt", kT);
  front_end_.answers = {Answer::kNo, Answer::kYes};  // /old/x kept, old then fails: not empty
  ASSERT_EQ(Run(1), 0);
  EXPECT_TRUE(stdfs::exists(comp_.Path("old/x")));
  EXPECT_EQ(Row("/old/x")->action_text, "キャンセルされました。");
  // old cannot go because the kept /old/x is still inside it. The delete fails with ENOTEMPTY, and
  // the log line built below records that error.
  EXPECT_EQ(Row("old")->action_text, "削除失敗。");
  // A folder kept by the answer No writes nothing to the log.
  EXPECT_EQ(param_.log_text.find("/old/x[") , std::string::npos);
  // The failure's log line gives the file system's reason.
  EXPECT_NE(param_.log_text.find("削除失敗。 " + std::generic_category().message(ENOTEMPTY) +
                                 " (errno " + std::to_string(ENOTEMPTY) + ")"),
            std::string::npos)
      << param_.log_text;
  EXPECT_EQ(front_end_.QuestionTexts()[0],
            comp_.Path("old/x").string() + " のサブフォルダを削除しますか？");
}

TEST_F(DeleteThreadTest, ReadOnlyFileWithAttributeHandling2Stays) {
  ::chmod(comp_.Path("gone.txt").c_str(), 0444);
  // With ATTRIBUTE at 2, a read-only file is left in place and its row reads as cancelled rather
  // than failed.
  settings_.ATTRIBUTE = 2;
  ASSERT_EQ(Run(1), 0);
  EXPECT_TRUE(stdfs::exists(comp_.Path("gone.txt")));
  EXPECT_EQ(Row("gone.txt")->action_text, "キャンセルされました。");
}

TEST_F(DeleteThreadTest, AnEmptyBaseNeverEmptiesTheComparisonFolder) {
  // The base is now empty, so every entry of the comparison folder would be a target; the guard
  // stops a deleting run from doing that.
  stdfs::remove(base_.Path("keep.txt"));
  ASSERT_EQ(Run(1), 0);
  EXPECT_TRUE(stdfs::exists(comp_.Path("keep.txt")));
  EXPECT_TRUE(stdfs::exists(comp_.Path("old/x/y.txt")));
  EXPECT_TRUE(set_.doc.rows.empty());
  // empty_base_guarded records that the guard acted, and the log names the folder letter whose
  // delete was stopped.
  EXPECT_EQ(param_.empty_base_guarded, 1);
  EXPECT_NE(param_.log_text.find("Aの削除を中止しました"), std::string::npos);
  // A delete check still lists what the base lacks.
  ASSERT_EQ(Run(0), 0);
  // The check lists six rows: keep.txt joins the five targets, since the empty base lacks it too.
  EXPECT_EQ(set_.doc.rows.size(), 6u);
}

TEST_F(DeleteThreadTest, UncheckedComparisonFolderIsNotTouched) {
  // folders[1] is the only comparison folder, so unchecking it leaves the run with nothing to
  // scan.
  set_.doc.folders[1].check = false;
  ASSERT_EQ(Run(1), 0);
  EXPECT_TRUE(set_.doc.rows.empty());
  EXPECT_TRUE(stdfs::exists(comp_.Path("gone.txt")));
}

TEST(RemoveTargetEntryTest, NeverFollowsALinkOutOfTheFolder) {
  test::TreeBuilder outside, folder;
  outside.File("victim.txt", kT, "precious");
  folder.Link("sub", outside.Root().string()).Link("file-link", outside.Path("victim.txt").string());
  CSyncParam param;
  CGather through_link{"/sub/victim.txt", kT, 8, 1, 1, 0, 1};
  // A path that goes through the link sub is refused (0) and the file outside stays untouched.
  EXPECT_EQ(RemoveTargetEntry(folder.Root().string(), -1, through_link, param), 0);
  // The link as the scan listed it: its own time and size, not its target's.
  struct stat st {};
  ASSERT_EQ(::lstat(folder.Path("file-link").c_str(), &st), 0);
  // Time and size come from lstat, which describes the link itself, so the entry matches what a
  // scan of the folder would have listed for it.
  CGather link{"file-link", st.st_mtime, static_cast<std::uint64_t>(st.st_size), 1, 1, 0, 1};
  // The link is removed (1), but the file it points to survives, as the final check confirms.
  EXPECT_EQ(RemoveTargetEntry(folder.Root().string(), -1, link, param), 1);
  EXPECT_FALSE(stdfs::is_symlink(folder.Path("file-link")));
  EXPECT_TRUE(stdfs::exists(outside.Path("victim.txt")));
}

// Each case inserts paths in one order and expects a folder to be placed ahead of any ancestor
// already listed. For example, /a then /x then /a/b gives /a/b, /a, /x, and /x/y then /a then /x
// puts /x right after /x/y.
TEST(PendingFoldersTest, EveryFolderComesAfterTheFoldersBelowIt) {
  struct Case {
    std::vector<std::string> inserted;
    std::vector<std::string> expected;
  } cases[] = {
      {{"/a/b/c", "/a/b", "/a"}, {"/a/b/c", "/a/b", "/a"}},
      {{"/a", "/a/b", "/a/b/c"}, {"/a/b/c", "/a/b", "/a"}},
      {{"/a", "/x", "/a/b"}, {"/a/b", "/a", "/x"}},
      {{"/a/b/c", "/x", "/a/b"}, {"/a/b/c", "/a/b", "/x"}},
      {{"/x/y", "/a", "/x"}, {"/x/y", "/x", "/a"}},
  };
  for (const Case& c : cases) {
    std::vector<PendingFolder> list;
    for (const std::string& path : c.inserted) {
      InsertPendingFolder(list, {1, CGather{path, 0, 0, 1, 1, 1, 1}, 0, {}});
    }
    std::vector<std::string> order;
    for (const PendingFolder& f : list) order.push_back(f.entry.relative_path);
    EXPECT_EQ(order, c.expected) << c.inserted.front();
  }
}

}  // namespace
}  // namespace kovalt
