// Entry names across tools: what Kovalt writes a Japanese Windows, unzip, 7z and Python read
// as the same names; what other tools write (placeholder names in local headers, UTF-8 without
// bit 11, bytes that are no CP932) Kovalt reads as they do, and never merges two names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/archive/zip_reader.h"
#include "core/archive/zip_writer.h"
#include "support/tree_builder.h"
#include "zip_run_fixture.h"
#include "zip_test_support.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

CGather Record(std::string relative_path) {
  CGather record;
  record.relative_path = std::move(relative_path);
  record.time = kT;
  return record;
}

std::string Repeat(std::string_view part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

class ZipNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveArchiveTools()) GTEST_SKIP() << "unzip, zip, 7z or python3 missing";
  }
  std::string Zip(const char* name) const { return root_.Path(name).string(); }
  test::TreeBuilder root_;
};

TEST_F(ZipNamesTest, WrittenNamesReadBackInKovaltUnzip7zAndPython) {
  const struct {
    std::string name;  // the run's relative path
    std::uint16_t flags;
    std::string stored;  // the name's bytes in the archive
  } names[] = {
      {"ascii.txt", 0, "ascii.txt"},
      // "表" ends in 0x5C, the byte of '\': one name, not a folder.
      {"/サブ/表.txt", 0, "\x83\x54\x83\x75/\x95\x5c.txt"},
      {"ﾃｽ.txt", 0, "\xc3\xbd.txt"},  // CP932 bytes that are UTF-8 (ý) as well
      {"😀絵文字.txt", kZipUtf8Flag, "😀絵文字.txt"},  // no CP932 form
      {"/Straße/ü.txt", kZipUtf8Flag, "Straße/ü.txt"},
  };
  root_.File("in.txt", kT, "content");
  CZipWriter writer;
  ASSERT_TRUE(writer.Open(Zip("out.zip"), CZipWriter::kCreate, true));
  for (const auto& n : names) {
    ASSERT_EQ(writer.Add(root_.Path("in.txt").string(), Record(n.name)), 1) << n.name;
  }
  // A '\' is a character of a Linux name; any Windows tool would make a folder of it.
  EXPECT_EQ(writer.Add(root_.Path("in.txt").string(), Record("/a\\b.txt")), 0);
  EXPECT_EQ(writer.LastStatus(), ZipStatus::kBackslashInName);
  ASSERT_TRUE(writer.Close());

  CZipReader reader;
  ASSERT_TRUE(reader.Open(Zip("out.zip")));
  ASSERT_EQ(reader.Entries().size(), std::size(names));
  const std::string seven = test::RunTool({test::kSevenZip, "l", "-slt", Zip("out.zip")}).output;
  const std::string unzip = test::RunTool({test::kUnzip, "-Z1", Zip("out.zip")}).output;
  const auto python = test::ReadWithPython(Zip("out.zip"));
  ASSERT_TRUE(python.has_value());
  ASSERT_EQ(python->size(), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const std::string text = names[i].name.substr(names[i].name.front() == '/' ? 1 : 0);
    SCOPED_TRACE(text);
    const ZipEntry& entry = reader.Entries()[i];
    EXPECT_EQ(entry.stored_name, names[i].stored);
    EXPECT_EQ(entry.flags, names[i].flags);
    EXPECT_EQ(entry.place.path, names[i].name);
    EXPECT_EQ(reader.Extract(names[i].name, root_.Path("x").string(), nullptr), 1);
    EXPECT_EQ(test::ReadBytes(root_.Path("x") / text), "content");
    EXPECT_NE(seven.find("Path = " + text + "\n"), std::string::npos) << seven;
    EXPECT_NE(unzip.find(text + "\n"), std::string::npos) << unzip;
    EXPECT_EQ((*python)[i].name, text);
    EXPECT_EQ((*python)[i].flags, names[i].flags);
  }
  EXPECT_FALSE(stdfs::exists(root_.Path("x/a")));
}

// Writes an archive whose local headers carry placeholder names of other lengths than the
// central directory's names, as some Windows tools do (made by "version 2.5", whose local
// names 7z knows may differ); the data is deflated for two entries.
constexpr char kPlaceholderScript[] = R"(
import struct, sys, zlib
def unicode_field(stored, name):
    data = b'\x01' + struct.pack('<I', zlib.crc32(stored)) + name.encode()
    return struct.pack('<HH', 0x7075, len(data)) + data
