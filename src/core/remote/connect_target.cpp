#include "core/remote/connect_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/backends/cab/cab_target.h"
#include "core/param/run_front_end.h"
#include "core/param/run_question.h"
#include "core/param/run_roots.h"
#include "core/param/sync_param.h"
#include "core/remote/connect_messages.h"
#include "core/remote/drive_check.h"
#include "core/remote/open_folder_target.h"
#include "core/rows/gather.h"
#include "core/scan/scan_address.h"
#include "core/target/target_address.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

void Tell(CSyncParam& param, std::string_view text) {
  if (param.front_end) {
    AskInRun(param, text, "", QuestionButtons::kOk, QuestionIcon::kExclamation);
  }
}

// The kinds of target without a back end in this build connect to the refusing one: the first
// look at the root tells the user why, before anything is listed or written.
int ConnectWithoutBackEnd(const TargetAddress& address, CSyncParam& param) {
  TargetResult<std::unique_ptr<FolderTarget>> target = OpenFolderTarget(address, {});
  if (!target) {
    Tell(param, target.Error().text);
    return -1;
  }
  // A back end that did answer is still none the runs can work through.
  const TargetResult<TargetEntry> root = (*target)->Lookup("");
  Tell(param, root ? std::string(kBadTargetMessage) : root.Error().text);
  return -1;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ConnectedTarget& SlotOf(CSyncParam& param, int entry_index) {
  const auto index = static_cast<std::size_t>(entry_index);
  if (param.targets.size() <= index) param.targets.resize(index + 1);
  return param.targets[index];
}

// Connects an entry through the target the run's opener gave for it.
int ConnectThroughTarget(int entry_index, std::unique_ptr<FolderTarget> target,
                         CSyncParam& param) {
  const TargetResult<TargetEntry> root = target->Lookup("");
  // A base folder that is not there would make every comparison entry a delete target.
  if (!root && (entry_index == 0 || root.Error().kind != TargetErrorKind::kNotFound)) {
    Tell(param, root.Error().text);
    return -1;
  }
  ConnectedTarget& slot = SlotOf(param, entry_index);
  slot.traits = target->Traits();
  slot.target = std::move(target);
  slot.through_target = true;
  param.case_sensitive = slot.traits.case_sensitive;
  return slot.traits.kind.Number();
}

// A cabinet is reached through its target alone. A file that is not one stops the run with
// the "File Format" box; a missing base cabinet stops it too (it would list as empty), a
// missing comparison cabinet lists as empty and is made by the first write.
int ConnectCabinet(int entry_index, const std::string& path, std::unique_ptr<FolderTarget> target,
                   CSyncParam& param) {
  const TargetResult<TargetEntry> root = target->Lookup("");
  if (!root && IsNotCabinetError(root.Error())) {
    if (param.front_end) {
      AskInRun(param, root.Error().text, kNotCabinetCaption, QuestionButtons::kOk,
               QuestionIcon::kNone);
    }
    return -1;
  }
  struct stat st {};
  if (entry_index == 0 && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
    Tell(param, FilledMessage(kPathNotFoundFormat, path));
    return -1;
  }
  return ConnectThroughTarget(entry_index, std::move(target), param);
}

}  // namespace

