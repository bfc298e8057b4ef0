// CFolderFind: the folder enumerator. One object lists one directory of one folder target
// through one back end (local folder, share path, FTP site, LZH, CAB or ZIP archive), chosen
// by the back-end kind when it is made. The walk asks a listing for the listing of one of its
// subfolders, so a back end may reach the subfolder through what it already holds (the local
// back end opens it relative to the open directory, never by its full path again).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace kovalt {

// What a listed entry is. Links are reported as links, never as what they point to.
enum class EntryType : std::uint8_t {
  kFile,
  kDirectory,
  kLink,
  kSpecial,     // socket, FIFO or device: not listed by the scan
  kUnreadable,  // listed by name but its details could not be read (see ErrorCode)
};

class CFolderFind {
 public:
  virtual ~CFolderFind() = default;

  // Opens the listing of the folder a search address names. Returns false when nothing can be
  // listed; ErrorCode() then holds the reason (an errno value, 0 when there is none to give).
  virtual bool Open(std::string_view address) = 0;

  // Returns a new enumerator opened on subfolder `name` of this listing, whose own search
  // address is `address`, or nullptr when it cannot be made. The result's Open has been
  // called; check its IsOpen() and ErrorCode().
  virtual std::unique_ptr<CFolderFind> OpenSubfolder(std::string_view name,
                                                     std::string_view address) = 0;

  // Moves to the next entry (the first after Open). Returns false when there is none left.
  // Entries come in bytewise order of their names; "." and ".." are never listed.
  virtual bool Next() = 0;

  // Details of the current entry.
  virtual std::string_view Name() const = 0;
  virtual EntryType Type() const = 0;
  // Returns the last-write time in seconds since 1970 UTC, negative for earlier times; 0 when
  // the back end cannot express the time.
  virtual std::int64_t Time() const = 0;
  // Returns the size in bytes: 0 for folders, the target text's length for links.
  virtual std::uint64_t Size() const = 0;
  // Returns the back-end kind that listed the entry (1, 2, 5, 16, 32, 48).
  virtual std::uint16_t Kind() const = 0;
  // Returns the errno of the last failure (Open, or the current entry when kUnreadable).
  virtual int ErrorCode() const = 0;

  // True when the current entry is a folder the walk may descend into.
  bool IsDirectory() const { return Type() == EntryType::kDirectory; }

  // Returns whether a listing is open.
  virtual bool IsOpen() const = 0;
  // Ends the listing and releases what it holds; Open may be called again.
  virtual void Close() = 0;
};

// Returns an enumerator of the back-end kind (1, 2, 5, 16, 32, 48); not yet opened. The share,
// FTP, LZH and cabinet kinds fail to open until their back ends exist.
std::unique_ptr<CFolderFind> MakeFolderFind(std::uint16_t kind);

}  // namespace kovalt
