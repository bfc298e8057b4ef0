// The local back end beyond what every back end does: the kernel copy between local targets,
// links that are kept and never followed, a root made when first written, and the traits a
// FAT file system gives (tested by its statfs type, as no FAT can be mounted here).
#include "core/backends/local/local_target.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/backends/local/case_probe.h"
#include "core/backends/local/file_system_traits.h"
#include "core/target/copy_entry.h"
#include "platform/fs/unique_fd.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using test::TreeBuilder;

std::unique_ptr<LocalTarget> OpenLocal(const stdfs::path& folder, LocalTargetOptions options = {}) {
  auto target = LocalTarget::Open(folder.string(), options);
  EXPECT_TRUE(target) << target.Error().Describe();
  return target ? std::move(*target) : nullptr;
}

std::string Content(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FileSystemTraitsTest, FatKeepsTwoSecondStepsAndNoCase) {
  struct Case {
    unsigned long type;
    int precision;
    bool case_sensitive;
  };
  for (const Case& c : {Case{0x4d44, 2, false} /* msdos and vfat alike */,
                        Case{0x2011BAB0, 0, false} /* exfat */,
                        Case{0xFF534D42, 0, false} /* cifs */,
                        Case{0xFE534D42, 0, false} /* smb2 */,
                        Case{0xEF53, 0, true} /* ext4 */, Case{0x01021994, 0, true} /* tmpfs */,
                        Case{0x9123683E, 0, true} /* btrfs */}) {
    const FileSystemTraits traits = TraitsOfFileSystem(c.type);
    EXPECT_EQ(traits.time_precision, c.precision) << std::hex << c.type;
    EXPECT_EQ(traits.case_sensitive, c.case_sensitive) << std::hex << c.type;
  }
  EXPECT_FALSE(TraitsOfFileSystem(0x4d44).unix_attributes);
}

