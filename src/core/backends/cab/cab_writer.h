// Writes a cabinet, or a set of cabinets when a size limit is given: MSZIP data over zlib,
// folders closed at a threshold, files continued from one cabinet into the next where the
// limit falls inside them. Data are compressed as they are added and kept in an unnamed
// spool file until Finish lays the cabinets out.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backends/cab/cab_name.h"
#include "core/backends/cab/cab_status.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

struct CabWriterOptions {
  std::uint64_t size_limit = 0;  // largest cabinet in bytes; 0: one cabinet, no limit
  std::uint32_t folder_threshold = 900000;  // compressed bytes after which a folder closes
  std::uint16_t set_id = 102;
  CabNameForm name_form = CabNameForm::kCp932WhenPossible;
};

// The names of a set whose first cabinet is first_name: the stem (the name without its
// extension) with its trailing digits removed, the cabinet's number from 2 on, and ".cab":
// data.cab, data2.cab, data3.cab.
std::string CabContinuationName(std::string_view first_name, int number);

class CabWriter {
 public:
  // first_name names the set's first cabinet ("data.cab"); the spool file is made in
  // spool_folder.
  CabWriter(CabWriterOptions options, std::string first_name, std::string spool_folder);
  ~CabWriter();
  CabWriter(const CabWriter&) = delete;
  CabWriter& operator=(const CabWriter&) = delete;

  // Starts a file stored under relative_path ("a.txt", "/sub/a.txt") with a DOS date and time
  // (date in the high half) and attributes (0x80 is set here when the name needs it).
  CabStatus Begin(std::string_view relative_path, std::uint32_t dos_date_time,
                  std::uint16_t attributes);
  CabStatus Write(std::string_view data);
  CabStatus End();

  // Adds a whole file read from fd to its end, with its time and read-only bit from mode
  // (the owner-write bit clear).
  CabStatus AddFd(int fd, std::string_view relative_path, std::int64_t time, unsigned mode);
  // Adds the file at path, as AddFd.
  CabStatus AddPath(const std::string& path, std::string_view relative_path);

  // Number of files added.
  std::size_t FileCount() const { return files_.size(); }

  // Completes the set and writes cabinet number n (1 for the first) through open(n, name),
  // which returns a descriptor to write it to (owned by the caller) or -1 to fail. names
  // receives the cabinet names, the first name first. At least one file must have been
  // added (kNoSuchEntry otherwise).
  CabStatus Finish(const std::function<int(int number, const std::string& name)>& open,
                   std::vector<std::string>& names);

 private:
  // One data record of a cabinet: a whole compressed block, or a part of one that the
  // cabinet boundary cuts (uncompressed 0 for every part but the last).
  struct Record {
    std::uint64_t spool_offset = 0;
    std::uint32_t checksum = 0;
    std::uint16_t compressed = 0;
    std::uint16_t uncompressed = 0;
  };
  struct Portion {  // the records of one folder that lie in one cabinet
    std::size_t folder = 0;
    std::vector<Record> records;
  };
  struct File {
    std::string name;  // stored bytes
    std::uint16_t attributes = 0;
    std::uint32_t dos_date_time = 0;
    std::uint64_t size = 0;
    std::size_t folder = 0;
    std::uint64_t offset = 0;  // in the folder's uncompressed data
    int first_cabinet = -1;
    int last_cabinet = -1;
    bool done = false;
  };
  struct Folder {
    std::uint64_t compressed = 0;
    std::uint64_t uncompressed = 0;  // bytes emitted in blocks
  };

  CabStatus Fail(CabStatus status);
  void OpenFolder();
  CabStatus CloseFolder();
  // Compresses pending_ and places it as the open folder's next block.
  CabStatus EmitPending();
  // Places a block of the open folder: whole in the current cabinet when it fits, else cut
  // across the boundary into the next (readers of sets follow a folder from cabinet to
  // cabinet only through such a cut block), else in a folder that starts in the next one.
  CabStatus PlaceBlock(std::string data);
  CabStatus Compress(std::string_view data, std::string& out);
  // Places a record (part, spooled at spool_at) of the block holding the open folder's
  // uncompressed bytes [start, end) in the current cabinet, listing there every file with
  // data in that block.
  void PlaceRecord(std::uint64_t spool_at, std::string_view part, std::uint16_t uncompressed,
                   std::uint64_t start, std::uint64_t end);
  // Advances past the open folder's files whose data lie wholly before end.
  void SettleFiles(std::uint64_t end);
  // Index of the file of the open folder that begins before start and runs past it, or -1.
  int FileAcross(std::uint64_t start) const;
  // Bytes and count of the file entries that a block of the open folder ending at end adds
  // to the current cabinet.
  std::uint64_t NewEntriesCost(std::uint64_t end, std::uint32_t& count) const;
  bool FolderInCabinet() const;
  std::string CabinetName(int cabinet) const;
  std::uint64_t CabinetBase(int cabinet) const;
  void StartCabinet();
  // Opens a new folder for the open folder's files that start at cut or later.
  void RestartFolder(std::uint64_t cut);

  CabWriterOptions options_;
  std::string first_name_;
  std::string spool_folder_;
  fs::UniqueFd spool_;
  std::uint64_t spool_size_ = 0;
  z_stream stream_{};
  bool stream_ready_ = false;
  bool failed_ = false;

  std::vector<File> files_;
  std::vector<Folder> folders_;
  std::vector<std::vector<Portion>> cabinets_;
  std::vector<std::uint64_t> cabinet_used_;
  std::vector<std::uint32_t> cabinet_files_;
  bool folder_open_ = false;
  bool file_open_ = false;
  std::size_t folder_first_file_ = 0;  // first file of the open folder still to be placed
  std::string pending_;     // uncompressed bytes of the open folder not yet in a block
  std::string read_buffer_;  // AddFd's, kept from file to file
  std::string dictionary_;  // the open folder's last 32 KiB already in blocks
  int spanning_file_ = -1;  // a file the open folder carries across a cabinet boundary
};

}  // namespace kovalt
