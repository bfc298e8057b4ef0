#include "core/syncset/settings_error.h"

namespace kovalt {
namespace {

const char* FaultText(SettingsFault fault) {
  switch (fault) {
    case SettingsFault::kEmpty: return "ファイルが空です";
    case SettingsFault::kTruncated: return "項目の途中でファイルが終わっています";
    case SettingsFault::kBadString: return "文字列の形式が正しくありません";
    case SettingsFault::kBadCount: return "件数が正しくありません";
    case SettingsFault::kUnsafeName: return "保存されたリストに安全でないパスがあります";
  }
  return "形式が正しくありません";
}

}  // namespace

std::string UnreadableMessage(const std::filesystem::path& path, const SettingsError& error) {
  std::string message = "設定ファイルを読み込めません: ";
  message += path.string();
  message += "\n";
  message += FaultText(error.fault);
  message += "（";
  message += std::to_string(error.offset);
  message += " バイト目）";
  return message;
}

}  // namespace kovalt
