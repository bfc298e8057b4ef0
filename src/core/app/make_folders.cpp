#include "core/app/make_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

#include "core/target/search_address.h"
#include "core/target/target_address.h"

namespace kovalt {
namespace {

std::string Filled(std::string_view format, std::string_view value) {
  std::string text(format);
  text.replace(text.find("%s"), 2, value);
  return text;
}

// 0 a folder, ENOENT nothing there, else the errno of the test (ENOTDIR: a file in the way).
int FolderState(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Makes path and every missing folder above it. Returns false at the first that cannot be made.
bool MakeFolderPath(const std::string& path, std::vector<std::string>& made) {
  std::size_t at = 1;
  while (at <= path.size()) {
    std::size_t next = path.find('/', at);
    if (next == std::string::npos) next = path.size();
    const std::string partial = path.substr(0, next);
    at = next + 1;
    if (partial.empty() || partial.back() == '/') continue;
    const int state = FolderState(partial);
    if (state == 0) continue;
    if (state != ENOENT) return false;
    if (::mkdir(partial.c_str(), 0777) != 0 && FolderState(partial) != 0) return false;
    made.push_back(partial);
  }
  return true;
}

// The folder as the file system reaches it: links in the part that exists are followed.
std::string Resolved(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
  return (ec ? std::filesystem::path(path).lexically_normal() : resolved).string();
}

// True when one of the two folders is the other or lies inside it, links followed.
bool Overlap(const std::string& a, const std::string& b) {
  const std::string x = Resolved(a);
  const std::string y = Resolved(b);
  const auto inside = [](const std::string& inner, const std::string& outer) {
    return inner == outer ||
           (inner.size() > outer.size() && inner.starts_with(outer) &&
            (outer.back() == '/' || inner[outer.size()] == '/'));
  };
  return inside(x, y) || inside(y, x);
}

}  // namespace

MakeFoldersResult MakeComparisonFolders(const std::vector<CChkString>& folders,
                                        bool check_boxes_shown) {
  MakeFoldersResult result;
  std::string base_path;
  const auto fail = [&result](std::string message) {
    result.ok = false;
    result.message = std::move(message);
    return result;
  };
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (check_boxes_shown && !folders[i].check) continue;
    const TargetAddress address = ParseAddress(folders[i].address);
    if (address.form == AddressForm::kEmpty) continue;
    if (address.form == AddressForm::kLanProfile) {
      return fail(std::string(kCannotMakeFolder) + "->LAN");
    }
    if (address.form == AddressForm::kFtp || address.form == AddressForm::kFtpProfile) {
      return fail(std::string(kCannotMakeFolder) + "->ftp");
    }
    if (address.form != AddressForm::kLocal || address.relative) {
      // Shares come with their own connection; other forms are refused by the run itself.
      continue;
    }
    std::string path(FolderOfSearchAddress(address.path));
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const int state = FolderState(path);
    if (address.archive != ArchiveFormat::kNone) {
      // The run writes the archive; only a base archive must be there already.
      if (i == 0 && state == ENOENT) return fail(kBaseFolderMissing);
      continue;
    }
    if (i == 0) base_path = path;
    if (state == 0) continue;
    if (i == 0) return fail(kBaseFolderMissing);
    // A comparison folder inside the base (or holding it) is refused by the run: making it
    // first would leave a new folder in the base.
    if (!base_path.empty() && Overlap(path, base_path)) continue;
    if (state != ENOENT || !MakeFolderPath(path, result.made)) {
      return fail(Filled(kMakeFolderFailedFormat, path));
    }
  }
  return result;
}

}  // namespace kovalt
