// Lists an LZH archive and extracts its entries. Headers are read here; the data of every
// method liblhasa knows (-lh0- to -lh7-, -lhx-, -lzs-, -lz5-, -pm0- to -pm2-, ...) is decoded
// through it, but stored data (-lh0-, -lz4-) is read directly. An entry's data is never taken
// past its declared size and always CRC-checked.
// Stored names come as the archive holds them: IsSafeLzhName (lzh_name.h) tells which may be
// extracted below a folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/backends/lzh/lzh_entry.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

class LzhReader {
 public:
  // Receives the extracted data a block at a time; false stops the extraction.
  using Sink = std::function<bool(std::string_view bytes)>;

  // Opens the archive at path and lists it. On a damaged archive the entries before the damage
  // stay listed and the status tells what is wrong. An empty file is an archive without
  // entries.
  LzhStatus Open(const std::string& path);

  const std::vector<LzhEntry>& Entries() const { return entries_; }
  // Returns the first file entry (or folder record, with folder set) whose relative path is
  // relative_path ("name", "/sub/name"; "sub/name" is taken as "/sub/name"), or nullptr.
  const LzhEntry* Find(std::string_view relative_path, bool folder = false) const;
  const std::string& Path() const { return path_; }
  // The open archive (-1 when none), for copying entries as they are stored.
  int Fd() const { return fd_.Get(); }

  // Decodes a file entry of this archive into sink. Fails, with a text naming the entry, for
  // a folder entry, an unknown method, data longer or shorter than the declared size, a CRC
  // that does not match, a read error, or a sink that returned false.
  LzhStatus Extract(const LzhEntry& entry, const Sink& sink) const;

  // Extract into the open file descriptor out_fd, written from its current position.
  LzhStatus ExtractToFd(const LzhEntry& entry, int out_fd) const;

 private:
  LzhStatus ExtractStored(const LzhEntry& entry, const Sink& sink, const std::string& what) const;

  std::string path_;
  fs::UniqueFd fd_;
  std::vector<LzhEntry> entries_;
  // Relative path, with '/' added for folder records, to the index of its first entry.
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace kovalt
