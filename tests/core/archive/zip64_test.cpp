// ZIP64 both ways: an archive past 65,535 entries gets the ZIP64 end records the other tools
// need, and the ZIP64 fields of other tools' archives (sizes and offsets in the central
// directory and local headers) are read in a base archive and kept in a rewritten target.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/archive/zip_reader.h"
#include "core/archive/zip_writer.h"
#include "zip_run_fixture.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

// Writes count empty stored entries "e/00000".. with Python's zipfile, which gives the
// archive ZIP64 end records past 65,535 entries.
constexpr char kManyEntries[] =
    "import sys, zipfile\n"
    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
    "    for i in range(int(sys.argv[2])):\n"
    "        z.writestr('e/%05d' % i, b'')\n";

// Writes an archive whose headers hold every size and offset in ZIP64 fields only: 0xFFFFFFFF
// in the central directory and local headers, the values in the 0x0001 fields, and ZIP64 end
// records; one entry stored, one deflated.
constexpr char kZip64Fields[] = R"PY(
import struct, sys, zlib
files = [(b'a.txt', b'alpha', 0), (b'sub/b.txt', b'bravo ' * 200, 8)]
dos_time, dos_date = 12 << 11 | 34 << 5, 40 << 9 | 5 << 5 | 6
body, central = b'', b''
for name, data, method in files:
    if method:
        c = zlib.compressobj(9, zlib.DEFLATED, -15)
        stored = c.compress(data) + c.flush()
    else:
        stored = data
    crc, offset = zlib.crc32(data), len(body)
    local_extra = struct.pack('<HHQQ', 1, 16, len(data), len(stored))
    body += struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, method, dos_time, dos_date, crc,
                        0xFFFFFFFF, 0xFFFFFFFF, len(name), len(local_extra))
    body += name + local_extra + stored
    extra = struct.pack('<HHQQQ', 1, 24, len(data), len(stored), offset)
    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0, method, dos_time,
                           dos_date, crc, 0xFFFFFFFF, 0xFFFFFFFF, len(name), len(extra), 0, 0,
                           0, 0, 0xFFFFFFFF) + name + extra
n = len(files)
tail = struct.pack('<IQHHIIQQQQ', 0x06064b50, 44, 45, 45, 0, 0, n, n, len(central), len(body))
tail += struct.pack('<IIQI', 0x07064b50, 0, len(body) + len(central), 1)
tail += struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
open(sys.argv[1], 'wb').write(body + central + tail)
)PY";

const std::string kBravo = [] {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "bravo ";
  return text;
}();

class Zip64Test : public test::ZipRunTest {
 protected:
  // The files of an archive as Python's zipfile reads them (folders left out).
  static std::map<std::string, std::string> Files(const stdfs::path& zip) {
    std::map<std::string, std::string> files;
    for (auto& [name, content] : Entries(zip)) {
      if (!name.ends_with('/')) files[name] = content;
    }
    return files;
  }

  // Makes the two archives of other tools with ZIP64 fields, holding a.txt and sub/b.txt.
  std::vector<stdfs::path> Zip64Fixtures() {
    test::TreeBuilder tree;
    tree.File("a.txt", kT, "alpha").File("sub/b.txt", kT, kBravo);
    const stdfs::path forced = root_.Path("forced.zip");
    EXPECT_EQ(test::RunTool({test::kZip, "-q", "-fz", "-r", forced.string(), "."},
                            tree.Root().string())
                  .status,
              0);
    const stdfs::path fields = root_.Path("fields.zip");
    EXPECT_EQ(test::RunTool({test::kPython, "-c", kZip64Fields, fields.string()}).status, 0);
    return {forced, fields};
  }
};

TEST_F(Zip64Test, ArchiveOf70000EntriesGetsOneMoreAndEveryToolReadsAll70001) {
  const stdfs::path zip = root_.Path("Projects.zip");
  ASSERT_EQ(test::RunTool({test::kPython, "-c", kManyEntries, zip.string(), "70000"}).status, 0);
  test::TreeBuilder src;
  src.File("new.txt", kT, "the 70,001st");
  CGather record;
  record.relative_path = "/new.txt";
  record.time = kT;
  CZipWriter writer;
  ASSERT_TRUE(writer.Open(zip.string(), CZipWriter::kAdd, true));
  ASSERT_EQ(writer.Add(src.Path("new.txt").string(), record), 1);
  ASSERT_TRUE(writer.Close());

  const test::ToolResult unzip = test::RunTool({test::kUnzip, "-tq", zip.string()});
  EXPECT_EQ(unzip.status, 0) << unzip.output;
  const test::ToolResult seven = test::RunTool({test::kSevenZip, "t", zip.string()});
  EXPECT_EQ(seven.status, 0) << seven.output;
  const auto python = test::ReadWithPython(zip);
  ASSERT_TRUE(python.has_value());
  ASSERT_EQ(python->size(), 70001u);
  EXPECT_EQ(python->front().name, "e/00000");
  EXPECT_EQ(python->back(), (test::PyEntry{"new.txt", "the 70,001st", 0, test::DosLocalText(kT)}));

  CZipReader reader;
  ASSERT_TRUE(reader.Open(zip.string()));
  EXPECT_EQ(reader.Entries().size(), 70001u);
  EXPECT_EQ(reader.Extract("new.txt", root_.Path("out").string(), nullptr), 1);
  EXPECT_EQ(test::ReadBytes(root_.Path("out/new.txt")), "the 70,001st");

  // Such an archive without its ZIP64 records (a count stuck at 0xFFFF, as older writers left
  // it) still lists every entry.
  std::string bytes = test::ReadBytes(zip);
  bytes.erase(bytes.size() - 22 - 76, 76);
  const stdfs::path stuck = root_.Path("stuck.zip");
  test::WriteBytes(stuck, bytes);
  CZipReader stuck_reader;
  ASSERT_TRUE(stuck_reader.Open(stuck.string()));
  EXPECT_EQ(stuck_reader.Entries().size(), 70001u);
  stuck_reader.Close();

  // Added to, it gets its ZIP64 records back.
  CZipWriter stuck_writer;
  ASSERT_TRUE(stuck_writer.Open(stuck.string(), CZipWriter::kAdd, true));
  ASSERT_EQ(stuck_writer.Add(src.Path("new.txt").string(), record), 1);
  ASSERT_TRUE(stuck_writer.Close());
  EXPECT_EQ(test::RunTool({test::kUnzip, "-tq", stuck.string()}).status, 0);
  ASSERT_TRUE(stuck_reader.Open(stuck.string()));
  EXPECT_EQ(stuck_reader.Entries().size(), 70002u);
}

