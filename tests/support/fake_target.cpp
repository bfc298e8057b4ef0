/*
 * This file is an in-memory FolderTarget whose entries sit in a shared FakeStore map keyed by
 * clean path, folded when case folds. Each target operation first goes through Begin, which counts
 * it for fail_after and cleans the path. Readers and writers keep a reference to their target and
 * count each Read, Write and Commit through Count, so the target must outlive them. A writer only
 * buffers bytes; nothing reaches the store until Commit calls Store.
 */
#include "support/fake_target.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/target/relative_path.h"
#include "platform/text/case_fold.h"

namespace kovalt::test {
namespace {

// Only this prefix is checked; the text between it and '?' is not parsed.
constexpr std::string_view kScheme = "fake://";
constexpr int kInjectedCode = 5;

// The whole text must be a number: "5x" and "" are rejected. A leading '-' is accepted, so
// "fail_after=-1" gives the never-fail value.
bool ReadNumber(std::string_view text, std::int64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The error code is the kind's own enum value.
TargetError FakeError(TargetErrorKind kind, std::string_view text, std::string_view path) {
  return {kind, "fake", static_cast<int>(kind), std::string(text), std::string(path)};
}

TargetError RemovalRefused(std::string_view path) {
  return {TargetErrorKind::kNoPermission, "fake", EACCES, "removal refused", std::string(path)};
}

class FakeReader final : public TargetReader {
 public:
  FakeReader(FakeTarget& target, std::string data, std::string path)
      : target_(target), data_(std::move(data)), path_(std::move(path)) {}

  // Count runs before anything moves, so a failed Read leaves at_ unchanged. Example: 10 bytes, an
  // 8-byte buffer and chunk 4 give 4, 4, 2, then 0 at the end.
  TargetResult<std::size_t> Read(std::span<char> buffer) override {
    if (auto failed = target_.Count(path_)) return *failed;
    // at_ only ever advances by n, which is at most the bytes left, so the subtraction cannot
    // wrap.
    std::size_t n = std::min(buffer.size(), data_.size() - at_);
    if (target_.Chunk() != 0) n = std::min(n, target_.Chunk());
    std::memcpy(buffer.data(), data_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  FakeTarget& target_;
  std::string data_;
  std::string path_;
  std::size_t at_ = 0;
};

class FakeWriter final : public TargetWriter {
 public:
  FakeWriter(FakeTarget& target, std::string path, WriteOptions options)
      : target_(target), path_(std::move(path)), options_(std::move(options)) {}

  // Bytes pile up in data_ and stay out of the store until Commit.
  TargetStatus Write(std::string_view bytes) override {
    if (auto failed = target_.Count(path_)) return *failed;
    data_ += bytes;
    return {};
  }

  TargetStatus Commit() override {
    if (auto failed = target_.Count(path_)) return *failed;
    // Store checks the parent folder again at commit time, not just at OpenWrite.
    return target_.Store(path_, std::move(data_), options_);
  }

 private:
  FakeTarget& target_;
  std::string path_;
  WriteOptions options_;
  std::string data_;
};

// A folder reports size 0; a link reports the length of its text.
TargetEntry EntryOf(const FakeNode& node) {
  TargetEntry entry;
  entry.name = node.name;
  entry.type = node.type;
  entry.modified = node.modified;
  entry.size = node.type == TargetEntryType::kFolder ? 0 : node.data.size();
  entry.permissions = node.permissions;
  return entry;
}

}  // namespace

std::optional<FakeSettings> ParseFakeAddress(std::string_view address) {
  if (!address.starts_with(kScheme)) return std::nullopt;
  FakeSettings settings;
  // With no '?', the defaults are returned.
  const std::size_t query = address.find('?');
  std::string_view rest =
      query == std::string_view::npos ? std::string_view() : address.substr(query + 1);
  while (!rest.empty()) {
    const std::size_t cut = rest.find('&');
    const std::string_view pair = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    const std::size_t equals = pair.find('=');
    const std::string_view key = pair.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    std::int64_t number = 0;
    if (key == "case") {
      settings.fold_case = value == "fold";
    } else if (key == "fail_remove" && value.empty()) {
      settings.fail_remove = true;
    } else if (key == "fail_finish" && value.empty()) {
      settings.fail_finish = true;
    } else if (key == "precision" && ReadNumber(value, number)) {
      settings.precision = static_cast<int>(number);
    } else if (key == "fail_after" && ReadNumber(value, number)) {
      settings.fail_after = number;
    } else if (key == "chunk" && ReadNumber(value, number)) {
      settings.chunk = static_cast<std::size_t>(number);
    } else {
      return std::nullopt;
    }
  }
  return settings;
}

// Traits come from the settings: case_sensitive is the opposite of fold_case, and the time
// precision is passed straight through.
FakeTarget::FakeTarget(std::string address, FakeSettings settings,
                       std::shared_ptr<FakeStore> store)
    : address_(std::move(address)), settings_(settings), store_(std::move(store)) {
  traits_.kind = {Transport::kLocal, ArchiveFormat::kNone};
  traits_.time_precision = settings_.precision;
  traits_.case_sensitive = !settings_.fold_case;
  traits_.abilities = TargetAbility::kRemove | TargetAbility::kSetTimes |
                      TargetAbility::kKeepsWriteTimes | TargetAbility::kSetPermissions |
                      TargetAbility::kReadableForHashing | TargetAbility::kLinks |
                      TargetAbility::kBackslashInNames | TargetAbility::kEmptyFolders;
}

std::unique_ptr<FakeTarget> FakeTarget::Open(std::string address,
                                             std::shared_ptr<FakeStore> store) {
  const std::optional<FakeSettings> settings = ParseFakeAddress(address);
  if (!settings) return nullptr;
  return std::make_unique<FakeTarget>(std::move(address), *settings, std::move(store));
}

// The post-increment counts failed operations too. With fail_after=5, operations 0 to 4 succeed,
// and the sixth (done == 5) and every later one fail.
std::optional<TargetError> FakeTarget::Count(std::string_view path) {
  const std::int64_t done = operations_++;
  if (settings_.fail_after < 0 || done < settings_.fail_after) return std::nullopt;
  return FakeError(TargetErrorKind::kIo,
                   "injected failure after " + std::to_string(settings_.fail_after) +
                       " operations",
                   path);
}

// Rounds down toward negative infinity to a multiple of precision and drops nanoseconds. With
// precision 2: 7 becomes 6, and -3 becomes -2 and then -4. Precision 0 or below keeps the time
// whole.
TargetTime FakeTarget::Kept(TargetTime time) const {
  if (settings_.precision <= 0) return time;
  std::int64_t seconds = time.seconds - time.seconds % settings_.precision;
  if (time.seconds < 0 && time.seconds % settings_.precision != 0) seconds -= settings_.precision;
  return {seconds, 0};
}

std::string FakeTarget::Key(std::string_view clean) const {
  return settings_.fold_case ? text::FoldCase(clean) : std::string(clean);
}

// The returned pointer points into the map; it stays valid while other keys are added, but not
// once its own key is erased.
FakeNode* FakeTarget::Find(std::string_view clean) {
  const auto found = store_->nodes.find(Key(clean));
  return found == store_->nodes.end() ? nullptr : &found->second;
}

// A top-level name has an empty parent, the root, which always exists.
TargetStatus FakeTarget::ParentThere(std::string_view clean) {
  const std::string_view parent = ParentOfClean(clean);
  if (parent.empty()) return {};
  const FakeNode* node = Find(parent);
  if (node == nullptr) return FakeError(TargetErrorKind::kNotFound, "no such folder", clean);
  if (node->type != TargetEntryType::kFolder) {
    return FakeError(TargetErrorKind::kNotAFolder, "not a folder", clean);
  }
  return {};
}

// The operation is counted before cleaning, so even a bad path uses up one of the fail_after
// allowance.
TargetResult<std::string> FakeTarget::Begin(std::string_view path) {
  if (auto failed = Count(path)) return *failed;
  return CleanRelativePath(path);
}

// The root (empty clean path) needs no check. Children are found by scanning every key for a
// matching parent key, so folded names match folded folders. They are sorted by their stored
// spelling in byte order.
TargetResult<std::vector<TargetEntry>> FakeTarget::List(std::string_view folder) {
  TargetResult<std::string> clean = Begin(folder);
  if (!clean) return std::move(clean).Error();
  if (!clean->empty()) {
    const FakeNode* node = Find(*clean);
    if (node == nullptr) return FakeError(TargetErrorKind::kNotFound, "no such folder", *clean);
    if (node->type != TargetEntryType::kFolder) {
      return FakeError(TargetErrorKind::kNotAFolder, "not a folder", *clean);
    }
  }
  const std::string key = Key(*clean);
  std::vector<TargetEntry> entries;
  for (const auto& [node_key, node] : store_->nodes) {
    if (ParentOfClean(node_key) == key) entries.push_back(EntryOf(node));
  }
  std::sort(entries.begin(), entries.end(),
            [](const TargetEntry& a, const TargetEntry& b) { return a.name < b.name; });
  return entries;
}

TargetResult<TargetEntry> FakeTarget::Lookup(std::string_view path) {
  TargetResult<std::string> clean = Begin(path);
  if (!clean) return std::move(clean).Error();
  // The root is never stored; it is made up as a folder with default fields.
  if (clean->empty()) {
    TargetEntry root;
    root.type = TargetEntryType::kFolder;
    return root;
  }
  const FakeNode* node = Find(*clean);
  if (node == nullptr) return FakeError(TargetErrorKind::kNotFound, "no such entry", *clean);
  return EntryOf(*node);
}

// Checks run in this order: root or folder gives kIsAFolder, missing gives kNotFound, link gives
// kIsALink. The reader gets its own copy of the bytes, so later writes do not change what it
// reads.
TargetResult<std::unique_ptr<TargetReader>> FakeTarget::OpenRead(std::string_view path) {
  TargetResult<std::string> clean = Begin(path);
  if (!clean) return std::move(clean).Error();
  const FakeNode* node = clean->empty() ? nullptr : Find(*clean);
  if (clean->empty() || (node != nullptr && node->type == TargetEntryType::kFolder)) {
    return FakeError(TargetErrorKind::kIsAFolder, "a folder", *clean);
  }
  if (node == nullptr) return FakeError(TargetErrorKind::kNotFound, "no such entry", *clean);
  if (node->type == TargetEntryType::kLink) {
    return FakeError(TargetErrorKind::kIsALink, "a link", *clean);
  }
  return std::unique_ptr<TargetReader>(std::make_unique<FakeReader>(*this, node->data, *clean));
}

// Refusals come here, before any bytes are written. An existing link may be replaced; an existing
// file without the owner write bit (0200) may not.
TargetResult<std::unique_ptr<TargetWriter>> FakeTarget::OpenWrite(std::string_view path,
                                                                 const WriteOptions& options) {
  TargetResult<std::string> clean = Begin(path);
  if (!clean) return std::move(clean).Error();
  if (clean->empty()) return FakeError(TargetErrorKind::kIsAFolder, "a folder", *clean);
  if (TargetStatus parent = ParentThere(*clean); !parent) return std::move(parent).Error();
  if (const FakeNode* old = Find(*clean)) {
    if (old->type == TargetEntryType::kFolder) {
      return FakeError(TargetErrorKind::kIsAFolder, "a folder", *clean);
    }
    if (old->type == TargetEntryType::kFile && (old->permissions & 0200) == 0) {
      return FakeError(TargetErrorKind::kReadOnly, "read-only file", *clean);
    }
  }
  return std::unique_ptr<TargetWriter>(std::make_unique<FakeWriter>(*this, *clean, options));
}

// The node is replaced whole, so its type resets to kFile; WriteLink sets kLink afterwards.
// Permissions default to the old node's, or 0644 for a new one, and a missing time becomes
// TargetTime{} as Kept gives it.
TargetStatus FakeTarget::Store(const std::string& clean, std::string data,
                               const WriteOptions& options) {
  if (TargetStatus parent = ParentThere(clean); !parent) return parent;
  FakeNode* old = Find(clean);
  FakeNode node;
  // A name that folds to one already there keeps the spelling it had.
  node.name = old != nullptr ? old->name : std::string(NameOfClean(clean));
  node.data = std::move(data);
  node.modified = Kept(options.modified.value_or(TargetTime{}));
  node.permissions = options.permissions.value_or(old != nullptr ? old->permissions : 0644);
  store_->nodes[Key(clean)] = std::move(node);
  return {};
}

// Making the root or an existing folder succeeds without change; a file or link in the way gives
// kExists.
TargetStatus FakeTarget::MakeFolder(std::string_view path) {
  TargetResult<std::string> clean = Begin(path);
  if (!clean) return std::move(clean).Error();
  if (clean->empty()) return {};
  if (const FakeNode* old = Find(*clean)) {
    if (old->type == TargetEntryType::kFolder) return {};
    return FakeError(TargetErrorKind::kExists, "in the way", *clean);
  }
  if (TargetStatus parent = ParentThere(*clean); !parent) return parent;
  FakeNode node;
  node.name = std::string(NameOfClean(*clean));
  node.type = TargetEntryType::kFolder;
  node.permissions = 0755;
  store_->nodes[Key(*clean)] = std::move(node);
  return {};
}

// Files and links are removed; folders are refused. fail_remove is checked after Begin, so a
// counting failure or bad path still reports first.
TargetStatus FakeTarget::RemoveFile(std::string_view path) {
  TargetResult<std::string> clean = Begin(path);
  if (!clean) return std::move(clean).Error();
  if (settings_.fail_remove) return RemovalRefused(*clean);
  const FakeNode* node = clean->empty() ? nullptr : Find(*clean);
  if (node == nullptr) return FakeError(TargetErrorKind::kNotFound, "no such entry", *clean);
  if (node->type == TargetEntryType::kFolder) {
    return FakeError(TargetErrorKind::kIsAFolder, "a folder", *clean);
  }
  store_->nodes.erase(Key(*clean));
  return {};
}

// A folder with any child, found by a scan of all keys, is refused with kNotEmpty.
TargetStatus FakeTarget::RemoveFolder(std::string_view path) {
  TargetResult<std::string> clean = Begin(path);
  if (!clean) return std::move(clean).Error();
  if (settings_.fail_remove) return RemovalRefused(*clean);
  if (clean->empty()) return FakeError(TargetErrorKind::kBadPath, "the root", *clean);
  const FakeNode* node = Find(*clean);
  if (node == nullptr) return FakeError(TargetErrorKind::kNotFound, "no such entry", *clean);
  if (node->type != TargetEntryType::kFolder) {
    return FakeError(TargetErrorKind::kNotAFolder, "not a folder", *clean);
  }
  const std::string key = Key(*clean);
  for (const auto& [node_key, child] : store_->nodes) {
    if (ParentOfClean(node_key) == key) {
      return FakeError(TargetErrorKind::kNotEmpty, "not empty", *clean);
    }
  }
  store_->nodes.erase(key);
  return {};
}

// The root has no node, so its time cannot be set.
TargetStatus FakeTarget::SetTime(std::string_view path, TargetTime modified) {
  TargetResult<std::string> clean = Begin(path);
  if (!clean) return std::move(clean).Error();
  FakeNode* node = clean->empty() ? nullptr : Find(*clean);
  if (node == nullptr) return FakeError(TargetErrorKind::kNotFound, "no such entry", *clean);
  node->modified = Kept(modified);
  return {};
}

TargetStatus FakeTarget::SetPermissions(std::string_view path, std::uint32_t permissions) {
  TargetResult<std::string> clean = Begin(path);
  if (!clean) return std::move(clean).Error();
  FakeNode* node = clean->empty() ? nullptr : Find(*clean);
  if (node == nullptr) return FakeError(TargetErrorKind::kNotFound, "no such entry", *clean);
  // Only the permission bits are kept.
  node->permissions = permissions & 07777;
  return {};
}

TargetResult<std::string> FakeTarget::ReadLink(std::string_view path) {
  TargetResult<std::string> clean = Begin(path);
  if (!clean) return std::move(clean).Error();
  const FakeNode* node = clean->empty() ? nullptr : Find(*clean);
  // A file or folder at this path is reported as kNotFound, the same as nothing there.
  if (node == nullptr || node->type != TargetEntryType::kLink) {
    return FakeError(TargetErrorKind::kNotFound, "no such link", *clean);
  }
  return node->data;
}

TargetStatus FakeTarget::WriteLink(std::string_view path, std::string_view link_text,
                                   const WriteOptions& options) {
  TargetResult<std::string> clean = Begin(path);
  if (!clean) return std::move(clean).Error();
  if (const FakeNode* old = clean->empty() ? nullptr : Find(*clean);
      clean->empty() || (old != nullptr && old->type == TargetEntryType::kFolder)) {
    return FakeError(TargetErrorKind::kIsAFolder, "a folder", *clean);
  }
  if (TargetStatus stored = Store(*clean, std::string(link_text), options); !stored) {
    return stored;
  }
  // Find cannot return null here, since Store has just put this key in place.
  Find(*clean)->type = TargetEntryType::kLink;
  return {};
}

// Finish counts as an operation under an empty path. The fail_finish error has code 0 and no path.
TargetStatus FakeTarget::Finish() {
  if (auto failed = Count("")) return *failed;
  if (settings_.fail_finish) {
    return TargetError{TargetErrorKind::kIo, "fake", 0, "the writes could not be put in place",
                       ""};
  }
  return {};
}

}  // namespace kovalt::test