entries = [  # central name bytes, flags, placeholder, central extra, content, deflate
    (b'readme.txt', 0, b'readme.txt', b'', b'plain', False),
    ('表/日本語.txt'.encode('cp932'), 0, b'_/______.txt',
     unicode_field('表/日本語.txt'.encode('cp932'), '表/日本語.txt'), b'japanese' * 50, True),
    ('Στρατηγικές.txt'.encode(), 0x800, b'___________.txt',
     unicode_field('Στρατηγικές.txt'.encode(), 'Στρατηγικές.txt'), b'greek', False),
    ('😀 emoji.txt'.encode(), 0x800, b'__',
     unicode_field('😀 emoji.txt'.encode(), '😀 emoji.txt'), b'emoji' * 40, True),
]
body, directory = b'', b''
for name, flags, placeholder, extra, content, deflate in entries:
    if deflate:
        c = zlib.compressobj(9, zlib.DEFLATED, -15)
        stored = c.compress(content) + c.flush()
    else:
        stored = content
    common = struct.pack('<HHHHIII', flags, 8 if deflate else 0, 0, 0x5821,
                         zlib.crc32(content), len(stored), len(content))
    offset = len(body)
    body += struct.pack('<IH', 0x04034b50, 20) + common
    body += struct.pack('<HH', len(placeholder), 0) + placeholder + stored
    directory += struct.pack('<IHH', 0x02014b50, 25, 20) + common
    directory += struct.pack('<HHHHHII', len(name), len(extra), 0, 0, 0, 0, offset)
    directory += name + extra
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(entries), len(entries),
                  len(directory), len(body), 0)
open(sys.argv[1], 'wb').write(body + directory + end)
)";

TEST_F(ZipNamesTest, PlaceholderNamesInLocalHeadersExtractByTheDirectorysNames) {
  ASSERT_EQ(test::RunTool({test::kPython, "-c", kPlaceholderScript, Zip("p.zip")}).status, 0);
  const std::pair<const char*, std::string> files[] = {
      {"readme.txt", "plain"},
      {"表/日本語.txt", Repeat("japanese", 50)},
      {"Στρατηγικές.txt", "greek"},
      {"😀 emoji.txt", Repeat("emoji", 40)},
  };
  // unzip (which warns of the local names) and 7z extract every file under the directory's
  // name: the fixture is what they accept.
  const std::string unzip_dir = root_.Path("unzip").string();
  const std::string seven_dir = root_.Path("7z").string();
  const test::ToolResult unzip =
      test::RunTool({test::kUnzip, "-q", Zip("p.zip"), "-d", unzip_dir});
  EXPECT_LE(unzip.status, 1) << unzip.output;
  const test::ToolResult seven =
      test::RunTool({test::kSevenZip, "x", "-bd", "-o" + seven_dir, Zip("p.zip")});
  EXPECT_EQ(seven.status, 0) << seven.output;

  CZipReader reader;
  ASSERT_TRUE(reader.Open(Zip("p.zip")));
  for (const auto& [name, content] : files) {
    SCOPED_TRACE(name);
    EXPECT_EQ(test::ReadBytes(stdfs::path(unzip_dir) / name), content);
    EXPECT_EQ(test::ReadBytes(stdfs::path(seven_dir) / name), content);
    EXPECT_EQ(reader.Extract(name, root_.Path("kovalt").string(), nullptr), 1)
        << ZipStatusText(reader.LastStatus());
    EXPECT_EQ(test::ReadBytes(root_.Path("kovalt") / name), content);
  }
}

// Python's zipfile with bit 11 cleared, as macOS and Linux tools store UTF-8 names; once
// from a Unix host, once from MS-DOS.
constexpr char kUnflaggedUtf8Script[] = R"(
import sys, zipfile
class Plain(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        return self.filename.encode(), self.flag_bits
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for host in (0, 3):
        info = Plain('%d/日本語.txt' % host)
        info.create_system = host
        z.writestr(info, 'utf-8 %d' % host)
)";

