#include "core/app/environment_sheet.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "core/app/setting_rules.h"
#include "core/settings/data_folder.h"

namespace kovalt {

namespace {

int Bit(bool b) { return b ? 1 : 0; }

// The four files that follow the data folder when it moves.
constexpr std::array<std::string_view, 4> kDataFiles = {"extsets_unicd.txt", "kovalt.ini",
                                                        "ftpsite.dat", "locallan.dat"};

}  // namespace

bool CopyDataFiles(const DataPaths& from, const DataPaths& to, Questioner& questioner) {
  std::error_code ec;
  std::filesystem::create_directories(to.folder, ec);
  if (ec || !std::filesystem::is_directory(to.folder, ec)) {
    questioner.Ask(kCreateFolderFailed, "", QuestionButtons::kOk, QuestionIcon::kExclamation);
    return false;
  }
  if (std::filesystem::equivalent(from.folder, to.folder, ec)) return true;
  for (std::string_view name : kDataFiles) {
    const auto source = from.folder / name;
    if (!std::filesystem::is_regular_file(source, ec)) continue;
    std::filesystem::copy_file(source, to.folder / name,
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  return true;
}

namespace {

// Moves the data folder to documents/path_sub when the user agrees; writes unipathmode and
// pathSub on the way, as the move needs the new location stored before computing it.
void MoveDataFolder(bool unipathmode, std::string_view path_sub, SettingsStores& stores,
                    Questioner& questioner) {
  if (!unipathmode || path_sub.empty()) return;
  if (questioner.Ask(kCopySettingsQuestion, "", QuestionButtons::kOkCancel,
                     QuestionIcon::kQuestion) != Answer::kOk) {
    return;
  }
  std::error_code ec;
  const DataPaths old_paths = stores.Data();
  if (!std::filesystem::is_directory(old_paths.folder, ec)) {
    questioner.Ask(kOldDataFolderMissing, "", QuestionButtons::kOk, QuestionIcon::kExclamation);
    return;
  }
  stores.User().WriteInt("config", "unipathmode", 1);
  stores.User().WriteString("config", "pathSub", path_sub);
  CopyDataFiles(old_paths, stores.Data(), questioner);
}

}  // namespace

EnvironmentSheetValues FillEnvironmentSheet(const GlobalSettings& s,
                                            const SettingsStores& stores) {
  const ProfileFile ini = stores.Ini();
  EnvironmentSheetValues v;
  v.bNoConfirm = s.bNoConfirm != 0;
  v.bSubfolderDelchk = s.bSubfolderDelchk != 0;
  v.bNewIncludeSize = s.bNewIncludeSize != 0;
  v.bRecentUse = s.bRecentUse != 0;
  v.bParamAutoExit = s.bParamAutoExit != 0;
  v.bChildNoMax = s.bChildNoMax != 0;
  v.iWide = s.iWide;
  v.iHeight = s.iHeight;
  v.unipathmode = s.unipathmode != 0;
  v.pathSub = s.pathSub;
  v.check_extsets_at_start = s.SubFixed == 0;
  v.ATTRIBUTE = s.ATTRIBUTE;
  v.ALL_BINARY = s.ALL_BINARY;
  v.ASCII_EXT = s.ASCII_EXT;
  v.iFtpMode = s.iFtpMode;
  v.ftp_error_log = (s.FTPLogFileOutput & 1) != 0;
  v.curl_log = (s.FTPLogFileOutput & 2) != 0;
  v.FTPPassiveMode = s.FTPPassiveMode != 0;
  v.FTPResumeMode = s.FTPResumeMode;
  v.MEDIA_SIZE = ini.GetString("CABINET_OPTION", "MEDIA_SIZE", "1423.5");
  v.MAX_ESCF = s.MAX_ESCF;
  v.FILE_NAME = static_cast<int>(ini.GetInt("SORT_OPTION", "FILE_NAME", 0));
  v.RESETPOS = s.RESETPOS != 0;
  v.VIEWPOSSAVE = s.VIEWPOSSAVE != 0;
  v.sort_after_run = s.EXECSORT >= 0;
  v.sort_key = s.EXECSORT > 0 ? 1 : 0;
  v.SIZE_MODE = s.SIZE_MODE;
  v.bLeaveDate = s.bLeaveDate != 0;
  return v;
}

bool CheckMediaSize(std::string_view media_size, Questioner& questioner) {
  if (MediaSizeAccepted(media_size)) return true;
  questioner.Ask(kMediaSizeErrorText, kMediaSizeErrorCaption, QuestionButtons::kOk,
                 QuestionIcon::kStop);
  return false;
}

bool ApplyEnvironmentSheet(const EnvironmentSheetValues& v, GlobalSettings& s,
                           SettingsStores& stores, Questioner& questioner) {
  if (!CheckMediaSize(v.MEDIA_SIZE, questioner)) return false;
  auto store = [&](std::string_view section, std::string_view key) {
    return StoreSetting(s, stores, section, key);
  };

  // The transfer page writes its own two keys when it is confirmed.
  s.ALL_BINARY = v.ALL_BINARY;
  s.ASCII_EXT = v.ASCII_EXT;
  store("FTPTRANS", "ALL_BINARY");
  store("FTPTRANS", "ASCII_EXT");

  s.bNoConfirm = Bit(v.bNoConfirm);
  s.bSubfolderDelchk = Bit(v.bSubfolderDelchk);
  s.bRecentUse = Bit(v.bRecentUse);
  s.bParamAutoExit = Bit(v.bParamAutoExit);
  s.bChildNoMax = Bit(v.bChildNoMax);
  s.iWide = v.iWide;
  s.iHeight = v.iHeight;
  s.bLeaveDate = Bit(v.bLeaveDate);
  for (auto key : {"bNoConfirm", "bSubfolderDelchk", "bRecentUse", "bParamAutoExit",
                   "bChildNoMax", "iWide", "iHeight", "bLeaveDate"}) {
    store("BaseUse", key);
  }

  s.ATTRIBUTE = v.ATTRIBUTE;
  store("SYNCHRO_OPTION", "ATTRIBUTE");

  s.iFtpMode = v.iFtpMode;
  store("BaseUse", "iFtpMode");

  s.MEDIA_SIZE = v.MEDIA_SIZE;
  s.media_size_bytes = MediaSizeBytes(v.MEDIA_SIZE, /*integer_part_only=*/false);
  s.MAX_ESCF = v.MAX_ESCF;
  store("CABINET_OPTION", "MEDIA_SIZE");
  store("CABINET_OPTION", "MAX_ESCF");

  s.FILE_NAME = v.FILE_NAME;
  s.EXECSORT = v.sort_after_run ? v.sort_key : -1;
  s.SIZE_MODE = v.SIZE_MODE;
  s.VIEWPOSSAVE = Bit(v.VIEWPOSSAVE);
  s.RESETPOS = Bit(v.RESETPOS);
  store("SORT_OPTION", "FILE_NAME");
  store("SORT_OPTION", "EXECSORT");
  if (!store("SORT_OPTION", "SIZE_MODE")) {
    questioner.Ask(stores.Data().KovaltIni().string(), kIniWriteErrorCaption,
                   QuestionButtons::kOk, QuestionIcon::kExclamation);
  }
  store("SORT_OPTION", "VIEWPOSSAVE");
  store("SORT_OPTION", "RESETPOS");

  s.FTPLogFileOutput = (v.ftp_error_log ? 1 : 0) | (v.curl_log ? 2 : 0);
  s.FTPPassiveMode = Bit(v.FTPPassiveMode);
  s.FTPResumeMode = v.FTPResumeMode;
  s.bNewIncludeSize = Bit(v.bNewIncludeSize);
  store("synchro", "FTPLogFileOutput");
  store("synchro", "FTPPassiveMode");
  store("synchro", "FTPResumeMode");
  store("BaseUse", "bNewIncludeSize");

  if (v.check_extsets_at_start) {
    s.SubFixed = 0;
    store("config", "SubFixed");
  }

  const std::string new_sub = TrimSubfolderText(v.pathSub);
  if (new_sub != s.pathSub) {
    s.pathSub = new_sub;
    MoveDataFolder(v.unipathmode, new_sub, stores, questioner);
  }
  s.unipathmode = Bit(v.unipathmode);
  store("config", "unipathmode");
  store("config", "pathSub");
  return true;
}

}  // namespace kovalt
