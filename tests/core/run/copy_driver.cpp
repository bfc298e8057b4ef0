// copy_driver BASE COMPARISON: copies every entry of the folder tree BASE into COMPARISON
// through LocalTransfer, in name order, as a synchronise run would with subfolder operation
// on. The crash tests kill it at chosen moments. Exits 0 when every entry was copied.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/param/sync_param.h"
#include "core/rows/gather.h"
#include "core/run/local_transfer.h"

namespace {

namespace stdfs = std::filesystem;

// Builds the record a scan would list for relative under root. lstat describes a link itself
// rather than its target. For a missing entry, the record is returned with present unset.
kovalt::CGather Record(const stdfs::path& root, const std::string& relative) {
  kovalt::CGather record;
  record.relative_path = relative;
  record.kind = kovalt::kKindLocal;
  struct stat st {};
  const std::string inner = relative.front() == '/' ? relative.substr(1) : relative;
  if (::lstat((root / inner).c_str(), &st) != 0) return record;
  record.present = 1;
  record.time = st.st_mtim.tv_sec;
  record.folder = S_ISDIR(st.st_mode) ? 1 : 0;
  record.size = record.folder ? 0 : static_cast<std::uint64_t>(st.st_size);
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: copy_driver BASE COMPARISON\n");
    // Exit code 2 marks a usage error, apart from 1, which means that some entry failed.
    return 2;
  }
  const stdfs::path base = argv[1];
  const stdfs::path comparison = argv[2];
  std::vector<std::string> relatives;
  for (const auto& entry : stdfs::recursive_directory_iterator(base)) {
    const std::string relative = entry.path().lexically_relative(base).string();
    // Top-level names stay bare and deeper ones get a leading '/', the "name" / "/sub/name" form
    // that records use.
    relatives.push_back(relative.find('/') == std::string::npos ? relative : "/" + relative);
  }
  // Sorts by depth first, then by name, so each folder is copied before what it holds: "deep" (no
  // '/'), then "/deep/a" (one), "/deep/a/b" (two), "/deep/a/b/c.txt" (three).
  std::sort(relatives.begin(), relatives.end(), [](const std::string& a, const std::string& b) {
    return std::count(a.begin(), a.end(), '/') < std::count(b.begin(), b.end(), '/') ||
           (std::count(a.begin(), a.end(), '/') == std::count(b.begin(), b.end(), '/') && a < b);
  });

  // Nothing sets stop, so only a kill from outside ends the run early.
  std::atomic<int> stop{0};
  kovalt::CSyncParam param;
  param.stop = &stop;
  param.option_flags = kovalt::kOptDuplicateCopy | kovalt::kOptOverwrite | kovalt::kOptSubfolders;
  param.folders = {{true, kovalt::kKindLocal, base.string() + "/*.*"},
                   {true, kovalt::kKindLocal, comparison.string() + "/*.*"}};
  kovalt::LocalTransfer transfer;
  int failed = 0;
  for (const std::string& relative : relatives) {
    const kovalt::CGather source = Record(base, relative);
    kovalt::CGather destination = Record(comparison, relative);
    // A missing comparison entry takes the source's folder flag, as pairing makes it.
    if (!destination.present) destination.folder = source.folder;
    const int outcome = transfer.TransferFile(param.folders[0].address, param.folders[1].address,
                                              source, destination, destination.present, param);
    // A failed entry is counted, and the loop goes on, so every other entry is still copied.
    if (outcome != kovalt::kOutcomeCodeDone) {
      std::fprintf(stderr, "%s: outcome %d\n", relative.c_str(), outcome);
      ++failed;
    }
  }
  // The collected log goes to stderr once, after all entries.
  if (!param.log_text.empty()) std::fputs(param.log_text.c_str(), stderr);
  return failed == 0 ? 0 : 1;
}
