/*
 * Builds the Japanese message shown when a settings file cannot be read: a heading, the path, the
 * fault's text, then the size limit for kTooLarge, nothing more for kNotAFile, or the item's byte
 * offset for faults in the content.
 */
#include "core/syncset/settings_error.h"

#include "core/syncset/settings_limits.h"

namespace kovalt {
namespace {

const char* FaultText(SettingsFault fault) {
  switch (fault) {
    case SettingsFault::kEmpty: return "ファイルが空です";
    case SettingsFault::kTruncated: return "項目の途中でファイルが終わっています";
    case SettingsFault::kCutShort: return "ファイルが途中で切れています（続く項目がありません）";
    case SettingsFault::kNoEndMark: return "終わりの印がありません";
    case SettingsFault::kBadString: return "文字列の形式が正しくありません";
    case SettingsFault::kBadCount: return "件数が正しくありません";
    case SettingsFault::kUnsafeName: return "保存されたリストに安全でないパスがあります";
    case SettingsFault::kNotAFile: return "通常のファイルではありません";
    case SettingsFault::kTooLarge: return "設定ファイルとしては大きすぎます";
  }
  // Reached only for a value outside the listed enumerators, since every listed case returns.
  return "形式が正しくありません";
}

}  // namespace

std::string UnreadableMessage(const std::filesystem::path& path, const SettingsError& error) {
  std::string message = "設定ファイルを読み込めません: ";
  message += path.string();
  message += "\n";
  message += FaultText(error.fault);
  switch (error.fault) {
    case SettingsFault::kNotAFile:
      break;
    case SettingsFault::kTooLarge:
      message += "（上限 " + std::to_string(kMaxSettingsFileBytes) + " バイト）";
      break;
    default:
      // The offset is where the damaged item starts.
      message += "（" + std::to_string(error.offset) + " バイト目）";
      break;
  }
  return message;
}

}  // namespace kovalt
