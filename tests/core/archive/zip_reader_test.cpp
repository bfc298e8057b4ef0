// CZipReader: extraction of single entries from archives of other tools and of hand-made ones;
// names that would climb out of the destination and damaged data never write anything.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/archive/zip_reader.h"
#include "core/param/sync_param.h"
#include "support/tree_builder.h"
#include "zip_test_support.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

// Every path below root (files, folders and links), relative, sorted.
std::vector<std::string> Tree(const stdfs::path& root) {
  std::vector<std::string> paths;
  for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
    paths.push_back(entry.path().lexically_relative(root).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

class ZipReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveArchiveTools()) GTEST_SKIP() << "unzip, zip, 7z or python3 missing";
    out_ = root_.Path("out").string();
    stdfs::create_directory(out_);
  }

  std::string MakeZip(const std::vector<test::RawEntry>& entries) {
    const std::string zip = root_.Path("in.zip").string();
    test::WriteBytes(zip, test::BuildZip(entries));
    return zip;
  }

  test::TreeBuilder root_;
  std::string out_;
};

// Python's zipfile writing every file of the working folder with ZIP64 fields.
constexpr char kZip64Script[] =
    "import os, sys, time, zipfile\n"
    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
    "    for folder, _, files in os.walk('.'):\n"
    "        for name in files:\n"
    "            path = os.path.join(folder, name)[2:]\n"
    "            info = zipfile.ZipInfo(path, time.localtime(os.stat(path).st_mtime)[:6])\n"
    "            info.compress_type = zipfile.ZIP_DEFLATED\n"
    "            with open(path, 'rb') as f, z.open(info, 'w', force_zip64=True) as out:\n"
    "                out.write(f.read())\n";

TEST_F(ZipReaderTest, ExtractsFromArchivesOfOtherTools) {
  test::TreeBuilder src;
  src.File("a.txt", kT, "alpha")
      .File("サブ/表.txt", kT + 61, "日本語")
      .File("d/e/f.bin", kT, std::string("\0\1", 2));
  const struct {
    const char* tool;
    std::vector<std::string> argv;
  } tools[] = {
      {"zip", {test::kZip, "-q", "-r", root_.Path("zip.zip").string(), "."}},
      {"7z", {test::kSevenZip, "a", "-bd", root_.Path("7z.zip").string(), "."}},
      // ZIP64 records on every entry, as writers of large archives make them.
      {"zip64", {test::kPython, "-c", kZip64Script, root_.Path("zip64.zip").string()}},
  };
  for (const auto& t : tools) {
    ASSERT_EQ(test::RunTool(t.argv, src.Root().string()).status, 0) << t.tool;
    CZipReader reader;
    ASSERT_TRUE(reader.Open(root_.Path(std::string(t.tool) + ".zip").string()));
    const std::string dest = root_.Path(std::string("from-") + t.tool).string();
    for (const char* name : {"a.txt", "/サブ/表.txt", "/d/e/f.bin"}) {
      EXPECT_EQ(reader.Extract(name, dest, nullptr), 1) << t.tool << " " << name;
    }
    EXPECT_EQ(test::ReadBytes(stdfs::path(dest) / "サブ/表.txt"), "日本語") << t.tool;
    EXPECT_EQ(test::ReadBytes(stdfs::path(dest) / "d/e/f.bin"), std::string("\0\1", 2));
    struct stat st {};
    ASSERT_EQ(::stat((stdfs::path(dest) / "サブ/表.txt").c_str(), &st), 0);
    if (std::string_view(t.tool) != "zip64") {
      EXPECT_EQ(st.st_mtime, kT + 61) << t.tool;  // the entry's time to the second
      EXPECT_EQ(reader.Extract("サブ", dest, nullptr), 0) << t.tool;
      EXPECT_EQ(reader.LastStatus(), ZipStatus::kFolderEntry) << t.tool;
    }
  }
}

TEST_F(ZipReaderTest, StoredSlashNameMatchesAndFolderCreationFollowsBit0x10) {
  const std::string zip = MakeZip({{.name = "a/b.txt", .data = "b"}, {.name = "dir/"}});
  CSyncParam with_bit;
  with_bit.option_flags = kOptSubfolders;
  CSyncParam without_bit;
  without_bit.option_flags = kOptDuplicateCopy | kOptOverwrite;

  CZipReader reader;
  ASSERT_TRUE(reader.Open(zip));
  EXPECT_EQ(reader.Extract("/a/b.txt", out_, &without_bit), -1);
  EXPECT_EQ(reader.LastStatus(), ZipStatus::kFolderNotAllowed);
  EXPECT_TRUE(Tree(out_).empty());
  EXPECT_EQ(reader.Extract("/a/b.txt", out_, &with_bit), 1);
  EXPECT_EQ(reader.Extract("a\\b.txt", root_.Path("other").string(), nullptr), 1);
  EXPECT_EQ(test::ReadBytes(stdfs::path(out_) / "a/b.txt"), "b");
  EXPECT_EQ(reader.Extract("dir", out_, &with_bit), 0);  // a folder entry writes no file
  EXPECT_EQ(reader.Extract("/a/missing.txt", out_, &with_bit), 0);
  EXPECT_EQ(reader.LastStatus(), ZipStatus::kNotFound);
  EXPECT_EQ(Tree(out_), (std::vector<std::string>{"a", "a/b.txt"}));

  CZipReader missing;
  EXPECT_FALSE(missing.Open(root_.Path("none.zip").string()));
  EXPECT_EQ(missing.Extract("a.txt", out_, nullptr), -1);
}

