// What every back end of the folder target interface must do, run over each of them: a place
// that a factory makes and opens again (after Finish, so that archives have written what they
// were given). A back end joins by adding its factory to kBackEnds. Where a back end cannot do
// something, its traits must say so and the operation must be refused cleanly.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/backends/cab/cab_target.h"
#include "core/backends/local/local_target.h"
#include "core/backends/lzh/lzh_target.h"
#include "core/backends/zip/zip_target.h"
#include "core/target/copy_entry.h"
#include "support/fake_target.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

// Where a back end under test keeps its entries from one opening to the next.
class TargetPlace {
 public:
  virtual ~TargetPlace() = default;
  virtual std::unique_ptr<FolderTarget> Open() = 0;
};

class LocalPlace final : public TargetPlace {
 public:
  LocalPlace() { tree_.Dir("target"); }
  std::unique_ptr<FolderTarget> Open() override {
    auto target = LocalTarget::Open(tree_.Path("target").string(), {});
    return target ? std::move(*target) : nullptr;
  }

 private:
  test::TreeBuilder tree_;
};

// An archive without entries, as a local place is an empty folder.
class ZipPlace final : public TargetPlace {
 public:
  ZipPlace() {
    const char end_record[22] = {'P', 'K', 5, 6};
    std::ofstream(tree_.Path("set.zip"), std::ios::binary).write(end_record, sizeof end_record);
  }
  std::unique_ptr<FolderTarget> Open() override {
    return std::make_unique<ZipTarget>(tree_.Path("set.zip").string(), ZipTargetOptions{});
  }

 private:
  test::TreeBuilder tree_;
};

// No cabinet yet: a missing cabinet lists as an empty root. A small size limit makes the
// larger writes sets of several cabinets.
class CabPlace final : public TargetPlace {
 public:
  std::unique_ptr<FolderTarget> Open() override {
    CabTargetOptions options;
    options.size_limit = 1024 * 1024;
    return std::make_unique<CabTarget>(tree_.Path("set.cab").string(), options);
  }

 private:
  test::TreeBuilder tree_;
};

// An archive that is not there yet: it lists as an empty root and is made by the first
// Finish that has something to write.
class LzhPlace final : public TargetPlace {
 public:
  std::unique_ptr<FolderTarget> Open() override {
    return std::make_unique<LzhTarget>(tree_.Path("set.lzh").string());
  }

 private:
  test::TreeBuilder tree_;
};

class FakePlace final : public TargetPlace {
 public:
  explicit FakePlace(std::string address) : address_(std::move(address)) {}
  std::unique_ptr<FolderTarget> Open() override { return test::FakeTarget::Open(address_, store_); }

 private:
  std::string address_;
  std::shared_ptr<test::FakeStore> store_ = std::make_shared<test::FakeStore>();
};

struct BackEnd {
  const char* name;
  std::function<std::unique_ptr<TargetPlace>()> make;
};

void PrintTo(const BackEnd& back_end, std::ostream* out) { *out << back_end.name; }

const BackEnd kBackEnds[] = {
    {"Local", [] { return std::make_unique<LocalPlace>(); }},
    {"Zip", [] { return std::make_unique<ZipPlace>(); }},
    {"Cab", [] { return std::make_unique<CabPlace>(); }},
    {"Lzh", [] { return std::make_unique<LzhPlace>(); }},
    {"Fake", [] { return std::make_unique<FakePlace>("fake://suite"); }},
    {"FakeFat", [] { return std::make_unique<FakePlace>("fake://fat?precision=2&case=fold"); }},
};

// An odd second with nanoseconds: what a FAT or an archive cannot keep exactly.
constexpr TargetTime kOddTime{1700000001, 500000000};

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return bytes;
}

class TargetConformanceTest : public ::testing::TestWithParam<BackEnd> {
 protected:
  TargetConformanceTest() : place_(GetParam().make()), target_(place_->Open()) {}

  const TargetTraits& Traits() const { return target_->Traits(); }

