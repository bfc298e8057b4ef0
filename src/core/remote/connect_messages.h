// Texts the connection step shows.
#pragma once

#include <string>
#include <string_view>

namespace kovalt {

// Message 132: an address that cannot be connected.
inline constexpr std::string_view kBadTargetMessage = "不正な接続先を指定しました。";
// An address whose kind of target this program cannot reach yet, filled with the address.
inline constexpr std::string_view kNoBackEndFormat =
    "%sには接続できません。この種類の接続先(ネットワーク共有、FTP)にはまだ対応していません。";
// Message 279, filled with the folder: the drive or mount point is not there.
inline constexpr std::string_view kPathNotFoundFormat = "%sのパスが見つかりません。";
// A folder that exists but cannot be listed, filled with the folder.
inline constexpr std::string_view kFolderUnreadableFormat = "%sのフォルダを読み取れません。";
// Text 280 and text 143: a comparison folder on an optical disc.
inline constexpr std::string_view kCdRomQuestion = "同期先はCD-ROMドライブの可能性があります";
inline constexpr std::string_view kIsThatRight = "よろしいですか？";

// Returns a format of the texts above with its "%s" replaced by folder.
inline std::string FilledMessage(std::string_view format, std::string_view folder) {
  const std::size_t at = format.find("%s");
  std::string text(format.substr(0, at));
  text += folder;
  text += format.substr(at + 2);
  return text;
}

}  // namespace kovalt
