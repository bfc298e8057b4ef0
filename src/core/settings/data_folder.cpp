/*
 * Works out the data folder from two config values. It is either the documents folder with an
 * optional typed subfolder, or an application-data subfolder that is created on the way. Every
 * folder returned ends with '/', so names appended as text land inside it.
 */
#include "core/settings/data_folder.h"

#include <string>
#include <system_error>

#include "platform/fs/user_folders.h"
#include "platform/store/profile_file.h"

namespace kovalt {

namespace {
constexpr char kSeparator = '/';

std::filesystem::path WithTrailingSeparator(std::filesystem::path p) {
  std::string s = p.string();
  // Adds '/' only when missing: "a" becomes "a/" and "a/" stays as it is.
  if (s.empty() || s.back() != kSeparator) s.push_back(kSeparator);
  return std::filesystem::path(s);
}
}  // namespace

DataPaths ComputeDataPaths(int unipathmode, std::string_view path_sub) {
  if (unipathmode != 0) {
    if (auto documents = fs::DocumentsFolder()) {
      std::filesystem::path folder = WithTrailingSeparator(*documents);
      // Concatenated, not joined: a typed "/x" stays below the documents folder.
      if (!path_sub.empty()) folder = WithTrailingSeparator(folder.string() + std::string(path_sub));
      return DataPaths{folder};
    }
  }
  std::filesystem::path folder = fs::AppDataFolder() / "Kovalt";
  std::error_code ec;
  // The error_code overload keeps a failed creation from throwing, and the path is returned
  // regardless.
  std::filesystem::create_directories(folder, ec);
  return DataPaths{WithTrailingSeparator(folder)};
}

DataPaths ComputeDataPaths(const ProfileFile& user_store) {
  return ComputeDataPaths(static_cast<int>(user_store.GetInt("config", "unipathmode", 0)),
                          user_store.GetString("config", "pathSub", ""));
}

std::string TrimSubfolderText(std::string_view path_sub) {
  std::string s(path_sub);
  // Only one end is trimmed, the front first: "/x/" becomes "x/".
  if (!s.empty() && s.front() == kSeparator) {
    s.erase(0, 1);
  } else if (!s.empty() && s.back() == kSeparator) {
    s.pop_back();
  }
  return s;
}

}  // namespace kovalt
