/*
 * Reads the process umask from the Umask: line of /proc/self/status without changing it.
 */
#include "platform/fs/process_umask.h"

#include <fstream>
#include <string>

namespace kovalt::fs {

std::optional<mode_t> ReadProcessUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("Umask:")) continue;
    try {
      // stoul skips the tab after the colon, so "\t0022" parses as octal 022.
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace kovalt::fs
