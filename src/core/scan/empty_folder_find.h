// A back end that lists nothing: the kinds whose listers are not part of the program yet. It
// fails with ENOTSUP, so that what it cannot list counts as unread, never as empty.
#pragma once

#include <cerrno>

#include "core/target/folder_find.h"

namespace kovalt {

class EmptyFolderFind final : public CFolderFind {
 public:
  explicit EmptyFolderFind(std::uint16_t kind) : kind_(kind) {}

  bool Open(std::string_view) override { return false; }
  std::unique_ptr<CFolderFind> OpenSubfolder(std::string_view, std::string_view) override {
    return nullptr;
  }
  bool Next() override { return false; }
  std::string_view Name() const override { return {}; }
  EntryType Type() const override { return EntryType::kFile; }
  std::int64_t Time() const override { return 0; }
  std::uint64_t Size() const override { return 0; }
  std::uint16_t Kind() const override { return kind_; }
  int ErrorCode() const override { return ENOTSUP; }
  bool IsOpen() const override { return false; }
  void Close() override {}

 private:
  std::uint16_t kind_;
};

}  // namespace kovalt