  // Writes a file whole and commits it.
  void Put(std::string_view path, std::string_view bytes, TargetTime time = kOddTime) {
    WriteOptions options;
    options.modified = time;
    auto writer = target_->OpenWrite(path, options);
    ASSERT_TRUE(writer) << writer.Error().Describe();
    ASSERT_TRUE((*writer)->Write(bytes));
    const TargetStatus committed = (*writer)->Commit();
    ASSERT_TRUE(committed) << committed.Error().Describe();
  }

  // Ends the session and opens the place again.
  void Reopen() {
    const TargetStatus finished = target_->Finish();
    ASSERT_TRUE(finished) << finished.Error().Describe();
    target_.reset();
    target_ = place_->Open();
    ASSERT_NE(target_, nullptr);
  }

  static TargetResult<std::string> ReadAll(FolderTarget& target, std::string_view path) {
    auto reader = target.OpenRead(path);
    if (!reader) return reader.Error();
    std::string bytes;
    std::vector<char> buffer(100000);
    for (;;) {
      TargetResult<std::size_t> got = (*reader)->Read(buffer);
      if (!got) return got.Error();
      if (*got == 0) return bytes;
      bytes.append(buffer.data(), *got);
    }
  }

  // Makes a folder that stays after Reopen: one that holds nothing is kept only where the
  // traits say so, elsewhere a file in it keeps it.
  void KeptFolder(std::string_view path) {
    ASSERT_TRUE(target_->MakeFolder(path));
    if (!Traits().Has(TargetAbility::kEmptyFolders)) Put(std::string(path) + "/keep", "");
  }

  std::vector<std::string> Names(std::string_view folder) {
    std::vector<std::string> names;
    auto listed = target_->List(folder);
    EXPECT_TRUE(listed) << listed.Error().Describe();
    if (listed) {
      for (const TargetEntry& entry : *listed) names.push_back(entry.name);
    }
    return names;
  }

  // True when a listed time is what was written, as precisely as the target keeps times.
  bool WithinPrecision(TargetTime listed, TargetTime written) const {
    return std::llabs(listed.seconds - written.seconds) <= Traits().time_precision;
  }

  std::unique_ptr<TargetPlace> place_;
  std::unique_ptr<FolderTarget> target_;
};

TEST_P(TargetConformanceTest, WrittenFilesAreListedLookedUpAndRead) {
  const std::string big = Pattern(3 * kCopyBlockSize + 17);
  ASSERT_TRUE(target_->MakeFolder("sub"));
  Put("a.txt", "alpha");
  Put("/sub/b.txt", "beta");
  Put("with space.txt", "");
  Put("日本語.txt", "nihongo");
  Put("表示.txt", "its CP932 form holds a 0x5C byte");
  Put("big.bin", big);
  Reopen();

  EXPECT_EQ(Names(""), (std::vector<std::string>{"a.txt", "big.bin", "sub", "with space.txt",
                                                 "日本語.txt", "表示.txt"}));
  EXPECT_EQ(Names("sub"), std::vector<std::string>{"b.txt"});
  EXPECT_EQ(Names("/sub"), std::vector<std::string>{"b.txt"});
  for (const auto& [path, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"a.txt", "alpha"},
           {"/sub/b.txt", "beta"},
           {"sub/b.txt", "beta"},
           {"with space.txt", ""},
           {"日本語.txt", "nihongo"},
           {"表示.txt", "its CP932 form holds a 0x5C byte"},
           {"big.bin", big}}) {
    SCOPED_TRACE(path);
    const auto entry = target_->Lookup(path);
    ASSERT_TRUE(entry) << entry.Error().Describe();
    EXPECT_EQ(entry->type, TargetEntryType::kFile);
    EXPECT_EQ(entry->size, bytes.size());
    EXPECT_TRUE(WithinPrecision(entry->modified, kOddTime)) << entry->modified.seconds;
    const auto read = ReadAll(*target_, path);
    ASSERT_TRUE(read) << read.Error().Describe();
    EXPECT_TRUE(*read == bytes);
  }
  const auto folder = target_->Lookup("sub");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->type, TargetEntryType::kFolder);
  EXPECT_TRUE(target_->Lookup(""));
}

