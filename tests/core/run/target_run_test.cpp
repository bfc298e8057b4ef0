// Runs whose comparison folder is reached only through its folder target (the in-memory back
// end, set up by its address): the times it keeps, the case it ignores and the faults it has
// decide what a run does, as they would for any back end.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "core/run/compare_thread.h"
#include "core/run/delete_thread.h"
#include "core/param/dest_attributes.h"
#include "support/fake_target.h"
#include "support/run_fixture.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An odd second, which a target of 2-second times cannot keep.
constexpr std::int64_t kOdd = test::TreeBuilder::kDefaultTime;
static_assert(kOdd % 2 == 1);

class TargetRunTest : public test::RunFixture {
 protected:
  // A base folder on this machine and one comparison folder at address.
  void Use(const std::string& address) {
    set_.doc.folders = {{true, 0, base_.Root().string()}, {true, 0, address}};
    set_.form.include_subfolders = 1;
    set_.form.subfolder_operation = 1;
    param_.open_target = [this](const std::string& at) -> std::unique_ptr<FolderTarget> {
      return test::FakeTarget::Open(at, store_);
    };
  }

  int Compare(int execute) {
    return RunWorkerWith([](CSyncParam& p) { return CompareThread(p); }, execute, kOdd);
  }
  int Delete(int execute) {
    return RunWorkerWith([](CSyncParam& p) { return DeleteThread(p); }, execute, kOdd);
  }

  const CResultRow* Row(std::string_view path) const {
    for (const CResultRow& r : set_.doc.rows) {
      if (r.relative_path == path) return &r;
    }
    return nullptr;
  }

  const test::FakeNode* Node(const std::string& key) const {
    const auto found = store_->nodes.find(key);
    return found == store_->nodes.end() ? nullptr : &found->second;
  }

  test::TreeBuilder base_;
  std::shared_ptr<test::FakeStore> store_ = std::make_shared<test::FakeStore>();
};

// A FAT stick keeps the odd second of no file: what the synchronise wrote is the same on the
// next compare, not "更新対象です。" on every run.
TEST_F(TargetRunTest, SynchroniseOntoTwoSecondTimesLeavesNothingToDo) {
  base_.File("a.txt", kOdd, "alpha").File("sub/b.txt", kOdd + 2, "beta");
  Use("fake://stick?precision=2&case=fold");
  ASSERT_EQ(Compare(1), 0);
  ASSERT_NE(Node("a.txt"), nullptr);
  EXPECT_EQ(Node("a.txt")->data, "alpha");
  EXPECT_EQ(Node("a.txt")->modified.seconds, kOdd - 1);
  ASSERT_NE(Node("sub/b.txt"), nullptr);
  EXPECT_EQ(Node("sub/b.txt")->data, "beta");
  for (const CResultRow& row : set_.doc.rows) {
    EXPECT_EQ(row.action_text, "コピー完了。") << row.relative_path.String();
  }

  set_.doc.rows.clear();
  ASSERT_EQ(Compare(0), 0);
  ASSERT_EQ(set_.doc.rows.size(), 2u);
  for (const CResultRow& row : set_.doc.rows) {
    EXPECT_EQ(row.action_code, 2u) << row.relative_path.String();
    EXPECT_EQ(row.action_text, "何もしません。");
  }
  // A base file newer by a whole step is an update target still.
  base_.File("a.txt", kOdd + 2, "alpha2");
  set_.doc.rows.clear();
  ASSERT_EQ(Compare(0), 0);
  ASSERT_NE(Row("a.txt"), nullptr);
  EXPECT_EQ(Row("a.txt")->action_code, 1u);
}

