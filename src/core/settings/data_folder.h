// The data folder: where kovalt.ini, the profile files, the extension sets and the log
// folder live. It is computed anew whenever needed from the per-user store.
#pragma once

#include <filesystem>
#include <string_view>

namespace kovalt {

class ProfileFile;

// The data folder and the files derived from it.
struct DataPaths {
  std::filesystem::path folder;  // ends with a separator
  std::filesystem::path KovaltIni() const { return folder / "kovalt.ini"; }
  std::filesystem::path FtpSiteDat() const { return folder / "ftpsite.dat"; }
  std::filesystem::path LocalLanDat() const { return folder / "locallan.dat"; }
  std::filesystem::path ExtSetsFile() const { return folder / "extsets_unicd.txt"; }
  std::filesystem::path LogFolder() const { return folder / "Log/"; }
};

// Returns the data folder for the given config values: the documents folder plus pathSub
// when unipathmode is not 0 and a documents folder exists; otherwise the application data
// folder plus "Kovalt", which is created when missing (creation failures are left to the
// first write there to report).
DataPaths ComputeDataPaths(int unipathmode, std::string_view path_sub);

// Returns the data folder for the values stored now in the per-user store (section config).
DataPaths ComputeDataPaths(const ProfileFile& user_store);

// Returns path_sub with one separator removed: a leading one, or, when there is none, a
// trailing one; what the environment sheet does with the typed subfolder name.
std::string TrimSubfolderText(std::string_view path_sub);

}  // namespace kovalt