// The folders here keep case: a name with its case changed finds nothing, or another file; an
// empty folder tells nothing. (A folder that folds case needs a mount this machine lacks.)
TEST(FileSystemTraitsTest, AFolderShowsWhetherItKeepsLetterCase) {
  TreeBuilder empty;
  const fs::UniqueFd empty_fd(::open(empty.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_EQ(FolderFoldsCase(empty_fd.Get()), std::nullopt);

  TreeBuilder one;
  one.File("Readme.txt", TreeBuilder::kDefaultTime, "a");
  const fs::UniqueFd one_fd(::open(one.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_EQ(FolderFoldsCase(one_fd.Get()), false);

  TreeBuilder two;
  two.File("a.txt", TreeBuilder::kDefaultTime, "a").File("A.TXT", TreeBuilder::kDefaultTime, "b");
  const fs::UniqueFd two_fd(::open(two.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_EQ(FolderFoldsCase(two_fd.Get()), false);
}

TEST(LocalTargetTest, TraitsOfAFolderHere) {
  TreeBuilder tree;
  const auto target = OpenLocal(tree.Root());
  const TargetTraits& traits = target->Traits();
  EXPECT_EQ(traits.kind.Number(), 1);
  EXPECT_EQ(traits.time_precision, 0);
  EXPECT_TRUE(traits.case_sensitive);
  EXPECT_TRUE(traits.Has(TargetAbility::kKernelCopy));
  EXPECT_TRUE(traits.Has(TargetAbility::kLinks));
}

TEST(LocalTargetTest, KernelCopyKeepsNanosecondsPermissionsAndLinks) {
  TreeBuilder from_tree, to_tree;
  from_tree.File("a.bin", TreeBuilder::kDefaultTime, std::string(300000, 'k'))
      .Link("link", "../outside/target");
  ::chmod(from_tree.Path("a.bin").c_str(), 0751);
  const timespec times[2] = {{1600000000, 111}, {1700000001, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, from_tree.Path("a.bin").c_str(), times, 0), 0);
  const auto from = OpenLocal(from_tree.Root());
  const auto to = OpenLocal(to_tree.Root());

  std::uint64_t reported = 0;
  CopyControl control;
  control.progress = [&](std::uint64_t bytes) { reported = bytes; };
  const auto copied = CopyEntry(*from, "a.bin", *to, "a.bin", control);
  ASSERT_TRUE(copied) << copied.Error().Describe();
  EXPECT_EQ(copied->size, 300000u);
  EXPECT_EQ(reported, 300000u);
  struct stat st {};
  ASSERT_EQ(::stat(to_tree.Path("a.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1700000001);
  EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
  EXPECT_EQ(st.st_atim.tv_sec, 1600000000);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(Content(to_tree.Path("a.bin")), std::string(300000, 'k'));

  ASSERT_TRUE(CopyEntry(*from, "link", *to, "link"));
  EXPECT_TRUE(stdfs::is_symlink(to_tree.Path("link")));
  EXPECT_EQ(stdfs::read_symlink(to_tree.Path("link")), "../outside/target");
  // Nothing but the two entries: no temporary is left.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(to_tree.Root()), {}), 2);
}

TEST(LocalTargetTest, StoppedKernelCopyLeavesTheOldFile) {
  TreeBuilder from_tree, to_tree;
  from_tree.File("a.bin", TreeBuilder::kDefaultTime, std::string(1000, 'n'));
  to_tree.File("a.bin", TreeBuilder::kDefaultTime, "old");
  const auto from = OpenLocal(from_tree.Root());
  const auto to = OpenLocal(to_tree.Root());
  std::atomic<int> stop{1};
  CopyControl control;
  control.stop = &stop;
  EXPECT_EQ(CopyEntry(*from, "a.bin", *to, "a.bin", control).Error().kind,
            TargetErrorKind::kStopped);
  EXPECT_EQ(Content(to_tree.Path("a.bin")), "old");
  EXPECT_EQ(std::distance(stdfs::directory_iterator(to_tree.Root()), {}), 1);
}

TEST(LocalTargetTest, LinksAreListedAsLinksAndNeverFollowed) {
  TreeBuilder tree, outside;
  outside.File("secret.txt", TreeBuilder::kDefaultTime, "secret");
  tree.Link("away", outside.Root().string()).Link("file-link", outside.Path("secret.txt").string());
  const auto target = OpenLocal(tree.Root());
  const auto listed = target->List("");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].type, TargetEntryType::kLink);
  EXPECT_EQ((*listed)[1].type, TargetEntryType::kLink);

  EXPECT_EQ(target->OpenRead("file-link").Error().kind, TargetErrorKind::kIsALink);
  EXPECT_EQ(target->Lookup("away/secret.txt").Error().kind, TargetErrorKind::kIsALink);
  EXPECT_EQ(target->List("away").Error().kind, TargetErrorKind::kIsALink);
  EXPECT_FALSE(target->OpenWrite("away/new.txt", {}));
  EXPECT_FALSE(target->SetPermissions("file-link", 0600));
  EXPECT_FALSE(stdfs::exists(outside.Path("new.txt")));
  EXPECT_EQ(Content(outside.Path("secret.txt")), "secret");
  const auto text = target->ReadLink("away");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, outside.Root().string());
}

TEST(LocalTargetTest, MissingRootIsMadeByTheFirstWriteOnlyWhenAllowed) {
  TreeBuilder tree;
  const auto strict = OpenLocal(tree.Path("new"));
  EXPECT_EQ(strict->List("").Error().kind, TargetErrorKind::kNotFound);
  EXPECT_EQ(strict->OpenWrite("a.txt", {}).Error().kind, TargetErrorKind::kNotFound);
  EXPECT_FALSE(stdfs::exists(tree.Path("new")));

  const auto making = OpenLocal(tree.Path("new"), {.make_missing_root = true});
  auto writer = making->OpenWrite("a.txt", {});
  ASSERT_TRUE(writer) << writer.Error().Describe();
  ASSERT_TRUE((*writer)->Write("a") && (*writer)->Commit());
  EXPECT_EQ(Content(tree.Path("new/a.txt")), "a");
}

TEST(LocalTargetTest, NewFilesTakeTheUmaskAndReplacedOnesKeepTheirBits) {
  TreeBuilder tree;
  tree.File("old.txt", TreeBuilder::kDefaultTime, "old");
  ::chmod(tree.Path("old.txt").c_str(), 0604);
  const auto target = OpenLocal(tree.Root());
  for (const char* name : {"old.txt", "new.txt"}) {
    auto writer = target->OpenWrite(name, {});
    ASSERT_TRUE((*writer)->Write("x") && (*writer)->Commit());
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(stdfs::status(tree.Path("old.txt")).permissions(), stdfs::perms(0604));
  EXPECT_EQ(stdfs::status(tree.Path("new.txt")).permissions(), stdfs::perms(0666 & ~mask));
}

// Bits asked for are the bits a new file ends with, whatever the umask would take from them.
TEST(LocalTargetTest, NewFilesTakeExactlyTheBitsAskedFor) {
  TreeBuilder tree;
  const mode_t saved = ::umask(027);
  const auto target = OpenLocal(tree.Root());
  for (const std::uint32_t bits : {0640u, 0644u, 0444u, 04750u}) {
    const std::string name = "f" + std::to_string(bits);
    WriteOptions options;
    options.permissions = bits;
    auto writer = target->OpenWrite(name, options);
    ASSERT_TRUE(writer && (*writer)->Write("x") && (*writer)->Commit()) << bits;
    EXPECT_EQ(static_cast<std::uint32_t>(stdfs::status(tree.Path(name)).permissions()), bits);
  }
  ::umask(saved);
}

// A folder removed and made again is written into as the new one.
TEST(LocalTargetTest, AFolderMadeAgainTakesTheNextFiles) {
  TreeBuilder tree;
  const auto target = OpenLocal(tree.Root());
  const auto write = [&](const char* path) {
    auto writer = target->OpenWrite(path, {});
    ASSERT_TRUE(writer) << writer.Error().Describe();
    ASSERT_TRUE((*writer)->Write(path) && (*writer)->Commit());
  };
  ASSERT_TRUE(target->MakeFolder("d"));
  write("d/a.txt");
  ASSERT_TRUE(target->Lookup("d/a.txt"));
  ASSERT_TRUE(target->RemoveFile("d/a.txt"));
  ASSERT_TRUE(target->RemoveFolder("d"));
  ASSERT_TRUE(target->MakeFolder("d"));
  write("d/b.txt");
  EXPECT_EQ(Content(tree.Path("d/b.txt")), "d/b.txt");
  EXPECT_TRUE(target->Lookup("d/b.txt"));
}


// What others do to a folder between two entries of a run: the next entry goes where the path
// leads now, or fails; it never lands in the folder that was there before.
TEST(LocalTargetTest, AFolderChangedBetweenEntriesIsReachedAnew) {
  struct Case {
    const char* name;
    void (*change)(TreeBuilder& tree);
    bool written;  // the next entry is written into comp/d
  };
  const Case cases[] = {
      {"moved outside",
       [](TreeBuilder& tree) { stdfs::rename(tree.Path("comp/d"), tree.Path("outside/d")); },
       false},
      {"swapped for a link",
       [](TreeBuilder& tree) {
         stdfs::rename(tree.Path("comp/d"), tree.Path("outside/d"));
         stdfs::create_directory_symlink(tree.Path("outside/d"), tree.Path("comp/d"));
       },
       false},
      {"moved aside and made again",
       [](TreeBuilder& tree) {
         stdfs::rename(tree.Path("comp/d"), tree.Path("outside/d"));
         stdfs::create_directory(tree.Path("comp/d"));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TreeBuilder tree;
    tree.Dir("outside");
    tree.File("comp/d/a.txt", TreeBuilder::kDefaultTime, "a");
    const auto target = OpenLocal(tree.Path("comp"));
    ASSERT_TRUE(target->Lookup("d/a.txt"));
    c.change(tree);

    EXPECT_FALSE(target->Lookup("d/a.txt"));
    bool committed = false;
    if (auto writer = target->OpenWrite("d/b.txt", {})) {
      committed = (*writer)->Write("b") && (*writer)->Commit();
    }
    EXPECT_FALSE(stdfs::exists(tree.Path("outside/d/b.txt")));
    EXPECT_EQ(committed, c.written);
    if (c.written) {
      EXPECT_EQ(Content(tree.Path("comp/d/b.txt")), "b");
    }
    EXPECT_FALSE(target->RemoveFile("d/a.txt"));
    EXPECT_TRUE(stdfs::exists(tree.Path("outside/d/a.txt")));
  }
}

// The caller's look found nothing, and then something was put there before the write ended:
// it is dealt with as the writer's own look would have dealt with it.
TEST(LocalTargetTest, AnEntryPutInPlaceAfterTheLookIsNotSimplyReplaced) {
  TreeBuilder tree;
  const auto target = OpenLocal(tree.Root());
  WriteOptions options;
  options.known_absent = true;

  auto read_only = target->OpenWrite("ro.txt", options);
  ASSERT_TRUE(read_only);
  tree.File("ro.txt", TreeBuilder::kDefaultTime, "theirs");
  ::chmod(tree.Path("ro.txt").c_str(), 0444);
  ASSERT_TRUE((*read_only)->Write("ours"));
  const TargetStatus refused = (*read_only)->Commit();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error().kind, TargetErrorKind::kReadOnly);
  EXPECT_EQ(Content(tree.Path("ro.txt")), "theirs");

  auto writable = target->OpenWrite("rw.txt", options);
  ASSERT_TRUE(writable);
  tree.File("rw.txt", TreeBuilder::kDefaultTime, "theirs");
  ::chmod(tree.Path("rw.txt").c_str(), 0640);
  ASSERT_TRUE((*writable)->Write("ours") && (*writable)->Commit());
  EXPECT_EQ(Content(tree.Path("rw.txt")), "ours");
  EXPECT_EQ(stdfs::status(tree.Path("rw.txt")).permissions(), stdfs::perms(0640));

  auto folder = target->OpenWrite("dir", options);
  ASSERT_TRUE(folder);
  tree.File("dir/inner.txt", TreeBuilder::kDefaultTime, "inner");
  ASSERT_TRUE((*folder)->Write("ours"));
  EXPECT_FALSE((*folder)->Commit());
  EXPECT_EQ(Content(tree.Path("dir/inner.txt")), "inner");

  // Given up, the writers leave no temporary behind.
  read_only->reset();
  folder->reset();
  std::vector<std::string> left;
  for (const auto& entry : stdfs::directory_iterator(tree.Root())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"dir", "ro.txt", "rw.txt"}));
}

// A file written over a link or a FIFO is a new file: it takes neither the entry's bits (a
// link's are all set) nor its owner.
TEST(LocalTargetTest, AFileOverAnEntryOfAnotherKindTakesNothingFromIt) {
  TreeBuilder tree;
  tree.File("target.txt", TreeBuilder::kDefaultTime, "target");
  ::chmod(tree.Path("target.txt").c_str(), 0600);
  tree.Link("link", "target.txt");
  tree.Fifo("fifo");
  ::chmod(tree.Path("fifo").c_str(), 0666);
  const mode_t saved = ::umask(022);
  const auto target = OpenLocal(tree.Root());
  for (const char* name : {"link", "fifo"}) {
    SCOPED_TRACE(name);
    auto writer = target->OpenWrite(name, {});
    ASSERT_TRUE(writer && (*writer)->Write("new") && (*writer)->Commit());
    EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(tree.Path(name))));
    EXPECT_EQ(stdfs::status(tree.Path(name)).permissions(), stdfs::perms(0644));
  }
  ::umask(saved);
  EXPECT_EQ(Content(tree.Path("target.txt")), "target");
}

// A default ACL on the folder limits the bits a file is made with; bits asked for are still
// the bits it ends with.
TEST(LocalTargetTest, BitsAskedForHoldUnderADefaultAcl) {
  TreeBuilder tree;
  tree.Dir("d");
  // Version 2; owner rw-, owning group and others nothing.
  const std::uint32_t header = 2;
  const struct {
    std::uint16_t tag, perm;
    std::uint32_t id;
  } entries[] = {{0x01, 6, ~0u}, {0x04, 0, ~0u}, {0x20, 0, ~0u}};
  std::string acl(reinterpret_cast<const char*>(&header), sizeof header);
  acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
  if (::setxattr(tree.Path("d").c_str(), "system.posix_acl_default", acl.data(), acl.size(),
                 0) != 0) {
    GTEST_SKIP() << "no default ACLs here";
  }
  const auto target = OpenLocal(tree.Root());
  WriteOptions options;
  options.permissions = 0644;
  options.known_absent = true;
  auto writer = target->OpenWrite("d/f.txt", options);
  ASSERT_TRUE(writer && (*writer)->Write("x") && (*writer)->Commit());
  EXPECT_EQ(stdfs::status(tree.Path("d/f.txt")).permissions(), stdfs::perms(0644));
}

}  // namespace
}  // namespace kovalt
