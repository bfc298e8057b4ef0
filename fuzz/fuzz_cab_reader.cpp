// Reads arbitrary bytes as a cabinet: the listing (following next-cabinet names in the same
// folder), every entry's data, and the copy of every entry into a new cabinet as a rewrite
// makes it. Names marked safe must never climb out of a folder, no entry may yield more than
// its declared size, and a cabinet Kovalt writes from the copied entries must read again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/backends/cab/cab_name.h"
#include "core/backends/cab/cab_reader.h"
#include "core/backends/cab/cab_rewrite.h"

namespace {

using namespace kovalt;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "cab reader invariant broken: %s\n", what);
    std::abort();
  }
}

// A relative path the run's form may hold: "name" or "/a/b", no empty, "." or ".." part.
void CheckPlace(const CabEntry& entry) {
  Check(entry.safe == IsSafeCabName(entry.name), "safe flag disagrees with the name check");
  if (!entry.safe) {
    Check(entry.relative_path.empty(), "an unsafe name has a path");
    return;
  }
  std::string_view path = entry.relative_path;
  Check(!path.empty(), "a safe name has no path");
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
                          "/kovalt-fuzz-cab-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input is the first cabinet, and a copy of it is "n.cab": a set may name either as
  // its next cabinet, so that joining cabinets is tried too, or name one that is not there.
  const std::filesystem::path in = Scratch() / "in.cab";
  for (const char* name : {"in.cab", "n.cab"}) {
    if (std::FILE* file = std::fopen((Scratch() / name).c_str(), "wb")) {
      std::fwrite(data, 1, size, file);
      std::fclose(file);
    }
  }
  CabSetReader reader;
  if (reader.Open(in.string()) != CabStatus::kOk) {
    Check(reader.Entries().empty(), "a failed open left entries");
    return 0;
  }
  std::vector<CabAdd> copies;
  for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
    const CabEntry& entry = reader.Entries()[i];
    CheckPlace(entry);
    std::uint64_t total = 0;
    const CabStatus status = reader.Extract(i, [&](std::string_view chunk) {
      total += chunk.size();
      return true;
    });
    Check(total <= entry.size, "an entry yielded more than its declared size");
    Check(status != CabStatus::kOk || total == entry.size, "a short entry was taken as whole");
    if (status == CabStatus::kOk && entry.safe && copies.size() < 64) {
      CabAdd copy;
      copy.relative_path = entry.relative_path;
      copy.reader = &reader;
      copy.entry = i;
      copies.push_back(copy);
    }
  }

  // The rewrite of a cabinet target copies every entry it keeps.
  if (copies.empty()) return 0;
  const std::string out = (Scratch() / "out.cab").string();
  CabWriterOptions options;
  options.size_limit = 4096;  // small cabinets: the set code runs too
  if (WriteCabinetSet(out, copies, options) == CabStatus::kOk) {
    CabSetReader copy;
    Check(copy.Open(out) == CabStatus::kOk, "a copied set does not open");
    for (std::size_t i = 0; i < copy.Entries().size(); ++i) {
      Check(copy.Extract(i, [](std::string_view) { return true; }) == CabStatus::kOk,
            "a copied entry does not read");
    }
  }
  return 0;
}
