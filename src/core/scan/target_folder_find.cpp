/*
 * Adapts a folder target's List result to the CFolderFind interface. Open lists the whole folder
 * at once into entries_. Next walks those entries by index, and the accessors read the entry that
 * Next last moved to. Target errors become errno values, both for a failed listing and for a
 * problem carried by a single entry.
 */
#include "core/scan/target_folder_find.h"

#include <cerrno>

namespace kovalt {

int ErrnoOfTargetError(const TargetError& error) {
  // An error that already carries its own errno keeps it; only a positive code counts, so a 0
  // falls through to the mapping by kind.
  if (error.source == kErrnoErrorSource && error.code > 0) return error.code;
  switch (error.kind) {
    case TargetErrorKind::kNotFound: return ENOENT;
    case TargetErrorKind::kExists: return EEXIST;
    case TargetErrorKind::kNotAFolder: return ENOTDIR;
    case TargetErrorKind::kIsAFolder: return EISDIR;
    case TargetErrorKind::kIsALink: return ELOOP;
    case TargetErrorKind::kNotEmpty: return ENOTEMPTY;
    case TargetErrorKind::kReadOnly:
    case TargetErrorKind::kNoPermission: return EACCES;
    case TargetErrorKind::kNoSpace: return ENOSPC;
    case TargetErrorKind::kBadPath: return EINVAL;
    case TargetErrorKind::kUnsupported:
    case TargetErrorKind::kNoBackEnd: return ENOTSUP;
    case TargetErrorKind::kStopped: return ECANCELED;
    default: return EIO;
  }
}

bool TargetFolderFind::Open(std::string_view /*address*/) {
  Close();
  TargetResult<std::vector<TargetEntry>> listed = target_->List(folder_);
  if (!listed) {
    error_ = ErrnoOfTargetError(listed.Error());
    return false;
  }
  entries_ = std::move(*listed);
  open_ = true;
  return true;
}

std::unique_ptr<CFolderFind> TargetFolderFind::OpenSubfolder(std::string_view name,
                                                             std::string_view address) {
  std::string folder = folder_;
  if (!folder.empty()) folder += '/';
  folder += name;
  auto sub = std::make_unique<TargetFolderFind>(target_, std::move(folder));
  // A failed Open is not reported here: the subfolder is returned either way, closed, and its
  // ErrorCode holds the listing's errno.
  sub->Open(address);
  return sub;
}

bool TargetFolderFind::Next() {
  if (!open_ || at_ >= entries_.size()) return false;
  // at_ counts the entries moved past, so the first Next makes it 1 and Current reads index 0;
  // Next must succeed before any accessor is used.
  ++at_;
  return true;
}

EntryType TargetFolderFind::Type() const {
  switch (Current().type) {
    case TargetEntryType::kFile: return EntryType::kFile;
    case TargetEntryType::kFolder: return EntryType::kDirectory;
    case TargetEntryType::kLink: return EntryType::kLink;
    case TargetEntryType::kSpecial: return EntryType::kSpecial;
    case TargetEntryType::kUnreadable: return EntryType::kUnreadable;
  }
  return EntryType::kSpecial;
}

std::uint16_t TargetFolderFind::Kind() const {
  return ListedKindOf(target_->Traits().kind.Number());
}

int TargetFolderFind::ErrorCode() const {
  // at_ > 0 keeps Current from reading before the first Next; a problem on the current entry takes
  // precedence over the listing error.
  if (open_ && at_ > 0 && Current().problem) return ErrnoOfTargetError(*Current().problem);
  return error_;
}

void TargetFolderFind::Close() {
  entries_.clear();
  at_ = 0;
  open_ = false;
  error_ = 0;
}

}  // namespace kovalt