// A base reached only through its target is listed and read through it; the copies land in a
// local comparison folder through the local back end, with the base's times.
TEST_F(TargetRunTest, ABaseReachedThroughItsTargetIsCopiedToALocalFolder) {
  test::TreeBuilder comp;
  store_->nodes["sub"] = {"sub", TargetEntryType::kFolder, "", {kOdd - 1}};
  store_->nodes["sub/b.txt"] = {"b.txt", TargetEntryType::kFile, "beta", {kOdd - 1}};
  set_.doc.folders = {{true, 0, "fake://card?precision=2"}, {true, 0, comp.Root().string()}};
  set_.form.include_subfolders = 1;
  set_.form.subfolder_operation = 1;
  param_.open_target = [this](const std::string& at) -> std::unique_ptr<FolderTarget> {
    return test::FakeTarget::Open(at, store_);
  };
  ASSERT_EQ(Compare(1), 0);
  EXPECT_EQ(FileText(comp.Path("sub/b.txt")), "beta");
  set_.doc.rows.clear();
  ASSERT_EQ(Compare(0), 0);
  ASSERT_NE(Row("/sub/b.txt"), nullptr);
  EXPECT_EQ(Row("/sub/b.txt")->action_code, 2u);
}

// A target that ignores case pairs "Readme.txt" with its "README.TXT".
TEST_F(TargetRunTest, ACaseFoldingTargetPairsNamesWithoutRegardToCase) {
  base_.File("Readme.txt", kOdd - 1, "same");
  store_->nodes["readme.txt"] = {"README.TXT", TargetEntryType::kFile, "same", {kOdd - 1, 0}};
  Use("fake://stick?case=fold");
  ASSERT_EQ(Compare(0), 0);
  ASSERT_EQ(set_.doc.rows.size(), 1u);
  EXPECT_EQ(set_.doc.rows[0].action_code, 2u);
}

// Contents are read through the target for a digest: equal bytes are the same file whatever
// the times say, different bytes of the same size an update target.
TEST_F(TargetRunTest, ContentsAreComparedThroughTheTarget) {
  base_.File("same.txt", kOdd, "twelve bytes").File("other.txt", kOdd, "twelve bytes");
  store_->nodes["same.txt"] = {"same.txt", TargetEntryType::kFile, "twelve bytes", {kOdd - 61}};
  store_->nodes["other.txt"] = {"other.txt", TargetEntryType::kFile, "twelve_bytes", {kOdd - 1}};
  Use("fake://stick?precision=2&chunk=5");
  settings_.ICMP = 3;
  settings_.bIsSumCheck = 0;
  ASSERT_EQ(Compare(0), 0);
  ASSERT_NE(Row("same.txt"), nullptr);
  EXPECT_EQ(Row("same.txt")->action_code, 2u);
  EXPECT_EQ(Row("same.txt")->result_text, "SHA256CSが一致しました。");
  ASSERT_NE(Row("other.txt"), nullptr);
  EXPECT_EQ(Row("other.txt")->action_code, 1u);
}

// A write that fails half-way leaves the old file as it was; the row and the log say why, in
// the back end's own words.
TEST_F(TargetRunTest, AFailedWriteLeavesTheOldFileAndSaysWhy) {
  base_.File("a.txt", kOdd + 60, "new content");
  store_->nodes["a.txt"] = {"a.txt", TargetEntryType::kFile, "old", {kOdd - 1, 0}};
  // The connection's look at the root, the listing and the copy's first steps pass; the
  // write's bytes do not.
  Use("fake://stick?fail_after=6&chunk=2");
  ASSERT_EQ(Compare(1), 0);
  ASSERT_NE(Row("a.txt"), nullptr);
  EXPECT_EQ(Row("a.txt")->action_text, "コピー失敗。");
  EXPECT_EQ(Node("a.txt")->data, "old");
  EXPECT_NE(param_.log_text.find("injected failure after 6 operations"), std::string::npos)
      << param_.log_text;
}

// A target that cannot put the run's writes in place at the end (an archive whose rewrite
// fails) turns the rows done into it into failures: none of their changes happened.
TEST_F(TargetRunTest, WritesThatCannotBePutInPlaceFailTheirRows) {
  base_.File("a.txt", kOdd + 60, "new a").File("b.txt", kOdd + 60, "new b");
  store_->nodes["a.txt"] = {"a.txt", TargetEntryType::kFile, "old", {kOdd - 1, 0}};
  Use("fake://archive?fail_finish");
  ASSERT_EQ(Compare(1), 0);
  for (const char* path : {"a.txt", "b.txt"}) {
    SCOPED_TRACE(path);
    ASSERT_NE(Row(path), nullptr);
    EXPECT_EQ(Row(path)->action_text, "コピー失敗。");
    EXPECT_EQ(Row(path)->action_code & (kOutcomeDone | kOutcomeFailed), kOutcomeFailed);
  }
  ASSERT_EQ(param_.unwritten_targets.size(), 1u);
  EXPECT_NE(param_.unwritten_targets[0].find("the writes could not be put in place"),
            std::string::npos);
}

