// The read-only attribute of a copy's destination. On this system a file is read-only when
// its owner-write bit is clear; hidden and system attributes do not exist, so no file carries
// them. Root may write any file regardless, so the bit is tested here, never left to the
// file system.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>

#include "core/target/folder_target.h"

namespace kovalt {

struct CSyncParam;

// Attribute bits as the design numbers them.
inline constexpr int kAttributeReadOnly = 1;
inline constexpr int kAttributeHidden = 2;
inline constexpr int kAttributeSystem = 4;

// Values of attribute handling (ATTRIBUTE).
inline constexpr int kAttributeOverwrite = 0;
inline constexpr int kAttributeAsk = 1;
inline constexpr int kAttributeLeave = 2;

// Question 195; the first %s is the path, the second the attribute's name.
inline constexpr std::string_view kAttributeQuestion =
    "処理対象(%s)のファイルは%s属性を持っています。"
    "属性をなくして処理を続行できるようにしますか？";

// True when st is a regular file with the owner-write bit clear.
constexpr bool IsReadOnly(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

// Returns the attribute's name as question 195 shows it: "読み取り専用", "隠し",
// "システム", else "未知な".
std::string_view AttributeName(int attribute);

// ClearDestAttributes: prepares the destination of a copy with attribute operation on. Returns
// -1 when the destination does not exist and duplicate copy (option bit 0) is off, 0 when it
// does not exist otherwise or carries no attribute, -2 when a read-only destination must stay
// (attribute handling 2, or 1 with confirm on and question 195 answered Cancel) or its
// attribute could not be cleared, and 1 after clearing it (handling 0, or 1 answered OK or
// with confirm off).
int ClearDestAttributes(std::string_view destination_path, CSyncParam& param);

// The same for entry name of the open folder folder_fd (AT_FDCWD for a path); shown_path is
// the path question 195 names.
int ClearDestAttributesAt(int folder_fd, std::string_view name, std::string_view shown_path,
                          CSyncParam& param);

// Makes entry name of folder_fd read-only again, for a destination whose attribute was cleared
// and that was then left as it is.
void RestoreReadOnly(int folder_fd, std::string_view name);

// The same two for entry path of a folder target, whose look-up gave present.
int ClearDestAttributesOn(FolderTarget& target, std::string_view path,
                          const TargetResult<TargetEntry>& present, std::string_view shown_path,
                          CSyncParam& param);
void RestoreReadOnlyOn(FolderTarget& target, std::string_view path, const TargetEntry& present);

}  // namespace kovalt
