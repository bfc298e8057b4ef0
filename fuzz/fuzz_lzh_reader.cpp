// Reads arbitrary bytes as an LZH archive: the headers, every entry's data, and the rewrite
// that copies every entry as it is stored and adds the same bytes as a new file. Names must
// never climb out of a folder once checked, no entry may yield more than its declared size,
// the rewritten archive must read again, and the added file must come back as it went in.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/backends/lzh/lzh_name.h"
#include "core/backends/lzh/lzh_reader.h"
#include "core/backends/lzh/lzh_rewriter.h"

namespace {

using namespace kovalt;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "lzh reader invariant broken: %s\n", what);
    std::abort();
  }
}

// A relative path in Kovalt's form: "name" or "/a/b", no empty or "." component; ".." only
// where the stored name is refused.
void CheckEntry(const LzhEntry& entry) {
  const bool safe = IsSafeLzhName(entry.name);
  std::string_view path = entry.relative_path;
  if (safe) Check(!path.empty(), "an accepted name has no path");
  if (path.starts_with('/')) path.remove_prefix(1);
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    Check(!component.empty() && component != ".", "empty or . component");
    if (safe) {
      Check(component != "..", ".. in an accepted name");
      Check(component.find('\0') == std::string_view::npos, "NUL in an accepted name");
    }
    start = end + 1;
  }
}

const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    const char* shm = "/dev/shm";
    std::string pattern = std::string(::access(shm, W_OK) == 0 ? shm : "/tmp") +
                          "/kovalt-fuzz-lzh-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path in = Scratch() / "in.lzh";
  WriteFile(in, data, size);
  LzhReader reader;
  const bool whole = reader.Open(in).Ok();
  for (const LzhEntry& entry : reader.Entries()) {
    CheckEntry(entry);
    Check(entry.data_offset + entry.compressed_size <= size, "data past the end of the file");
    if (entry.folder || entry.size > (1u << 24)) continue;
    std::uint64_t total = 0;
    reader.Extract(entry, [&](std::string_view chunk) {
      total += chunk.size();
      return true;
    });
    Check(total <= entry.size, "an entry yielded more than its declared size");
  }
  if (!whole) return 0;

  // The rewrite keeps every entry and adds the input itself as a file.
  const std::filesystem::path source = Scratch() / "source";
  WriteFile(source, data, size);
  LzhRewriter rewriter;
  Check(rewriter.Open(in).Ok(), "a listed archive does not open for a rewrite");
  Check(rewriter.AddFile("added/input.bin", source, 0).Ok(), "the add failed");
  Check(rewriter.Commit().Ok(), "the rewrite failed");
  LzhReader again;
  Check(again.Open(in).Ok(), "a rewritten archive does not read");
  Check(again.Entries().size() >= 1, "the rewritten archive lost the add");
  std::size_t kept = 0;
  for (const LzhEntry& entry : reader.Entries()) {
    kept += entry.folder || entry.relative_path != "/added/input.bin";
  }
  Check(again.Entries().size() == kept + 1, "entries were lost or doubled");
  std::string back;
  const LzhEntry& added = again.Entries().back();
  Check(added.relative_path == "/added/input.bin", "the add is not last");
  Check(again.Extract(added, [&](std::string_view chunk) {
               back += chunk;
               return true;
             }).Ok(),
        "the added file does not extract");
  Check(back == std::string_view(reinterpret_cast<const char*>(data), size),
        "the added file came back changed");
  return 0;
}