// An incremental delete removes what the base lacks through the target, folders after the
// files in them; a file changed since the listing stays.
TEST_F(TargetRunTest, IncrementalDeleteRemovesThroughTheTarget) {
  base_.File("keep.txt", kOdd, "k");
  store_->nodes["keep.txt"] = {"keep.txt", TargetEntryType::kFile, "k", {kOdd, 0}};
  store_->nodes["old"] = {"old", TargetEntryType::kFolder, "", {kOdd, 0}};
  store_->nodes["old/x.txt"] = {"x.txt", TargetEntryType::kFile, "x", {kOdd, 0}};
  store_->nodes["gone.txt"] = {"gone.txt", TargetEntryType::kFile, "g", {kOdd, 0}};
  Use("fake://stick");
  ASSERT_EQ(Delete(1), 0);
  EXPECT_EQ(Node("old/x.txt"), nullptr);
  EXPECT_EQ(Node("old"), nullptr);
  EXPECT_EQ(Node("gone.txt"), nullptr);
  ASSERT_NE(Node("keep.txt"), nullptr);
  for (const CResultRow& row : set_.doc.rows) {
    EXPECT_EQ(row.action_text, "削除完了。") << row.relative_path.String();
  }
}

// A removal the back end refuses leaves a read-only file read-only, whether its attribute was
// cleared at once or after the question, and the row's log line gives the back end's reason.
TEST_F(TargetRunTest, ARefusedRemovalKeepsTheFileReadOnlyAndSaysWhy) {
  base_.File("keep.txt", kOdd, "k");
  Use("fake://stick?fail_remove");
  for (const int handling : {kAttributeOverwrite, kAttributeAsk}) {
    SCOPED_TRACE(handling);
    store_->nodes["keep.txt"] = {"keep.txt", TargetEntryType::kFile, "k", {kOdd, 0}};
    store_->nodes["gone.txt"] = {"gone.txt", TargetEntryType::kFile, "g", {kOdd, 0}, 0444};
    settings_.ATTRIBUTE = handling;
    front_end_.answers = {Answer::kOk};
    set_.doc.rows.clear();
    param_.log_text.clear();
    ASSERT_EQ(Delete(1), 0);
    EXPECT_EQ(front_end_.answers.empty(), handling == kAttributeAsk);
    ASSERT_NE(Node("gone.txt"), nullptr);
    EXPECT_EQ(Node("gone.txt")->permissions, 0444u);
    ASSERT_NE(Row("gone.txt"), nullptr);
    EXPECT_EQ(Row("gone.txt")->action_text, "削除失敗。");
    EXPECT_NE(param_.log_text.find("には存在していません。削除失敗。 removal refused (fake " +
                                   std::to_string(EACCES) + ")"),
              std::string::npos)
        << param_.log_text;
  }
}

// A folder of the base that its target fails to list is unread, not empty: nothing below it
// in the comparison folder is taken for a delete target.
TEST_F(TargetRunTest, ABaseFolderItsTargetCannotListDeletesNothingBelowIt) {
  test::TreeBuilder comp;
  comp.File("sub/x.txt", kOdd, "x");
  store_->nodes["sub"] = {"sub", TargetEntryType::kFolder, "", {kOdd}};
  // The look at the root and its listing pass; the listing of "sub" fails.
  set_.doc.folders = {{true, 0, "fake://card?fail_after=2"}, {true, 0, comp.Root().string()}};
  set_.form.include_subfolders = 1;
  set_.form.subfolder_operation = 1;
  param_.open_target = [this](const std::string& at) -> std::unique_ptr<FolderTarget> {
    return test::FakeTarget::Open(at, store_);
  };
  ASSERT_EQ(Delete(1), 0);
  EXPECT_TRUE(std::filesystem::exists(comp.Path("sub/x.txt")));
  EXPECT_EQ(Row("/sub/x.txt"), nullptr);
  EXPECT_FALSE(param_.unread_places.empty());
}

}  // namespace
}  // namespace kovalt