TEST_P(TargetConformanceTest, BackslashIsANameCharacterOrRefused) {
  const TargetStatus written = [&]() -> TargetStatus {
    auto writer = target_->OpenWrite("back\\slash.txt", {});
    if (!writer) return writer.Error();
    if (TargetStatus put = (*writer)->Write("x"); !put) return put;
    return (*writer)->Commit();
  }();
  if (Traits().Has(TargetAbility::kBackslashInNames)) {
    ASSERT_TRUE(written) << written.Error().Describe();
    Reopen();
    EXPECT_EQ(Names(""), std::vector<std::string>{"back\\slash.txt"});
  } else {
    ASSERT_FALSE(written);
    EXPECT_EQ(written.Error().kind, TargetErrorKind::kBadPath);
    Reopen();
    EXPECT_TRUE(Names("").empty());
  }
}

TEST_P(TargetConformanceTest, OverwriteReplacesTheWholeFile) {
  Put("a.txt", "a longer old content");
  Reopen();
  Put("a.txt", "new", {1700000100, 0});
  Reopen();
  EXPECT_EQ(Names(""), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(*ReadAll(*target_, "a.txt"), "new");
  const auto entry = target_->Lookup("a.txt");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->size, 3u);
  EXPECT_TRUE(WithinPrecision(entry->modified, {1700000100, 0}));
}

TEST_P(TargetConformanceTest, AbandonedWriteLeavesTheOldFileAndNoTrace) {
  Put("a.txt", "old");
  Reopen();
  {
    auto replacing = target_->OpenWrite("a.txt", {});
    ASSERT_TRUE(replacing);
    ASSERT_TRUE((*replacing)->Write("half of the new"));
    auto fresh = target_->OpenWrite("b.txt", {});
    ASSERT_TRUE(fresh);
    ASSERT_TRUE((*fresh)->Write("never committed"));
  }
  Reopen();
  EXPECT_EQ(Names(""), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(*ReadAll(*target_, "a.txt"), "old");
  EXPECT_EQ(target_->Lookup("b.txt").Error().kind, TargetErrorKind::kNotFound);
}

TEST_P(TargetConformanceTest, CopyThatFailsOrStopsHalfWayLeavesTheOldFile) {
  Put("a.txt", "old");
  Reopen();
  auto store = std::make_shared<test::FakeStore>();
  {
    auto seed = test::FakeTarget::Open("fake://source", store);
    WriteOptions options;
    auto writer = seed->OpenWrite("a.txt", options);
    ASSERT_TRUE((*writer)->Write(std::string(40, 'n')) && (*writer)->Commit());
  }
  // The look-up, the opening and two reads of 4 bytes succeed; the third read fails.
  auto failing = test::FakeTarget::Open("fake://source?chunk=4&fail_after=4", store);
  const auto failed = CopyEntry(*failing, "a.txt", *target_, "a.txt");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.Error().source, "fake");

  std::atomic<int> stop{0};
  CopyControl control;
  control.stop = &stop;
  control.progress = [&](std::uint64_t) { stop = 1; };
  auto slow = test::FakeTarget::Open("fake://source?chunk=4", store);
  const auto stopped = CopyEntry(*slow, "a.txt", *target_, "a.txt", control);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.Error().kind, TargetErrorKind::kStopped);

  Reopen();
  EXPECT_EQ(Names(""), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(*ReadAll(*target_, "a.txt"), "old");
}