TEST_F(ZipNamesTest, UnflaggedUtf8AndUndecodableCp932NamesKeepTheirOwnNames) {
  ASSERT_EQ(test::RunTool({test::kPython, "-c", kUnflaggedUtf8Script, Zip("u.zip")}).status,
            0);
  CZipReader utf8;
  ASSERT_TRUE(utf8.Open(Zip("u.zip")));
  ASSERT_EQ(utf8.Entries().size(), 2u);
  for (const ZipEntry& entry : utf8.Entries()) EXPECT_EQ(entry.flags & kZipUtf8Flag, 0);
  EXPECT_EQ(utf8.Entries()[0].place.path, "/0/日本語.txt");
  EXPECT_EQ(utf8.Entries()[1].place.path, "/3/日本語.txt");
  EXPECT_EQ(utf8.Extract("/0/日本語.txt", root_.Path("x").string(), nullptr), 1);
  EXPECT_EQ(test::ReadBytes(root_.Path("x/0/日本語.txt")), "utf-8 0");

  // 0xA0 and 0xFD are no CP932 bytes (nor UTF-8): the two names must not become one.
  test::WriteBytes(root_.Path("bad.zip"),
                   test::BuildZip({{.name = "\xA0.txt", .data = "a0"},
                                   {.name = "\xFD.txt", .data = "fd"},
                                   {.name = "\x95\x5c.txt", .data = "hyou"}}));
  CZipReader bad;
  ASSERT_TRUE(bad.Open(root_.Path("bad.zip").string()));
  ASSERT_EQ(bad.Entries().size(), 3u);
  const std::string a0 = bad.Entries()[0].place.path;
  const std::string fd = bad.Entries()[1].place.path;
  EXPECT_NE(a0, fd);
  EXPECT_EQ(bad.Entries()[2].place.path, "表.txt");
  for (const auto& [name, data] : {std::pair{a0, "a0"}, std::pair{fd, "fd"}}) {
    EXPECT_EQ(bad.Extract(name, root_.Path("y").string(), nullptr), 1) << name;
    EXPECT_EQ(test::ReadBytes(root_.Path("y") / name), data);
  }
}

using ZipNameRunTest = test::ZipRunTest;

TEST_F(ZipNameRunTest, BackslashNameIsRefusedWithALogLineAndTheRestIsAdded) {
  test::TreeBuilder base;
  base.File("a\\b.txt", kT, "back").File("c.txt", kT, "c");
  Folders(base.Root(), root_.Path("t.zip"));
  Run(1);
  EXPECT_NE(param_.log_text.find(std::string(kZipAddErrorLog)), std::string::npos)
      << param_.log_text;
  EXPECT_NE(param_.log_text.find("a\\b.txt (" +
                                 std::string(ZipStatusText(ZipStatus::kBackslashInName))),
            std::string::npos)
      << param_.log_text;
  const auto read = test::ReadWithPython(root_.Path("t.zip"));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(read->front().name, "c.txt");
}

// A name that is not UTF-8 would be read back decoded as CP932 and never pair with its file:
// it is refused like a '\' name, and a run after it has nothing more to add. Entries the run
// does not replace stay, several of one name included (other tools append new versions so).
TEST_F(ZipNameRunTest, NameThatIsNotUtf8IsRefusedAndTheArchiveConverges) {
  const std::string latin1 = "caf\xE9.txt";
  const std::string foreign = "\xFF\xFE";
  test::TreeBuilder base;
  base.File(latin1, kT, "l").File(foreign, kT, "f").File("c.txt", kT, "c");
  const stdfs::path target = root_.Path("t.zip");
  test::WriteBytes(target, test::BuildZip({{.name = latin1, .data = "1"},
                                           {.name = latin1, .data = "2"},
                                           {.name = "kept.txt", .data = "k"},
                                           {.name = "kept.txt", .data = "k2"}}));
  Folders(base.Root(), target);
  Run(1);
  for (const std::string& name : {latin1, foreign}) {
    EXPECT_NE(param_.log_text.find(name + " (" +
                                   std::string(ZipStatusText(ZipStatus::kNameNotUtf8))),
              std::string::npos)
        << param_.log_text;
  }
  EXPECT_EQ(test::RunTool({test::kUnzip, "-t", target.string()}).status, 0);
  CZipReader read;
  ASSERT_TRUE(read.Open(target.string()));
  std::vector<std::string> stored;
  for (const ZipEntry& entry : read.Entries()) stored.push_back(entry.stored_name);
  EXPECT_EQ(stored,
            (std::vector<std::string>{"c.txt", latin1, latin1, "kept.txt", "kept.txt"}));
  ASSERT_EQ(read.Extract("kept.txt", root_.Path("x").string(), nullptr), 1);
  EXPECT_EQ(test::ReadBytes(root_.Path("x/kept.txt")), "k");

  // The next run refuses the same two rows again and writes nothing.
  const std::string after = test::ReadBytes(target);
  set_.doc.rows.clear();
  param_.log_text.clear();
  Run(1);
  EXPECT_EQ(test::ReadBytes(target), after);
}

}  // namespace
}  // namespace kovalt
