// CZipReader: extracts single named entries of a ZIP archive into a folder. Entries are
// found by their decoded names in the run's form; nothing is ever written outside the
// destination folder, and a destination file is replaced only by a complete, checked copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/archive/zip_directory.h"
#include "core/archive/zip_handles.h"
#include "core/archive/zip_status.h"
#include "core/base/copy_temp_name.h"

namespace kovalt {

struct CSyncParam;

// What an extraction wrote.
struct ExtractedFile {
  std::int64_t time = 0;   // the entry's time, given to the file
  std::uint64_t size = 0;
};

class CZipReader {
 public:
  CZipReader() = default;
  CZipReader(const CZipReader&) = delete;
  CZipReader& operator=(const CZipReader&) = delete;

  // Open: takes the archive path and, with open_now, opens the archive at once. Returns
  // false when it was to be opened and cannot be.
  bool Open(std::string archive_path, bool open_now = true);

  // Extract: writes the first file entry named wanted ("a.txt", "/a/b.txt"; '\' separates
  // too) into destination_folder below the same relative path, creating the folders along
  // it. Folder creation must be allowed: param is none, or its option flags hold subfolder
  // operation. The file gets the entry's time. Returns 1 when the file was written; -1 when
  // the archive cannot be opened or folder creation is not allowed (nothing is written); 0
  // otherwise (no such entry, a folder entry, an unsafe name, damaged data, a write error).
  // LastStatus() tells why.
  int Extract(std::string_view wanted, std::string_view destination_folder,
              const CSyncParam* param);

  // As Extract, but writes the entry to destination_relative below destination_folder (the
  // same name in another letter case, for instance); written receives time and size.
  int ExtractAs(std::string_view wanted, std::string_view destination_folder,
                std::string_view destination_relative, const CSyncParam* param,
                ExtractedFile* written = nullptr);

  // Returns the first file entry named path, or nullptr (LastStatus() then tells why).
  const ZipEntry* FindFile(std::string_view path);

  // Returns the entries of the directory, read on first use (empty when it cannot be read).
  const std::vector<ZipEntry>& Entries();

  // Returns the open archive, opening it on first use; an empty handle when it cannot be.
  const UnzipHandle& Archive();

  // Returns the archive path given to Open.
  const std::string& Path() const { return path_; }
  // Returns why the last Extract or FindFile did not succeed (kOk after a success).
  ZipStatus LastStatus() const { return status_; }

  // Close: releases the archive; the next call opens it again.
  void Close();

 private:
  bool ReadDirectory();

  std::string path_;
  UnzipHandle archive_;
  bool directory_read_ = false;
  std::vector<ZipEntry> entries_;
  // Decoded names without a leading separator; folders end with '/'. The first entry wins.
  std::unordered_map<std::string, std::size_t> index_;
  ZipStatus status_ = ZipStatus::kOk;
  CopyTempNamer temp_names_;
};

}  // namespace kovalt
