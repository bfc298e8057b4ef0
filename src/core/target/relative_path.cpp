#include "core/target/relative_path.h"

#include "core/base/path_join.h"

namespace kovalt {

TargetResult<std::string> CleanRelativePath(std::string_view path) {
  const std::string_view given = path;
  path = WithoutLeadingSeparator(path);
  if (path.empty()) return std::string();
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('/', start);
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." ||
        part.find('\0') != std::string_view::npos) {
      return TargetLayerError(TargetErrorKind::kBadPath,
                              "a path below the folder may not hold empty, \".\" or \"..\" "
                              "components or NUL",
                              given);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::string(path);
}

std::string_view ParentOfClean(std::string_view clean) {
  const std::size_t cut = clean.rfind('/');
  return cut == std::string_view::npos ? std::string_view() : clean.substr(0, cut);
}

std::string_view NameOfClean(std::string_view clean) {
  const std::size_t cut = clean.rfind('/');
  return cut == std::string_view::npos ? clean : clean.substr(cut + 1);
}

std::string JoinClean(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty()) joined += '/';
  joined += name;
  return joined;
}

}  // namespace kovalt
