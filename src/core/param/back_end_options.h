// The part of a run's aggregate that holds the options of each back end.
#pragma once

#include <cstdint>

namespace kovalt {

// The options each back end reads and no other part of a run does.
struct LocalRunOptions {
  std::int32_t encode_conversion = 0;  // the text conversion of copies, 0 none
  std::int32_t acl_copy = 0;           // ACLCOPY
};
struct FtpRunOptions {
  std::int32_t log_output = 0;   // FTPLogFileOutput
  std::int32_t client_kind = 0;  // iFtpMode
};
struct ArchiveRunOptions {
  std::int64_t cab_media_size = 1440 * 1024;  // the size limit of one cabinet
  std::int32_t save_count = 3;                // MAX_ESCF: saved copies of a rewritten archive
};
struct BackEndRunOptions {
  LocalRunOptions local;
  FtpRunOptions ftp;
  ArchiveRunOptions archive;
};

}  // namespace kovalt
