#include "core/param/dest_attributes.h"

#include <string>

#include "core/param/file_transfer.h"
#include "core/param/run_front_end.h"
#include "core/param/run_question.h"
#include "core/param/sync_param.h"

namespace kovalt {
namespace {

std::string FillQuestion(std::string_view path, std::string_view attribute) {
  std::string text(kAttributeQuestion);
  const std::size_t first = text.find("%s");
  text.replace(first, 2, path);
  text.replace(text.find("%s", first + path.size()), 2, attribute);
  return text;
}

// The attribute step for a destination that exists (or not) and is read-only (or not):
// returns the outcome, or 1 when the attribute is to be cleared.
int AttributeDecision(bool exists, bool read_only, std::string_view shown_path,
                      CSyncParam& param) {
  if (!exists) return (param.option_flags & kOptDuplicateCopy) != 0 ? 0 : kOutcomeCodeSkipped;
  // Of read-only, hidden and system only the first exists here.
  if (!read_only) return 0;
  if (param.attribute_handling == kAttributeLeave) return kOutcomeCodeCancelled;
  if (param.attribute_handling == kAttributeAsk && param.confirm && param.front_end) {
    const std::string question = FillQuestion(shown_path, AttributeName(kAttributeReadOnly));
    const Answer answer =
        AskInRun(param, question, "", QuestionButtons::kOkCancel, QuestionIcon::kQuestion);
    if (answer != Answer::kOk) return kOutcomeCodeCancelled;
  }
  return 1;
}

bool IsReadOnlyEntry(const TargetEntry& entry) {
  return entry.type == TargetEntryType::kFile && entry.permissions &&
         (*entry.permissions & S_IWUSR) == 0;
}

}  // namespace

std::string_view AttributeName(int attribute) {
  switch (attribute) {
    case kAttributeReadOnly:
      return "読み取り専用";
    case kAttributeHidden:
      return "隠し";
    case kAttributeSystem:
      return "システム";
    default:
      return "未知な";
  }
}

int ClearDestAttributes(std::string_view destination_path, CSyncParam& param) {
  return ClearDestAttributesAt(AT_FDCWD, destination_path, destination_path, param);
}

int ClearDestAttributesAt(int folder_fd, std::string_view name, std::string_view shown_path,
                          CSyncParam& param) {
  const std::string name_z(name);
  struct stat st {};
  const bool exists = ::fstatat(folder_fd, name_z.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  const int decision = AttributeDecision(exists, exists && IsReadOnly(st), shown_path, param);
  if (decision != 1) return decision;
  const mode_t writable = (st.st_mode & 07777) | S_IWUSR;
  // Without following: had a link taken the file's place meanwhile, nothing outside changes.
  if (::fchmodat(folder_fd, name_z.c_str(), writable, AT_SYMLINK_NOFOLLOW) != 0) {
    return kOutcomeCodeCancelled;
  }
  return 1;
}

void RestoreReadOnly(int folder_fd, std::string_view name) {
  const std::string name_z(name);
  struct stat st {};
  if (::fstatat(folder_fd, name_z.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
    return;
  }
  ::fchmodat(folder_fd, name_z.c_str(), st.st_mode & 07777 & ~mode_t{S_IWUSR},
             AT_SYMLINK_NOFOLLOW);
}

int ClearDestAttributesOn(FolderTarget& target, std::string_view path,
                          const TargetResult<TargetEntry>& present, std::string_view shown_path,
                          CSyncParam& param) {
  const bool exists = present.Ok();
  const int decision =
      AttributeDecision(exists, exists && IsReadOnlyEntry(*present), shown_path, param);
  if (decision != 1) return decision;
  if (!target.SetPermissions(path, (*present->permissions & 07777) | S_IWUSR)) {
    return kOutcomeCodeCancelled;
  }
  return 1;
}

void RestoreReadOnlyOn(FolderTarget& target, std::string_view path, const TargetEntry& present) {
  if (present.type != TargetEntryType::kFile || !present.permissions) return;
  [[maybe_unused]] const TargetStatus restored =
      target.SetPermissions(path, *present.permissions & 07777 & ~std::uint32_t{S_IWUSR});
}

}  // namespace kovalt