TEST_P(TargetConformanceTest, CopiesBothWaysKeepBytesAndTime) {
  Put("a.txt", "from the target");
  Reopen();
  auto fake = test::FakeTarget::Open("fake://other", std::make_shared<test::FakeStore>());
  const auto out = CopyEntry(*target_, "a.txt", *fake, "a.txt");
  ASSERT_TRUE(out) << out.Error().Describe();
  EXPECT_EQ(*ReadAll(*fake, "a.txt"), "from the target");

  ASSERT_TRUE(fake->MakeFolder("sub"));
  WriteOptions options;
  options.modified = kOddTime;
  auto writer = fake->OpenWrite("sub/c.txt", options);
  ASSERT_TRUE((*writer)->Write("from the fake") && (*writer)->Commit());
  ASSERT_TRUE(CopyEntry(*fake, "sub", *target_, "sub"));
  const auto in = CopyEntry(*fake, "sub/c.txt", *target_, "sub/c.txt");
  ASSERT_TRUE(in) << in.Error().Describe();
  EXPECT_EQ(in->size, 13u);
  Reopen();
  EXPECT_EQ(*ReadAll(*target_, "sub/c.txt"), "from the fake");
  EXPECT_TRUE(WithinPrecision(target_->Lookup("sub/c.txt")->modified, kOddTime));
}

TEST_P(TargetConformanceTest, RemovesFilesAndEmptyFoldersOrSaysItCannot) {
  ASSERT_TRUE(target_->MakeFolder("sub"));
  Put("sub/b.txt", "b");
  Put("a.txt", "a");
  Reopen();
  if (!Traits().Has(TargetAbility::kRemove)) {
    EXPECT_EQ(target_->RemoveFile("a.txt").Error().kind, TargetErrorKind::kUnsupported);
    EXPECT_EQ(target_->RemoveFolder("sub").Error().kind, TargetErrorKind::kUnsupported);
    Reopen();
    EXPECT_EQ(Names(""), (std::vector<std::string>{"a.txt", "sub"}));
    return;
  }
  EXPECT_EQ(target_->RemoveFolder("sub").Error().kind, TargetErrorKind::kNotEmpty);
  EXPECT_EQ(target_->RemoveFile("missing.txt").Error().kind, TargetErrorKind::kNotFound);
  EXPECT_FALSE(target_->RemoveFile("sub"));
  EXPECT_FALSE(target_->RemoveFolder(""));
  EXPECT_TRUE(target_->RemoveFile("/sub/b.txt"));
  EXPECT_TRUE(target_->RemoveFolder("sub"));
  EXPECT_TRUE(target_->RemoveFile("a.txt"));
  Reopen();
  EXPECT_TRUE(Names("").empty());
}

TEST_P(TargetConformanceTest, MakesFoldersOnceAndNeverOverAFile) {
  ASSERT_TRUE(target_->MakeFolder("x"));
  KeptFolder("x/y");
  EXPECT_TRUE(target_->MakeFolder("x"));  // there already
  Put("file.txt", "f");
  Reopen();
  EXPECT_TRUE(target_->MakeFolder("/x/y"));
  EXPECT_EQ(target_->MakeFolder("file.txt").Error().kind, TargetErrorKind::kExists);
  EXPECT_EQ(Names(""), (std::vector<std::string>{"file.txt", "x"}));
  EXPECT_EQ(Names("x"), std::vector<std::string>{"y"});
  EXPECT_EQ(target_->Lookup("x/y")->type, TargetEntryType::kFolder);
}

TEST_P(TargetConformanceTest, TimesAreKeptWithinThePrecisionOrRefused) {
  Put("a.txt", "a", kOddTime);
  Reopen();
  EXPECT_TRUE(WithinPrecision(target_->Lookup("a.txt")->modified, kOddTime));
  const TargetTime later{1700003333, 0};
  const TargetStatus set = target_->SetTime("a.txt", later);
  if (!Traits().Has(TargetAbility::kSetTimes)) {
    ASSERT_FALSE(set);
    EXPECT_EQ(set.Error().kind, TargetErrorKind::kUnsupported);
    return;
  }
  ASSERT_TRUE(set) << set.Error().Describe();
  Reopen();
  const TargetTime listed = target_->Lookup("a.txt")->modified;
  EXPECT_TRUE(WithinPrecision(listed, later)) << listed.seconds;
  if (Traits().time_precision == 0) {
    EXPECT_EQ(listed, later);
  }
}

