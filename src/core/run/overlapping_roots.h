// Folder entries that contain one another. A run that changes files between a folder and one
// inside it works on its own output: a delete removes the base with its contents, a copy nests
// the comparison folder one level deeper inside itself on every run.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kovalt {

class RunRoots;

// Filled with the outer and the inner folder: a run that changes files refuses to start.
inline constexpr std::string_view kOverlapRefusedFormat =
    "%sの中に%sがあります。重なったフォルダの間では同期処理も削除も行いません。";
// The same for a compare, which goes on.
inline constexpr std::string_view kOverlapWarningFormat =
    "%sの中に%sがあります。比較は続けますが、重なったフォルダの間では同期処理も削除も行いません。";

struct RootOverlap {
  std::size_t outer;  // the entry whose folder holds the other's (or is the same folder)
  std::size_t inner;
};

// Returns the first pair of local folder entries of which one is the other or lies inside it,
// judged by the folders' identities (device and inode) as their open roots reach them, so
// links, bind mounts and different spellings of one folder are seen through. A comparison
// folder not made yet counts by the existing folder it would be made in.
std::optional<RootOverlap> FindOverlappingRoots(const RunRoots& roots);

}  // namespace kovalt
