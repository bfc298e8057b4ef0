// Test support: an in-memory folder target. Its address sets how it behaves, so that a test
// names the place it needs:
// "fake://<name>?precision=2&case=fold&fail_after=5&chunk=4&fail_remove&fail_finish"
//   precision   the step of the times it keeps, in seconds (times are cut down to it)
//   case=fold   names are told apart without regard to letter case
//   fail_after  every operation after the first N (reads and writes of readers and writers
//               counted one by one) fails with an error of source "fake"
//   chunk       a reader gives at most this many bytes per Read
//   fail_remove every removal of a file or folder is refused (as a folder without write
//               permission refuses it), while everything else goes on working
//   fail_finish the end of a run's writes fails (as an archive whose rewrite fails)
// The entries live in a FakeStore that outlives the targets opened on it, so a target opened
// again sees what an earlier one wrote.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/target/folder_target.h"

namespace kovalt::test {

struct FakeSettings {
  int precision = 0;
  bool fold_case = false;
  std::int64_t fail_after = -1;  // -1: never
  std::size_t chunk = 0;         // 0: whatever the caller's buffer holds
  bool fail_remove = false;
  bool fail_finish = false;
};

// Returns the settings an address gives, or nullopt when it is no fake address.
std::optional<FakeSettings> ParseFakeAddress(std::string_view address);

struct FakeNode {
  std::string name;  // as it was spelled when made
  TargetEntryType type = TargetEntryType::kFile;
  std::string data;  // a file's bytes, a link's text
  TargetTime modified;
  std::uint32_t permissions = 0644;
};

// Entries by the key of their clean path (folded when the target folds case).
struct FakeStore {
  std::map<std::string, FakeNode> nodes;
};

class FakeTarget final : public FolderTarget {
 public:
  FakeTarget(std::string address, FakeSettings settings, std::shared_ptr<FakeStore> store);

  // A target on address (nullptr when it is no fake address).
  static std::unique_ptr<FakeTarget> Open(std::string address, std::shared_ptr<FakeStore> store);

  const TargetTraits& Traits() const override { return traits_; }
  const std::string& Address() const override { return address_; }

  TargetResult<std::vector<TargetEntry>> List(std::string_view folder) override;
  TargetResult<TargetEntry> Lookup(std::string_view path) override;
  TargetResult<std::unique_ptr<TargetReader>> OpenRead(std::string_view path) override;
  TargetResult<std::unique_ptr<TargetWriter>> OpenWrite(std::string_view path,
                                                        const WriteOptions& options) override;
  TargetStatus MakeFolder(std::string_view path) override;
  TargetStatus RemoveFile(std::string_view path) override;
  TargetStatus RemoveFolder(std::string_view path) override;
  TargetStatus SetTime(std::string_view path, TargetTime modified) override;
  TargetStatus SetPermissions(std::string_view path, std::uint32_t permissions) override;
  TargetResult<std::string> ReadLink(std::string_view path) override;
  TargetStatus WriteLink(std::string_view path, std::string_view link_text,
                         const WriteOptions& options) override;
  TargetStatus Finish() override;

  // Operations done so far (failed ones included).
  std::int64_t Operations() const { return operations_; }

  // Counts one operation; returns the injected failure once the allowance is spent.
  std::optional<TargetError> Count(std::string_view path);
  // Returns a time as the target keeps it.
  TargetTime Kept(TargetTime time) const;
  // Puts a file in place (a writer's commit).
  TargetStatus Store(const std::string& clean, std::string data, const WriteOptions& options);
  std::size_t Chunk() const { return settings_.chunk; }

 private:
  std::string Key(std::string_view clean) const;
  // The node of a clean path, or nullptr.
  FakeNode* Find(std::string_view clean);
  // Checks that the folder holding clean is there.
  TargetStatus ParentThere(std::string_view clean);
  // The clean form of path, after counting the operation.
  TargetResult<std::string> Begin(std::string_view path);

  std::string address_;
  FakeSettings settings_;
  std::shared_ptr<FakeStore> store_;
  TargetTraits traits_;
  std::int64_t operations_ = 0;
};

}  // namespace kovalt::test
