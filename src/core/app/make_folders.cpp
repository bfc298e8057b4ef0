#include "core/app/make_folders.h"

#include <sys/stat.h>

#include <cerrno>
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

}  // namespace

MakeFoldersResult MakeComparisonFolders(const std::vector<CChkString>& folders,
                                        bool check_boxes_shown) {
  MakeFoldersResult result;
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
    if (state == 0) continue;
    if (i == 0) return fail(kBaseFolderMissing);
    if (state != ENOENT || !MakeFolderPath(path, result.made)) {
      return fail(Filled(kMakeFolderFailedFormat, path));
    }
  }
  return result;
}

}  // namespace kovalt