TEST_P(TargetConformanceTest, PermissionBitsAreKeptOrRefused) {
  Put("a.txt", "a");
  const TargetStatus set = target_->SetPermissions("a.txt", 0640);
  if (!Traits().Has(TargetAbility::kSetPermissions)) {
    ASSERT_FALSE(set);
    EXPECT_EQ(set.Error().kind, TargetErrorKind::kUnsupported);
    return;
  }
  ASSERT_TRUE(set) << set.Error().Describe();
  EXPECT_EQ(target_->Lookup("a.txt")->permissions, 0640u);
  WriteOptions options;
  options.permissions = 0600;
  auto writer = target_->OpenWrite("b.txt", options);
  ASSERT_TRUE((*writer)->Write("b") && (*writer)->Commit());
  EXPECT_EQ(target_->Lookup("b.txt")->permissions, 0600u);
  // A read-only file is never replaced.
  ASSERT_TRUE(target_->SetPermissions("a.txt", 0444));
  EXPECT_EQ(target_->OpenWrite("a.txt", {}).Error().kind, TargetErrorKind::kReadOnly);
  Reopen();
  EXPECT_EQ(*ReadAll(*target_, "a.txt"), "a");
  ASSERT_TRUE(target_->SetPermissions("a.txt", 0644));
}

TEST_P(TargetConformanceTest, LetterCaseIsHonouredAsTheTraitsSay) {
  Put("Name.txt", "first");
  Reopen();
  if (Traits().case_sensitive) {
    EXPECT_EQ(target_->Lookup("name.txt").Error().kind, TargetErrorKind::kNotFound);
    Put("name.txt", "second");
    Reopen();
    EXPECT_EQ(Names(""), (std::vector<std::string>{"Name.txt", "name.txt"}));
    EXPECT_EQ(*ReadAll(*target_, "name.txt"), "second");
    return;
  }
  const auto entry = target_->Lookup("NAME.TXT");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "Name.txt");
  EXPECT_EQ(*ReadAll(*target_, "name.txt"), "first");
  Put("name.txt", "second");
  Reopen();
  EXPECT_EQ(Names(""), std::vector<std::string>{"Name.txt"});
  EXPECT_EQ(*ReadAll(*target_, "Name.txt"), "second");
}

TEST_P(TargetConformanceTest, PathsLeavingTheRootAreRefused) {
  for (const std::string& path : std::vector<std::string>{"../x", "/a/../../x", "a//b", "./a",
                                                         "a/", std::string("a\0b", 3)}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(target_->OpenWrite(path, {}).Error().kind, TargetErrorKind::kBadPath);
    EXPECT_EQ(target_->MakeFolder(path).Error().kind, TargetErrorKind::kBadPath);
    EXPECT_EQ(target_->Lookup(path).Error().kind, TargetErrorKind::kBadPath);
    EXPECT_EQ(target_->List(path).Error().kind, TargetErrorKind::kBadPath);
  }
  Reopen();
  EXPECT_TRUE(Names("").empty());
}

TEST_P(TargetConformanceTest, MissingEntriesAndWrongKindsAreTold) {
  KeptFolder("sub");
  Put("a.txt", "a");
  Reopen();
  EXPECT_EQ(target_->Lookup("none").Error().kind, TargetErrorKind::kNotFound);
  EXPECT_EQ(target_->List("none").Error().kind, TargetErrorKind::kNotFound);
  EXPECT_EQ(target_->OpenRead("none").Error().kind, TargetErrorKind::kNotFound);
  EXPECT_EQ(target_->OpenRead("sub").Error().kind, TargetErrorKind::kIsAFolder);
  EXPECT_EQ(target_->List("a.txt").Error().kind, TargetErrorKind::kNotAFolder);
  EXPECT_EQ(target_->OpenWrite("sub", {}).Error().kind, TargetErrorKind::kIsAFolder);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, TargetConformanceTest, ::testing::ValuesIn(kBackEnds),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace kovalt
