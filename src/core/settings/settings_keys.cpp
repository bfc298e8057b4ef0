/*
 * Holds the two constant tables that map each stored key (store, section and name) to a
 * GlobalSettings member through a pointer to member, together with the moment the key is read.
 * Loaders filter the tables by LoadPoint and write through the member pointer. Storers look a key
 * up by section and name and write the member's held value back. A key missing from these tables
 * can be neither loaded nor stored through them.
 */
#include "core/settings/settings_keys.h"

#include <array>

namespace kovalt {
namespace {

using S = SettingsStore;
using L = LoadPoint;
using G = GlobalSettings;

// Integer keys, deduced by CTAD as std::array<IntKey, N>. Section and key must match the stored
// spelling exactly, because lookup compares them as they are. The window placement keys are absent
// because LoadWindowPlacement reads them with screen-dependent defaults.
constexpr std::array kIntKeys{
    IntKey{S::kUser, "Settings", "PreOpenPages", L::kAppInit, &G::PreOpenPages},
    IntKey{S::kUser, "Settings", "ApplicationLook", L::kWindow, &G::ApplicationLook},

    IntKey{S::kUser, "BaseUse", "bNoConfirm", L::kFrame, &G::bNoConfirm},
    IntKey{S::kUser, "BaseUse", "bSubfolderDelchk", L::kFrame, &G::bSubfolderDelchk},
    IntKey{S::kUser, "BaseUse", "bUseFtpPort", L::kFrame, &G::bUseFtpPort},
    IntKey{S::kUser, "BaseUse", "bLeaveDate", L::kFrame, &G::bLeaveDate},
    IntKey{S::kUser, "BaseUse", "bParamAutoExit", L::kFrame, &G::bParamAutoExit},
    IntKey{S::kUser, "BaseUse", "bRecentUse", L::kFrame, &G::bRecentUse},
    IntKey{S::kUser, "BaseUse", "bChildNoMax", L::kFrame, &G::bChildNoMax},
    IntKey{S::kUser, "BaseUse", "iFtpMode", L::kFrame, &G::iFtpMode},
    IntKey{S::kUser, "BaseUse", "bNewIncludeSize", L::kFrame, &G::bNewIncludeSize},

    IntKey{S::kUser, "synchro", "ICMP", L::kFrame, &G::ICMP},
    IntKey{S::kUser, "synchro", "DIFIDX", L::kFrame, &G::DIFIDX},
    IntKey{S::kUser, "synchro", "bIsSumCheck", L::kFrame, &G::bIsSumCheck},
    IntKey{S::kUser, "synchro", "IOVERSIZE", L::kFrame, &G::IOVERSIZE},
    IntKey{S::kUser, "synchro", "ICMPFTP", L::kFrame, &G::ICMPFTP},
    IntKey{S::kUser, "synchro", "bIsSumCheckFTP", L::kFrame, &G::bIsSumCheckFTP},
    IntKey{S::kUser, "synchro", "IOVERSIZEFTP", L::kFrame, &G::IOVERSIZEFTP},
    IntKey{S::kUser, "synchro", "ThinkCharLarge", L::kFrame, &G::ThinkCharLarge},
    IntKey{S::kUser, "synchro", "ForceSmallCopy", L::kFrame, &G::ForceSmallCopy},
    IntKey{S::kUser, "synchro", "FTPLogFileOutput", L::kFrame, &G::FTPLogFileOutput},
    IntKey{S::kUser, "synchro", "FTPPassiveMode", L::kFrame, &G::FTPPassiveMode},
    IntKey{S::kUser, "synchro", "FTPResumeMode", L::kFrame, &G::FTPResumeMode},
    IntKey{S::kUser, "synchro", "doubleclickevnt", L::kFrame, &G::doubleclickevnt},

    IntKey{S::kUser, "config", "unipathmode", L::kFrame, &G::unipathmode},
    IntKey{S::kUser, "config", "SubFixed", L::kDataFiles, &G::SubFixed},

    IntKey{S::kIni, "SYNCHRO_OPTION", "ATTRIBUTE", L::kWindow, &G::ATTRIBUTE},
    IntKey{S::kIni, "SYNCHRO_OPTION", "STRICT", L::kWindow, &G::STRICT},
    IntKey{S::kIni, "SYNCHRO_OPTION", "LOGLEVEL", L::kWindow, &G::LOGLEVEL},
    IntKey{S::kIni, "SYNCHRO_OPTION", "FSYNC", L::kRunStart, &G::FSYNC},
    IntKey{S::kIni, "CABINET_OPTION", "COMPRESSMODE", L::kWindow, &G::COMPRESSMODE},
    IntKey{S::kIni, "CABINET_OPTION", "MAX_ESCF", L::kWindow, &G::MAX_ESCF},
    IntKey{S::kIni, "SORT_OPTION", "VIEWPOSSAVE", L::kWindow, &G::VIEWPOSSAVE},
    IntKey{S::kIni, "SORT_OPTION", "RESETPOS", L::kWindow, &G::RESETPOS},
    IntKey{S::kIni, "SORT_OPTION", "EXECSORT", L::kWindow, &G::EXECSORT},
    IntKey{S::kIni, "SORT_OPTION", "FILE_NAME", L::kWindow, &G::FILE_NAME},
    IntKey{S::kIni, "SORT_OPTION", "SIZE_MODE", L::kWindow, &G::SIZE_MODE},
    IntKey{S::kIni, "SECURITY", "ACLCOPY", L::kRunStart, &G::ACLCOPY},
};

// Text keys, held verbatim; MEDIA_SIZE stays here as its typed text, while the byte size derived
// from it is not a table member.
constexpr std::array kTextKeys{
    TextKey{S::kUser, "BaseUse", "iWide", L::kFrame, &G::iWide},
    TextKey{S::kUser, "BaseUse", "iHeight", L::kFrame, &G::iHeight},
    TextKey{S::kUser, "synchro", "kickAppName", L::kAppInit, &G::kickAppName},
    TextKey{S::kUser, "synchro", "kickAppName2", L::kFrame, &G::kickAppName2},
    TextKey{S::kUser, "synchro", "kickAppName3", L::kFrame, &G::kickAppName3},
    TextKey{S::kUser, "synchro", "kickOtherFtp", L::kFrame, &G::kickOtherFtp},
    TextKey{S::kUser, "config", "pathSub", L::kFrame, &G::pathSub},
    TextKey{S::kUser, "view", "INPUT_FOLDER1", L::kFrame, &G::INPUT_FOLDER1},
    TextKey{S::kUser, "view", "INPUT_FOLDER2", L::kFrame, &G::INPUT_FOLDER2},

    TextKey{S::kIni, "SYNCHRO_OPTION", "SHUTDOWN_COMMAND", L::kRunStart, &G::SHUTDOWN_COMMAND},
    TextKey{S::kIni, "CABINET_OPTION", "MEDIA_SIZE", L::kWindow, &G::MEDIA_SIZE},
    TextKey{S::kIni, "FTPTRANS", "ALL_BINARY", L::kDataFiles, &G::ALL_BINARY},
    TextKey{S::kIni, "FTPTRANS", "ASCII_EXT", L::kDataFiles, &G::ASCII_EXT},
    TextKey{S::kIni, "CSV", "SEPARATOR", L::kExport, &G::SEPARATOR},
    TextKey{S::kIni, "CSV", "MAXWIDE", L::kExport, &G::MAXWIDE},
};

// Linear search where the first match wins, so a section/key pair listed twice would hide its
// later row. Comparison is exact: "synchro" and "Synchro" are different keys.
template <typename Key, std::size_t N>
const Key* Find(const std::array<Key, N>& keys, std::string_view section, std::string_view key) {
  for (const Key& k : keys) {
    if (k.section == section && k.key == key) return &k;
  }
  return nullptr;
}

}  // namespace

// The spans view the static arrays, so they stay valid for the whole run of the program.
std::span<const IntKey> IntKeys() { return kIntKeys; }
std::span<const TextKey> TextKeys() { return kTextKeys; }

// The two tables are searched separately; StoreSetting tries the integer table first.
const IntKey* FindIntKey(std::string_view section, std::string_view key) {
  return Find(kIntKeys, section, key);
}
const TextKey* FindTextKey(std::string_view section, std::string_view key) {
  return Find(kTextKeys, section, key);
}

}  // namespace kovalt