TEST_F(Zip64Test, Zip64FieldsOfOtherToolsAreReadAsBaseFolder) {
  for (const stdfs::path& zip : Zip64Fixtures()) {
    ASSERT_TRUE(ToolsAccept(zip)) << zip;
    const stdfs::path comp = root_.Path("from-" + zip.stem().string());
    Folders(zip, comp);
    set_.doc.rows.clear();
    ASSERT_EQ(Run(1), 0) << zip << "\n" << param_.log_text;
    EXPECT_EQ(test::ReadBytes(comp / "a.txt"), "alpha") << zip;
    EXPECT_EQ(test::ReadBytes(comp / "sub/b.txt"), kBravo) << zip;

    // Listed with their true sizes, the archive and the folder now compare equal.
    set_.doc.rows.clear();
    ASSERT_EQ(Run(0), 0);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"/sub/b.txt 2", "a.txt 2"}))
        << zip << "\n" << param_.log_text;
  }
}

TEST_F(Zip64Test, Zip64FieldsOfOtherToolsAreKeptWhenTheTargetIsRewritten) {
  test::TreeBuilder base;
  base.File("new.txt", kT, "new");
  for (const stdfs::path& zip : Zip64Fixtures()) {
    Folders(base.Root(), zip);
    set_.doc.rows.clear();
    ASSERT_EQ(Run(1), 0) << zip << "\n" << param_.log_text;
    EXPECT_TRUE(released_);
    EXPECT_TRUE(ToolsAccept(zip)) << zip;
    const std::map<std::string, std::string> expected = {
        {"a.txt", "alpha"}, {"new.txt", "new"}, {"sub/b.txt", kBravo}};
    EXPECT_EQ(Files(zip), expected) << zip;
  }
}

TEST_F(Zip64Test, AnEntryPast4GiBIsWrittenAddedToAndKeptAsTheToolsExpect) {
  // A sparse file of 4.5 GiB: zeros that deflate fast, with marks where a size or offset
  // taken modulo 4 GiB would misplace them.
  constexpr std::uint64_t kBig = 4608ull << 20;
  const stdfs::path big = root_.Path("src/big.bin");
  stdfs::create_directories(big.parent_path());
  {
    std::ofstream out(big, std::ios::binary);
    out << "first";
    out.seekp(static_cast<std::streamoff>((4ull << 30) + 100));
    out << "past 4 GiB";
    out.seekp(static_cast<std::streamoff>(kBig - 4));
    out << "last";
  }
  ASSERT_EQ(stdfs::file_size(big), kBig);
  test::TreeBuilder src;
  src.File("small.txt", kT, "small");
  const auto record = [](const char* path) {
    CGather r;
    r.relative_path = path;
    r.time = kT;
    return r;
  };
  const std::string zip = root_.Path("big.zip").string();
  {
    CZipWriter writer;  // a new archive
    ASSERT_TRUE(writer.Open(zip, CZipWriter::kCreate, true));
    ASSERT_EQ(writer.Add(big.string(), record("/big.bin")), 1);
    ASSERT_TRUE(writer.Close());
  }
  {
    CZipWriter writer;  // added to
    ASSERT_TRUE(writer.Open(zip, CZipWriter::kAdd, true));
    ASSERT_EQ(writer.Add(src.Path("small.txt").string(), record("/a.txt")), 1);
    ASSERT_TRUE(writer.Close());
  }
  {
    CZipWriter writer;  // rewritten as a target: the big entry is copied as stored
    ASSERT_TRUE(writer.Open(zip, CZipWriter::kCreate, false));
    writer.KeepEntriesOf(zip, true);
    ASSERT_EQ(writer.Add(src.Path("small.txt").string(), record("/b.txt")), 1);
    ASSERT_TRUE(writer.Close());
  }
  CZipReader reader;
  ASSERT_TRUE(reader.Open(zip));
  std::map<std::string, std::uint64_t> sizes;
  for (const ZipEntry& entry : reader.Entries()) sizes[entry.place.path] = entry.size;
  const std::map<std::string, std::uint64_t> expected = {
      {"a.txt", 5}, {"b.txt", 5}, {"big.bin", kBig}};
  EXPECT_EQ(sizes, expected);
  reader.Close();
  // unzip inflates every entry and checks its CRC (the marks included) and size.
  const test::ToolResult unzip = test::RunTool({test::kUnzip, "-tq", zip});
  EXPECT_EQ(unzip.status, 0) << unzip.output;
  const test::ToolResult python = test::RunTool(
      {test::kPython, "-c",
       "import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).getinfo('big.bin').file_size)",
       zip});
  EXPECT_EQ(python.status, 0) << python.output;
  EXPECT_NE(python.output.find(std::to_string(kBig)), std::string::npos) << python.output;
}

}  // namespace
}  // namespace kovalt