TEST_F(ZipReaderTest, HostileNamesNeverWriteOutsideTheDestination) {
  const std::string absolute = root_.Path("abs.txt").string();
  const std::string zip = MakeZip({{.name = "../x.txt", .data = "1"},
                                   {.name = absolute, .data = "2"},
                                   {.name = "a/../../y.txt", .data = "3"},
                                   {.name = "..\\z.txt", .data = "4"},
                                   {.name = "C:/w.txt", .data = "5"},
                                   {.name = std::string("n\0/../v.txt", 11), .data = "6"},
                                   {.name = "ok.txt", .data = "7"}});
  CZipReader reader;
  ASSERT_TRUE(reader.Open(zip));
  // The hostile entries are in no index: asking for them by any spelling finds nothing.
  for (const std::string& name : {std::string("../x.txt"), absolute, std::string("C:/w.txt")}) {
    EXPECT_EQ(reader.Extract(name, out_, nullptr), 0) << name;
  }
  // Names that would climb out are refused as destinations too.
  for (const char* name : {"../x.txt", "a/../../y.txt", "..\\z.txt", "/../x.txt", "C:/w.txt"}) {
    EXPECT_EQ(reader.Extract(name, out_, nullptr), 0) << name;
    EXPECT_EQ(reader.LastStatus(), ZipStatus::kRefusedName) << name;
    EXPECT_EQ(reader.ExtractAs("ok.txt", out_, name, nullptr), 0) << name;
  }
  EXPECT_EQ(reader.Extract("ok.txt", out_, nullptr), 1);
  EXPECT_EQ(Tree(root_.Root()), (std::vector<std::string>{"in.zip", "out", "out/ok.txt"}));
}

TEST_F(ZipReaderTest, Cp932NameWithBackslashTrailByteStaysOneFile) {
  // 表 is 0x95 0x5C in CP932: split before decoding it would be a folder "\x95" and ".txt".
  const std::string zip = MakeZip({{.name = "\x95\x5c.txt", .data = "kanji"},
                                   {.name = "\x83\x54\x83\x75\\\x95\x5c.txt", .data = "deep"}});
  CZipReader reader;
  ASSERT_TRUE(reader.Open(zip));
  EXPECT_EQ(reader.Extract("表.txt", out_, nullptr), 1);
  EXPECT_EQ(reader.Extract("/サブ/表.txt", out_, nullptr), 1);
  EXPECT_EQ(Tree(out_), (std::vector<std::string>{"サブ", "サブ/表.txt", "表.txt"}));
  EXPECT_EQ(test::ReadBytes(stdfs::path(out_) / "サブ/表.txt"), "deep");
}

TEST_F(ZipReaderTest, DamagedDataWritesNothingAndKeepsTheOldFile) {
  const std::string megabyte(1 << 20, 'z');
  struct Case {
    const char* what;
    test::RawEntry entry;
    ZipStatus status;
  } cases[] = {
      {"wrong CRC", {.name = "f", .data = "data", .crc = 1}, ZipStatus::kCrcMismatch},
      {"shorter than declared", {.name = "f", .data = "data", .declared_size = 5000},
       ZipStatus::kTruncated},
      {"inflates past its declared size",
       {.name = "f", .data = megabyte, .deflate = true, .declared_size = 1000},
       ZipStatus::kCrcMismatch},
      {"encrypted", {.name = "f", .data = "data", .flags = 1}, ZipStatus::kEncrypted},
  };
  for (const Case& c : cases) {
    const std::string zip = MakeZip({c.entry});
    test::WriteBytes(stdfs::path(out_) / "f", "old");
    CZipReader reader;
    ASSERT_TRUE(reader.Open(zip));
    EXPECT_EQ(reader.Extract("f", out_, nullptr), 0) << c.what;
    EXPECT_EQ(reader.LastStatus(), c.status) << c.what;
    EXPECT_EQ(Tree(out_), std::vector<std::string>{"f"}) << c.what;  // no temporary left
    EXPECT_EQ(test::ReadBytes(stdfs::path(out_) / "f"), "old") << c.what;
  }

  // A bomb whose checksum fits its first bytes still stops at the declared size.
  test::RawEntry forged{.name = "f", .data = megabyte, .deflate = true, .declared_size = 1000,
                        .crc = test::Crc(megabyte.substr(0, 1000))};
  CZipReader reader;
  ASSERT_TRUE(reader.Open(MakeZip({forged})));
  EXPECT_EQ(reader.Extract("f", out_, nullptr), 1);
  EXPECT_EQ(stdfs::file_size(stdfs::path(out_) / "f"), 1000u);
}

TEST_F(ZipReaderTest, ReplacedFileKeepsItsModeAndTheFirstOfTwoNamesWins) {
  const std::string zip = MakeZip({{.name = "f.txt", .data = "first"},
                                   {.name = "f.txt", .data = "second"}});
  test::WriteBytes(stdfs::path(out_) / "f.txt", "old");
  ::chmod((stdfs::path(out_) / "f.txt").c_str(), 0444);
  CZipReader reader;
  ASSERT_TRUE(reader.Open(zip));
  ExtractedFile written;
  EXPECT_EQ(reader.ExtractAs("f.txt", out_, "f.txt", nullptr, &written), 1);
  EXPECT_EQ(test::ReadBytes(stdfs::path(out_) / "f.txt"), "first");
  EXPECT_EQ(written.size, 5u);
  struct stat st {};
  ASSERT_EQ(::stat((stdfs::path(out_) / "f.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(st.st_mtime, written.time);
}

}  // namespace
}  // namespace kovalt