int ConnectTarget(int entry_index, std::vector<CChkString>& /*folder_list*/, CChkString& entry,
                  std::string& /*home_directory*/, CSyncParam& param) {
  if (!entry.check) return 0;
  std::string address = entry.address;
  if (param.open_target) {
    if (std::unique_ptr<FolderTarget> target = param.open_target(address)) {
      return ConnectThroughTarget(entry_index, std::move(target), param);
    }
  }
  const TargetAddress parsed = ParseAddress(address);

  switch (parsed.form) {
    case AddressForm::kFtp:
    case AddressForm::kFtpProfile:
    case AddressForm::kShare:
    case AddressForm::kLanProfile:
      return ConnectWithoutBackEnd(parsed, param);
    case AddressForm::kEmpty:
    case AddressForm::kUnknown:
      Tell(param, kBadTargetMessage);
      return -1;
    case AddressForm::kLocal:
      break;
  }
  // The folder as the file system knows it. An empty or relative one would name the
  // working directory of the process, whatever that is: never a place to write to.
  const std::string& folder = parsed.path;
  if (parsed.relative) {
    Tell(param, kBadTargetMessage);
    return -1;
  }

  // An existing folder is a folder, whatever its name ends in; only a file (or nothing yet)
  // can be an archive.
  const ArchiveFormat archive = IsDirectory(folder) ? ArchiveFormat::kNone : parsed.archive;
  if (archive == ArchiveFormat::kNone) address = SearchAddress(address);

  const std::string shown(FolderOfSearchAddress(address));
  if (param.strict_drive_check > 0) {
    const DriveType type = ClassifyDrive(shown);
    if (type == DriveType::kNotFound) {
      Tell(param, FilledMessage(kPathNotFoundFormat, shown));
      return -1;
    }
    if (type == DriveType::kCdRom && entry_index >= 1) {
      std::string question(kCdRomQuestion);
      question += ' ';
      question += kIsThatRight;
      if (param.front_end &&
          AskInRun(param, question, "", QuestionButtons::kOkCancel, QuestionIcon::kQuestion) ==
              Answer::kCancel) {
        return -1;
      }
    }
  }

  // An LZH archive is reached only through its target. A missing base archive would list as
  // empty and make every comparison entry a delete target.
  if (archive == ArchiveFormat::kLzh) {
    struct stat st {};
    if (entry_index == 0 && ::stat(shown.c_str(), &st) != 0 && errno == ENOENT) {
      Tell(param, FilledMessage(kPathNotFoundFormat, shown));
      return -1;
    }
    TargetAddress located = parsed;
    located.archive = archive;
    TargetResult<std::unique_ptr<FolderTarget>> target = OpenFolderTarget(located, {});
    if (!target) {
      Tell(param, target.Error().text);
      return -1;
    }
    return ConnectThroughTarget(entry_index, std::move(*target), param);
  }

  // A folder that cannot be listed would look empty, and an empty base folder makes every
  // entry of the comparison folders a delete target. A comparison folder may be missing: the
  // run creates it. The root is opened here, once: the run reaches everything below it from
  // this descriptor.
  if (archive == ArchiveFormat::kNone) {
    fs::UniqueFd root(::open(shown.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int error = root ? 0 : errno;
    if (error != 0 && error != ENOENT) {
      Tell(param, FilledMessage(kFolderUnreadableFormat, shown));
      return -1;
    }
    if (error == ENOENT && entry_index == 0) {
      Tell(param, FilledMessage(kPathNotFoundFormat, shown));
      return -1;
    }
    if (param.roots) {
      param.roots->Set(static_cast<std::size_t>(entry_index), shown, std::move(root));
    }
  }

  // The entry's target, reached from the root opened above: what it says of its times and
  // names (a folder on FAT keeps 2-second times and ignores case) rules the comparisons.
  TargetOpenOptions open;
  open.roots = param.roots;
  open.root_index = static_cast<std::size_t>(entry_index);
  open.fsync = param.fsync != 0;
  open.make_missing_root = entry_index >= 1 && (param.option_flags & kOptSubfolders) != 0;
  open.archive_save_count = param.back_ends.archive.save_count;
  open.cab_size_limit = param.back_ends.archive.cab_media_size;
  TargetAddress located = parsed;
  located.archive = archive;
  TargetResult<std::unique_ptr<FolderTarget>> target = OpenFolderTarget(located, open);
  if (!target) {
    Tell(param, FilledMessage(kFolderUnreadableFormat, shown));
    return -1;
  }
  if (archive == ArchiveFormat::kCab) {
    entry.address = address;
    return ConnectCabinet(entry_index, folder, std::move(*target), param);
  }
  ConnectedTarget& slot = SlotOf(param, entry_index);
  slot.traits = (*target)->Traits();
  slot.target = std::move(*target);
  slot.through_target = false;

  entry.address = address;
  // Local file systems here tell "A.txt" from "a.txt" (FAT does not): pairing them without
  // regard to case would merge two files into one entry and leave the other out of every run.
  param.case_sensitive = slot.traits.case_sensitive;
  // The kind the target says it is: a local folder, or an archive file reached locally.
  return slot.traits.kind.Number();
}

}  // namespace kovalt
