#include "core/remote/connect_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/compare/gather.h"
#include "core/remote/connect_messages.h"
#include "core/remote/drive_check.h"
#include "core/remote/match_extension.h"
#include "core/run/run_front_end.h"
#include "core/run/sync_param.h"
#include "core/scan/scan_address.h"

namespace kovalt {
namespace {

void Tell(CSyncParam& param, std::string_view text) {
  if (param.front_end) {
    param.front_end->Ask(text, "", QuestionButtons::kOk, QuestionIcon::kExclamation);
  }
}

std::string Filled(std::string_view format, std::string_view folder) {
  const std::size_t at = format.find("%s");
  std::string text(format.substr(0, at));
  text += folder;
  text += format.substr(at + 2);
  return text;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class FolderState { kReadable, kMissing, kUnreadable };

FolderState StateOf(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return FolderState::kReadable;
  }
  return errno == ENOENT ? FolderState::kMissing : FolderState::kUnreadable;
}

}  // namespace

int ConnectTarget(int entry_index, std::vector<CChkString>& /*folder_list*/, CChkString& entry,
                  std::string& /*home_directory*/, CSyncParam& param) {
  if (!entry.check) return 0;
  std::string address = entry.address;

  // FTP sites and LAN profiles are not connected by this program yet.
  if (address.starts_with(kFtpPrefix) || address.starts_with(kFtpsPrefix) ||
      address.starts_with(kLanPrefix)) {
    Tell(param, kBadTargetMessage);
    return -1;
  }
  // A share path is read as a local path until shares are connected on their own.
  int kind = IsSharePath(address) ? kKindShare : kKindLocal;

  // The folder as the file system knows it. An empty or relative one would name the
  // working directory of the process, whatever that is: never a place to write to.
  std::string folder = address;
  if (folder.starts_with(kFileUrlPrefix)) folder.erase(0, kFileUrlPrefix.size());
  if (folder.empty() || folder.front() != kPathSeparator) {
    Tell(param, kBadTargetMessage);
    return -1;
  }

  // An existing folder is a folder, whatever its name ends in; only a file (or nothing yet)
  // can be an archive.
  const int archive_bits = IsDirectory(folder) ? 0 : ArchiveBitsOf(folder);
  if (archive_bits != 0) {
    kind += archive_bits;
  } else {
    address = SearchAddress(address);
  }

  const std::string shown(FolderOfSearchAddress(address));
  if (param.strict_drive_check > 0 && kind != kKindShare) {
    const DriveType type = ClassifyDrive(shown);
    if (type == DriveType::kNotFound) {
      Tell(param, Filled(kPathNotFoundFormat, shown));
      return -1;
    }
    if (type == DriveType::kCdRom && entry_index >= 1) {
      std::string question(kCdRomQuestion);
      question += ' ';
      question += kIsThatRight;
      if (param.front_end &&
          param.front_end->Ask(question, "", QuestionButtons::kOkCancel,
                               QuestionIcon::kQuestion) == Answer::kCancel) {
        return -1;
      }
    }
  }

  // A folder that cannot be listed would look empty, and an empty base folder makes every
  // entry of the comparison folders a delete target. A comparison folder may be missing: the
  // run creates it.
  if (archive_bits == 0) {
    const FolderState state = StateOf(folder);
    if (state == FolderState::kUnreadable) {
      Tell(param, Filled(kFolderUnreadableFormat, shown));
      return -1;
    }
    if (state == FolderState::kMissing && entry_index == 0) {
      Tell(param, Filled(kPathNotFoundFormat, shown));
      return -1;
    }
  }

  entry.address = address;
  // Local file systems here tell "A.txt" from "a.txt": pairing them without regard to case
  // would merge two files into one entry and leave the other out of every run. Shares keep
  // the case-blind pairing of the servers they come from.
  param.case_sensitive = (kind & 0x0F) == kKindLocal;
  return kind;
}

}  // namespace kovalt
