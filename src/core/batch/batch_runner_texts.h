// The texts the batch runner shows and logs while it works through the rows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kovalt {

// Status texts.
inline constexpr std::string_view kRowDoneSuffix = "行完了";  // "%d行完了", rows from 1
inline constexpr std::string_view kBatchEndedEarlyText = "一括実行を中止します ";
inline constexpr std::string_view kShutdownStatus = "Shutdown ";
inline constexpr std::string_view kWaitStatus = "Wait ";
// The status line while the shutdown delay counts down: "シャットダウンまで%d秒".
inline constexpr std::string_view kShutdownCountdownPrefix = "シャットダウンまで";
inline constexpr std::string_view kShutdownCountdownSuffix = "秒";

// Message boxes.
inline constexpr std::string_view kDialFailedText = "Connect Modem/VPN Error!";
inline constexpr std::string_view kInvalidKindText = "MultiSet:n2-value invalid";

// The delay of a shutdown row whose name holds no ':'.
inline constexpr int kDefaultShutdownSeconds = 10;

inline std::string RowDoneText(std::size_t index) {
  return std::to_string(index + 1) + std::string(kRowDoneSuffix);
}

inline std::string ShutdownCountdownText(int seconds) {
  return std::string(kShutdownCountdownPrefix) + std::to_string(seconds) +
         std::string(kShutdownCountdownSuffix);
}

}  // namespace kovalt
