// The global settings of one user: every key of the per-user store (the registry area on
// Windows) and of kovalt.ini, held as loaded values. Members are named after their keys.
// A default-constructed object holds every default, which is what a fresh user gets.
#pragma once

#include <cstdint>
#include <string>

namespace kovalt {

struct GlobalSettings {
  // --- per-user store, section Settings
  int left = 10;
  int top = 20;
  int right = -1;   // screen width - 30 when missing; filled by LoadWindowPlacement
  int bottom = -1;  // screen height / 4 * 3 when missing
  int showcmd = 5;
  int PreOpenPages = 0;
  int ApplicationLook = 295;

  // --- per-user store, section BaseUse
  int bNoConfirm = 0;
  int bSubfolderDelchk = 0;
  int bUseFtpPort = 0;
  int bLeaveDate = 0;
  int bParamAutoExit = 0;
  int bRecentUse = 0;
  int bChildNoMax = 0;
  std::string iWide;
  std::string iHeight;
  int iFtpMode = 0;
  int bNewIncludeSize = 0;

  // --- per-user store, section synchro
  int ICMP = 0;
  int DIFIDX = 2;
  int bIsSumCheck = 1;
  int IOVERSIZE = 2;
  int ICMPFTP = 0;
  int bIsSumCheckFTP = 1;
  int IOVERSIZEFTP = 2;
  int ThinkCharLarge = 1;
  int ForceSmallCopy = 0;
  int FTPLogFileOutput = 0;
  int FTPPassiveMode = 0;
  int FTPResumeMode = 0;
  std::string kickAppName;
  std::string kickAppName2;
  std::string kickAppName3;
  std::string kickOtherFtp;
  int doubleclickevnt = 0;

  // --- per-user store, section config
  int unipathmode = 0;
  std::string pathSub;
  int SubFixed = 0;

  // --- per-user store, section view
  std::string INPUT_FOLDER1;
  std::string INPUT_FOLDER2;

  // --- kovalt.ini, section SYNCHRO_OPTION
  int ATTRIBUTE = 2;
  int STRICT = 1;
  int LOGLEVEL = 0;
  int FSYNC = 0;  // 1: each copy is flushed to disk (file and folder) before it counts as done
  // The command a batch's shutdown row runs once its delay has passed: its words, no shell.
  std::string SHUTDOWN_COMMAND = "systemctl poweroff";

  // --- kovalt.ini, section CABINET_OPTION
  int COMPRESSMODE = 0;
  // The text as stored (the sheet shows and writes it as typed) and the size in bytes that
  // runs use: the integer part x 1024 when loaded, the typed value x 1024 after the sheet.
  std::string MEDIA_SIZE = "1423.5";
  std::int64_t media_size_bytes = 1440 * 1024;
  int MAX_ESCF = 3;

  // --- kovalt.ini, section SORT_OPTION
  int VIEWPOSSAVE = 0;
  int RESETPOS = 0;
  int EXECSORT = -1;
  int FILE_NAME = 0;
  int SIZE_MODE = 0;

  // --- kovalt.ini, section SECURITY
  int ACLCOPY = 0;

  // --- kovalt.ini, section FTPTRANS
  std::string ALL_BINARY = "0";  // all-binary when its first character is not '0'
  std::string ASCII_EXT = "-";

  // --- kovalt.ini, section CSV (read by each export, never written)
  std::string SEPARATOR = ",";
  std::string MAXWIDE;

  // Lower-case names for FTP destinations hold only for the stored value 1.
  bool ForceSmallCopyOn() const { return ForceSmallCopy == 1; }
  bool AllBinaryOn() const { return !ALL_BINARY.empty() && ALL_BINARY[0] != '0'; }
};

}  // namespace kovalt
