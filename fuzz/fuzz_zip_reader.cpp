// Reads arbitrary bytes as a ZIP archive: the directory, every entry's data, the folder tree
// the scan sees, and the copy of every entry into a new archive as a rewrite makes it. Names
// that come out must never climb out of a folder, no entry may yield more than its declared
// size, and an archive Kovalt writes from the copied entries must read again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/zip_directory.h"
#include "core/archive/zip_entry_data.h"
#include "core/archive/zip_folder_find.h"
#include "core/archive/zip_handles.h"
#include "core/archive/zip_writer.h"

namespace {

using namespace kovalt;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "zip reader invariant broken: %s\n", what);
    std::abort();
  }
}

// A path the run's form may hold: "name" or "/a/b", no empty, "." or ".." component, no '\'.
void CheckPlace(const EntryPath& place) {
  if (place.problem != NameProblem::kNone) {
    Check(place.path.empty(), "a refused name has a path");
    return;
  }
  std::string_view path = place.path;
  Check(!path.empty(), "an accepted name is empty");
  Check(path.find('\0') == std::string_view::npos, "NUL in a path");
  Check(path.find('\\') == std::string_view::npos, "backslash left in a path");
  if (path.front() == '/') path.remove_prefix(1);
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    Check(!component.empty() && component != "." && component != "..", "unsafe component");
    start = end + 1;
  }
}

const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    const char* shm = "/dev/shm";
    std::string pattern = std::string(::access(shm, W_OK) == 0 ? shm : "/tmp") +
                          "/kovalt-fuzz-zip-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader works on a file, as a run does.
  const std::filesystem::path in = Scratch() / "in.zip";
  if (std::FILE* file = std::fopen(in.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  UnzipHandle archive;
  if (!archive.Open(in.string())) return 0;
  std::vector<ZipEntry> entries;
  const ZipStatus directory = ReadZipDirectory(archive, entries);
  for (const ZipEntry& entry : entries) {
    CheckPlace(entry.place);
    std::uint64_t total = 0;
    ReadEntryData(archive, entry, [&](std::string_view chunk) {
      total += chunk.size();
      return true;
    });
    Check(total <= entry.size, "an entry yielded more than its declared size");
  }
  const auto listing = BuildZipListing(entries);
  for (std::size_t i = 0; i < listing->nodes.size(); ++i) {
    for (const std::uint32_t child : listing->nodes[i].children) {
      Check(child > i && child < listing->nodes.size(), "the tree is not a tree");
      const ZipListing::Node& node = listing->nodes[child];
      Check(node.type == EntryType::kUnreadable ||
                (node.name.find('/') == std::string::npos && !node.name.empty() &&
                 node.name != "." && node.name != ".."),
            "a listed name is not one component");
    }
  }

  // The rewrite of an archive target copies every entry as it is stored.
  if (directory != ZipStatus::kOk) return 0;
  const std::filesystem::path out = Scratch() / "out.zip";
  CZipWriter writer;
  writer.Open(out.string(), CZipWriter::kCreate, false);
  if (writer.AddEntriesOf(in.string()) == ZipStatus::kOk && writer.Close()) {
    UnzipHandle copy;
    if (!copy.Open(out.string())) {
      Check(IsEmptyZipFile(out.string()), "a copied archive does not open");
    } else {
      std::vector<ZipEntry> copied;
      Check(ReadZipDirectory(copy, copied) == ZipStatus::kOk, "a copied archive does not read");
    }
  } else {
    writer.Discard();
  }
  return 0;
}
