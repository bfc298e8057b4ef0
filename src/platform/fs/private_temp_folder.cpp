#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fs/remove_tree.h"
#include "platform/fs/user_folders.h"

namespace kovalt::fs {
namespace {

// Returns the made folder, or an empty path with errno set.
std::filesystem::path MakeUnder(const std::string& base) {
  std::string pattern = base;
  if (pattern.empty() || pattern.back() != '/') pattern += '/';
  pattern += "kovalt-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp makes the folder with mode 0700.
  if (::mkdtemp(buffer.data()) == nullptr) return {};
  return std::filesystem::path(buffer.data());
}

}  // namespace

PrivateTempFolder::~PrivateTempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  RemoveTree(path_, ec);  // nothing to report to at destruction
}

const std::filesystem::path& PrivateTempFolder::Path() {
  const std::lock_guard lock(mutex_);
  if (!path_.empty()) return path_;
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && tmpdir[0] == '/') path_ = MakeUnder(tmpdir);
  if (path_.empty()) path_ = MakeUnder("/tmp");
  if (path_.empty()) {
    throw std::filesystem::filesystem_error("cannot make the private temporary folder", "/tmp",
                                            std::error_code(errno, std::generic_category()));
  }
  return path_;
}

}  // namespace kovalt::fs
