// Whether a folder finds names without regard to letter case, told by the folder itself. The
// file system type does not always say: exFAT and NTFS come through FUSE, shares through CIFS,
// and ext4 folders may fold case one by one. Pairing names with regard to case in such a
// folder would take "README.txt" for a file the base lacks and delete what was just copied.
#pragma once

#include <optional>

namespace kovalt {

// Looks up the folder open at folder_fd's entries with the letter case of their names changed:
// true when such a name finds the same file, false when it finds none or another file, nullopt
// when no entry has a name with a letter (an empty folder tells nothing).
std::optional<bool> FolderFoldsCase(int folder_fd);

}  // namespace kovalt
