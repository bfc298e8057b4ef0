// Test support for the cabinet tests: scratch folders, file trees compared as maps, sets
// written from in-memory files, and the real cabinet tools (cabextract, gcab, 7z).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/archive/zip_test_support.h"
#include "core/backends/cab/cab_rewrite.h"

namespace kovalt::test {

inline constexpr char kCabextract[] = "/usr/bin/cabextract";
inline constexpr char kGcab[] = "/usr/bin/gcab";

inline bool HaveCabTools() {
  for (const char* tool : {kCabextract, kGcab, kSevenZip}) {
    if (::access(tool, X_OK) != 0) return false;
  }
  return true;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kovalt-cab-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    if (std::getenv("KOVALT_TEST_KEEP") != nullptr) return;  // for looking at a failure
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void PutFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every regular file below root: relative path ("a.txt", "sub/b.txt") to content.
using FileTree = std::map<std::string, std::string>;

// Short text of a tree for failure messages: names and sizes.
inline std::string Describe(const std::optional<FileTree>& tree) {
  if (!tree) return "(unreadable)";
  std::string text;
  for (const auto& [name, content] : *tree) {
    text += name + " (" + std::to_string(content.size()) + ") ";
  }
  return text;
}

// Equal trees; on a difference, the names and sizes of both.
inline ::testing::AssertionResult SameTree(const std::optional<FileTree>& actual,
                                           const FileTree& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << Describe(actual) << "\nwanted "
                                       << Describe(expected);
}

inline FileTree TreeOf(const std::filesystem::path& root) {
  FileTree tree;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    if (item.is_regular_file()) {
      tree[std::filesystem::relative(item.path(), root).string()] = FileText(item.path());
    }
  }
  return tree;
}

inline std::string RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Repetitive text that compresses well.
inline std::string TextBytes(std::size_t size, std::uint32_t seed) {
  std::string text;
  std::mt19937 random(seed);
  while (text.size() < size) text += "line " + std::to_string(random() % 1000) + " of text\n";
  text.resize(size);
  return text;
}

struct MemFile {
  std::string relative_path;  // "a.txt" or "/sub/a.txt"
  std::string content;
  std::int64_t time = 1700000000;
  unsigned mode = 0644;
};

// Writes files (through source files in a folder of their own) as a set at cab_path.
inline CabStatus WriteMemSet(const std::string& cab_path, const std::vector<MemFile>& files,
                             std::uint64_t limit, CabSetWritten* written = nullptr,
                             bool rewrite = false,
                             CabNameForm form = CabNameForm::kCp932WhenPossible) {
  ScratchFolder sources;
  std::vector<CabAdd> adds;
  int n = 0;
  for (const MemFile& file : files) {
    CabAdd add;
    add.relative_path = file.relative_path;
    add.path = sources / std::to_string(n++);
    add.time = file.time;
    add.mode = file.mode;
    PutFile(add.path, file.content);
    adds.push_back(add);
  }
  CabWriterOptions options;
  options.size_limit = limit;
  options.name_form = form;
  return rewrite ? RewriteCabinetSet(cab_path, adds, options, written)
                 : WriteCabinetSet(cab_path, adds, options, written);
}

// The tree a tool extracts from a cabinet into a fresh folder, or nullopt when it fails.
// cabextract is told that names without the UTF-8 attribute are CP932.
inline std::optional<FileTree> ExtractWith(const std::string& tool, const std::string& cab) {
  ScratchFolder out;
  std::vector<std::string> argv;
  if (tool == kCabextract) {
    argv = {kCabextract, "-q", "-e", "CP932", "-d", out.Path().string(), cab};
  }
  if (tool == kGcab) argv = {kGcab, "-x", "-C", out.Path().string(), cab};
  if (tool == kSevenZip) argv = {kSevenZip, "x", "-y", "-o" + out.Path().string(), cab};
  const ToolResult result = RunTool(argv);
  if (result.status != 0) return std::nullopt;
  return TreeOf(out.Path());
}

// The tree of mem files as a tool extracts it: no leading separator.
inline FileTree TreeOfMem(const std::vector<MemFile>& files) {
  FileTree tree;
  for (const MemFile& file : files) {
    std::string path = file.relative_path;
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    tree[path] = file.content;
  }
  return tree;
}

// Every entry of a set read back through the reader: name to content.
inline std::optional<FileTree> ReadBack(const std::string& cab) {
  CabSetReader reader;
  if (reader.Open(cab) != CabStatus::kOk) return std::nullopt;
  FileTree tree;
  for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
    std::string content;
    if (reader.Extract(i, [&](std::string_view data) {
          content.append(data);
          return true;
        }) != CabStatus::kOk) {
      return std::nullopt;
    }
    tree[reader.Entries()[i].name] = content;
  }
  return tree;
}

}  // namespace kovalt::test
