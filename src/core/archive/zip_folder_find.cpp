#include "core/archive/zip_folder_find.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unordered_map>

#include "core/rows/gather.h"
#include "core/target/search_address.h"

namespace kovalt {
namespace {

using Node = ZipListing::Node;

class ListingBuilder {
 public:
  explicit ListingBuilder(ZipListing& listing) : listing_(listing) {
    listing_.nodes.emplace_back();
    listing_.nodes[0].type = EntryType::kDirectory;
  }

  void Add(const ZipEntry& entry) {
    if (entry.place.problem != NameProblem::kNone) {
      Node refused;
      refused.name = EntryNameForLog(entry);
      refused.type = EntryType::kUnreadable;
      refused.error = entry.place.problem == NameProblem::kBadText ? EILSEQ : EINVAL;
      Attach(0, std::move(refused));
      return;
    }
    std::string_view rest = entry.place.path;
    if (rest.front() == '/') rest.remove_prefix(1);
    std::uint32_t folder = 0;
    std::string path;  // of the folder reached, for the lookups
    for (std::size_t cut; (cut = rest.find('/')) != std::string_view::npos;) {
      folder = Folder(folder, path, rest.substr(0, cut), true, entry.time);
      rest.remove_prefix(cut + 1);
    }
    if (entry.place.folder) {
      const std::uint32_t node = Folder(folder, path, rest, false, entry.time);
      Node& named = listing_.nodes[node];
      if (named.implied) {
        named.implied = false;
        named.time = entry.time;
      }
      return;
    }
    // The first entry of a name is the one the scan and the extraction see.
    const std::string key = path + '/' + std::string(rest) + '\0';
    if (!files_.emplace(key, static_cast<std::uint32_t>(listing_.nodes.size())).second) return;
    Node file;
    file.name = rest;
    file.time = entry.time;
    file.size = entry.size;
    Attach(folder, std::move(file));
  }

  void Finish() {
    ImpliedTimes();
    for (Node& node : listing_.nodes) {
      std::sort(node.children.begin(), node.children.end(),
                [&](std::uint32_t a, std::uint32_t b) {
                  const Node& x = listing_.nodes[a];
                  const Node& y = listing_.nodes[b];
                  return x.name != y.name ? x.name < y.name : x.type < y.type;
                });
    }
  }

 private:
  std::uint32_t Attach(std::uint32_t parent, Node node) {
    const auto index = static_cast<std::uint32_t>(listing_.nodes.size());
    listing_.nodes.push_back(std::move(node));
    listing_.nodes[parent].children.push_back(index);
    return index;
  }

  // Returns the folder `name` below `parent` (whose path is path), made when missing; path
  // becomes the folder's own.
  std::uint32_t Folder(std::uint32_t parent, std::string& path, std::string_view name,
                       bool implied, std::int64_t time) {
    path += '/';
    path += name;
    if (const auto found = folders_.find(path); found != folders_.end()) return found->second;
    Node folder;
    folder.name = name;
    folder.type = EntryType::kDirectory;
    folder.implied = implied;
    folder.time = implied ? 0 : time;
    const std::uint32_t index = Attach(parent, std::move(folder));
    folders_.emplace(path, index);
    return index;
  }

  // A made-up folder takes the newest time found below it. Children always come after their
  // folder in the node list, so one backward pass sees every folder after its contents.
  void ImpliedTimes() {
    for (std::size_t i = listing_.nodes.size(); i-- > 0;) {
      Node& node = listing_.nodes[i];
      if (!node.implied || node.children.empty()) continue;
      // Contents from before 1970 have negative times: start below every time.
      node.time = INT64_MIN;
      for (const std::uint32_t child : node.children) {
        node.time = std::max(node.time, listing_.nodes[child].time);
      }
    }
  }

  ZipListing& listing_;
  std::unordered_map<std::string, std::uint32_t> folders_;
  std::unordered_map<std::string, std::uint32_t> files_;
};

}  // namespace

std::shared_ptr<const ZipListing> ReadZipListing(const std::string& path, int& error) {
  // The file itself first, for a precise reason when it cannot be had (a FIFO is not waited on).
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  ::close(fd);
  UnzipHandle archive;
  std::vector<ZipEntry> entries;
  if (!archive.Open(path) && IsEmptyZipFile(path)) {
    error = 0;
    return BuildZipListing(entries);
  }
  if (!archive || ReadZipDirectory(archive, entries) != ZipStatus::kOk) {
    // An archive that cannot be read whole is not listed at all: half a listing would make
    // the rest look deleted.
    error = EBADMSG;
    return nullptr;
  }
  error = 0;
  return BuildZipListing(entries);
}

std::shared_ptr<const ZipListing> BuildZipListing(const std::vector<ZipEntry>& entries) {
  auto listing = std::make_shared<ZipListing>();
  ListingBuilder builder(*listing);
  for (const ZipEntry& entry : entries) builder.Add(entry);
  builder.Finish();
  return listing;
}

ZipFolderFind::ZipFolderFind(std::shared_ptr<const ZipListing> listing, std::uint32_t folder)
    : listing_(std::move(listing)), folder_(folder) {}

bool ZipFolderFind::Open(std::string_view address) {
  Close();
  listing_ = ReadZipListing(std::string(FolderOfSearchAddress(address)), error_);
  return listing_ != nullptr;
}

std::unique_ptr<CFolderFind> ZipFolderFind::OpenSubfolder(std::string_view name,
                                                          std::string_view /*address*/) {
  if (!listing_) return nullptr;
  for (const std::uint32_t child : listing_->nodes[folder_].children) {
    const ZipListing::Node& node = listing_->nodes[child];
    if (node.type == EntryType::kDirectory && node.name == name) {
      return std::make_unique<ZipFolderFind>(listing_, child);
    }
  }
  return nullptr;
}

bool ZipFolderFind::Next() {
  if (!listing_ || next_ >= listing_->nodes[folder_].children.size()) {
    has_current_ = false;
    return false;
  }
  ++next_;
  has_current_ = true;
  return true;
}

const ZipListing::Node* ZipFolderFind::Current() const {
  if (!listing_ || !has_current_) return nullptr;
  return &listing_->nodes[listing_->nodes[folder_].children[next_ - 1]];
}

std::string_view ZipFolderFind::Name() const {
  const ZipListing::Node* node = Current();
  return node ? std::string_view(node->name) : std::string_view();
}

EntryType ZipFolderFind::Type() const {
  const ZipListing::Node* node = Current();
  return node ? node->type : EntryType::kFile;
}

std::int64_t ZipFolderFind::Time() const {
  const ZipListing::Node* node = Current();
  // An extra field may hold a time before 1970; DOS fields never go below 1980.
  return node ? node->time : 0;
}

std::uint64_t ZipFolderFind::Size() const {
  const ZipListing::Node* node = Current();
  return node ? node->size : 0;
}

std::uint16_t ZipFolderFind::Kind() const { return kKindZip; }

int ZipFolderFind::ErrorCode() const {
  const ZipListing::Node* node = Current();
  return node ? node->error : error_;
}

void ZipFolderFind::Close() {
  listing_.reset();
  folder_ = 0;
  next_ = 0;
  has_current_ = false;
}

}  // namespace kovalt
