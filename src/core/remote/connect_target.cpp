#include "core/remote/connect_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/compare/gather.h"
#include "core/remote/connect_messages.h"
#include "core/remote/drive_check.h"
#include "core/run/run_front_end.h"
#include "core/run/run_roots.h"
#include "core/run/sync_param.h"
#include "core/run/run_question.h"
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

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int ConnectTarget(int entry_index, std::vector<CChkString>& /*folder_list*/, CChkString& entry,
                  std::string& /*home_directory*/, CSyncParam& param) {
  if (!entry.check) return 0;
  std::string address = entry.address;
  const TargetAddress parsed = ParseAddress(address);

  switch (parsed.form) {
    case AddressForm::kFtp:
    case AddressForm::kFtpProfile:
      // FTP sites are not connected by this program yet.
      Tell(param, kBadTargetMessage);
      return -1;
    case AddressForm::kShare:
    case AddressForm::kLanProfile:
      // Shares have no back end yet: read as local paths they would be created on the local
      // disk.
      Tell(param, FilledMessage(kNoBackEndFormat, address));
      return -1;
    case AddressForm::kEmpty:
    case AddressForm::kUnknown:
      Tell(param, kBadTargetMessage);
      return -1;
    case AddressForm::kLocal:
      break;
  }
  int kind = kKindLocal;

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
  // Cabinets and LZH archives cannot be read yet: listed as empty folders they would make
  // every entry look missing, or every entry of the other side a delete target.
  if (archive == ArchiveFormat::kLzh || archive == ArchiveFormat::kCab) {
    Tell(param, FilledMessage(kNoBackEndFormat, address));
    return -1;
  }
  if (archive != ArchiveFormat::kNone) {
    kind = TargetKindNumber(Transport::kLocal, archive);
  } else {
    address = SearchAddress(address);
  }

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

  entry.address = address;
  // Local file systems here tell "A.txt" from "a.txt": pairing them without regard to case
  // would merge two files into one entry and leave the other out of every run.
  param.case_sensitive = true;
  return kind;
}

}  // namespace kovalt
