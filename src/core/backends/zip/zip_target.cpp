/*
 * Presents a ZIP archive as a folder target. Paths are first cleaned, then walked through a
 * folder-tree listing that is read once and cached. Reads are served by reader_. Writes go first
 * into numbered staging files; when each is committed, its callback adds it to a writer created on
 * first use. written_ keeps the names added since the last Finish, so no name is added twice.
 * Finish closes the writer and drops the listing and written_, so later calls read the archive
 * anew.
 */
#include "core/backends/zip/zip_target.h"

#include <fcntl.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "core/archive/zip_entry_name.h"
#include "core/archive/zip_targets.h"
#include "core/backends/zip/zip_entry_reader.h"
#include "core/backends/zip/zip_staged_writer.h"
#include "core/rows/gather.h"
#include "core/target/relative_path.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

using Node = ZipListing::Node;

TargetTraits ZipTraits() {
  TargetTraits traits;
  traits.kind = {Transport::kLocal, ArchiveFormat::kZip};
  // DOS times of entries without an extended timestamp have 2-second steps.
  traits.time_precision = 2;
  traits.case_sensitive = true;
  // These three abilities are all that is claimed; removal, time changes and permissions are
  // refused below.
  traits.abilities = TargetAbility::kKeepsWriteTimes | TargetAbility::kReadableForHashing |
                    TargetAbility::kEmptyFolders;
  return traits;
}

ZipStatus StatusOfNameProblem(NameProblem problem) {
  switch (problem) {
    case NameProblem::kTooLong: return ZipStatus::kNameTooLong;
    case NameProblem::kBackslash: return ZipStatus::kBackslashInName;
    // Any problem without a status of its own is reported as a refused name.
    default: return ZipStatus::kRefusedName;
  }
}

TargetEntry EntryOfNode(const Node& node) {
  TargetEntry entry;
  entry.name = node.name;
  entry.modified = {node.time, 0};
  entry.size = node.size;
  // A node that is neither folder nor file is still listed, but as unreadable with a refused-name
  // problem. NodeOf never resolves to one, so it cannot be opened.
  switch (node.type) {
    case EntryType::kDirectory: entry.type = TargetEntryType::kFolder; break;
    case EntryType::kFile: entry.type = TargetEntryType::kFile; break;
    default:
      entry.type = TargetEntryType::kUnreadable;
      entry.problem = std::make_shared<TargetError>(ZipError(ZipStatus::kRefusedName, node.name));
      break;
  }
  return entry;
}

std::int64_t TimeToWrite(const WriteOptions& options) {
  // Only whole seconds are used; without a given time, the entry gets the time the write was
  // opened.
  if (options.modified) return options.modified->seconds;
  return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

ZipTarget::ZipTarget(std::string archive_path, ZipTargetOptions options)
    : path_(std::move(archive_path)), options_(options), traits_(ZipTraits()) {
  reader_.Open(path_, false);
}

// Writes that were never finished leave the archive as it was.
ZipTarget::~ZipTarget() {
  if (writer_) writer_->Discard();
}

TargetResult<std::shared_ptr<const ZipListing>> ZipTarget::Listing() {
  if (listing_) return listing_;
  // A failed read leaves listing_ empty, so the next call tries again.
  int error = 0;
  listing_ = ReadZipListing(path_, error);
  if (listing_) return listing_;
  // An archive that cannot be read whole is not listed at all: half a listing would make the
  // rest look deleted.
  if (error == EBADMSG) return ZipError(ZipStatus::kCannotOpen, "");
  return ErrnoError(error, "");
}

TargetResult<std::uint32_t> ZipTarget::NodeOf(const ZipListing& listing, std::string_view clean) {
  // Node 0 is the root, and an empty path resolves to it. For "a/b", the root's children are
  // searched for "a", then a's children for "b". Matching is exact, so it is case-sensitive.
  std::uint32_t at = 0;
  std::string_view rest = clean;
  while (!rest.empty()) {
    const std::size_t cut = rest.find('/');
    const std::string_view part = rest.substr(0, cut);
    const Node& folder = listing.nodes[at];
    // Checked before searching, so a path through a file, such as "f/x" where f is a file, gives
    // ENOTDIR rather than ENOENT.
    if (folder.type != EntryType::kDirectory) return ErrnoError(ENOTDIR, clean);
    bool found = false;
    for (const std::uint32_t child : folder.children) {
      const Node& node = listing.nodes[child];
      // Unreadable nodes are skipped, so a path naming one gives ENOENT even though List shows it.
      if (node.name == part && node.type != EntryType::kUnreadable) {
        at = child;
        found = true;
        break;
      }
    }
    if (!found) return ErrnoError(ENOENT, clean);
    // After the last part, npos leaves rest empty and ends the walk.
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  return at;
}

TargetResult<std::vector<TargetEntry>> ZipTarget::List(std::string_view folder) {
  TargetResult<std::string> clean = CleanRelativePath(folder);
  if (!clean) return std::move(clean).Error();
  TargetResult<std::shared_ptr<const ZipListing>> listing = Listing();
  if (!listing) return std::move(listing).Error();
  TargetResult<std::uint32_t> node = NodeOf(**listing, *clean);
  if (!node) return std::move(node).Error();
  const Node& found = (*listing)->nodes[*node];
  // Lookup accepts a file, but List needs a folder.
  if (found.type != EntryType::kDirectory) return ErrnoError(ENOTDIR, *clean);
  std::vector<TargetEntry> entries;
  entries.reserve(found.children.size());
  for (const std::uint32_t child : found.children) {
    entries.push_back(EntryOfNode((*listing)->nodes[child]));
  }
  return entries;
}

TargetResult<TargetEntry> ZipTarget::Lookup(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  TargetResult<std::shared_ptr<const ZipListing>> listing = Listing();
  if (!listing) return std::move(listing).Error();
  TargetResult<std::uint32_t> node = NodeOf(**listing, *clean);
  if (!node) return std::move(node).Error();
  return EntryOfNode((*listing)->nodes[*node]);
}

TargetResult<std::unique_ptr<TargetReader>> ZipTarget::OpenRead(std::string_view path) {
  TargetResult<TargetEntry> entry = Lookup(path);
  if (!entry) return std::move(entry).Error();
  // Lookup has already cleaned this same path successfully, so this result holds a value.
  const std::string clean = *CleanRelativePath(path);
  if (entry->type == TargetEntryType::kFolder) return ErrnoError(EISDIR, clean);
  // The listing decides whether the path is a folder; the entry's data is found through the reader
  // by the same clean name.
  const ZipEntry* found = reader_.FindFile(clean);
  if (found == nullptr) return ZipError(reader_.LastStatus(), clean);
  return std::unique_ptr<TargetReader>(
      std::make_unique<ZipEntryReader>(reader_.Archive(), *found, clean));
}

TargetStatus ZipTarget::CheckNewName(std::string_view clean, bool folder) {
  // The empty path is the archive's root folder, which cannot be written as an entry.
  if (clean.empty()) return ErrnoError(EISDIR, clean);
  const EncodedName name = EncodeEntryName(clean, folder);
  if (name.problem != NameProblem::kNone) {
    return ZipError(StatusOfNameProblem(name.problem), clean);
  }
  // Read back, the name would be decoded as CP932 and never pair with its file again.
  if (!text::IsValidUtf8(name.text)) return ZipError(ZipStatus::kNameNotUtf8, clean);
  // The writer adds entries; a second one of a name would stand behind the first unread.
  if (written_.contains(std::string(clean)) || written_.contains(std::string(clean) + '/')) {
    return TargetLayerError(TargetErrorKind::kExists,
                            "written once already since the archive was last completed", clean);
  }
  return {};
}

CZipWriter& ZipTarget::Writer() {
  // Created only on the first add, so a target that is only read never prepares a writer for its
  // archive.
  if (!writer_) {
    writer_ = std::make_unique<CZipWriter>();
    PrepareTargetWriter(*writer_, path_, options_.save_count);
  }
  return *writer_;
}

TargetResult<std::unique_ptr<TargetWriter>> ZipTarget::OpenWrite(std::string_view path,
                                                                const WriteOptions& options) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  if (TargetStatus fits = CheckNewName(*clean, false); !fits) return std::move(fits).Error();
  // Only an existing folder blocks the write. A failed lookup (no entry, or an unreadable archive)
  // lets it go on.
  if (TargetResult<TargetEntry> old = Lookup(*clean);
      old && old->type == TargetEntryType::kFolder) {
    return ErrnoError(EISDIR, *clean);
  }
  std::string staged;
  try {
    // Staging names count up per target ("entry-1", "entry-2", ...). A failure to provide the
    // staging folder is reported with its error code.
    staged = (staging_.Path() / ("entry-" + std::to_string(++staged_count_))).string();
  } catch (const std::filesystem::filesystem_error& e) {
    return ErrnoError(e.code().value(), *clean);
  }
  // O_EXCL refuses to reuse a file already at that name; 0600 keeps the staged bytes to this user.
  fs::UniqueFd file(::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file) return ErrnoError(errno, *clean);
  const std::int64_t time = TimeToWrite(options);
  // The callback holds this target, so a writer must be committed before the target is destroyed.
  auto add = [this, name = *clean, time](const std::string& staged_path) -> TargetStatus {
    // Checked again at commit. If two writers of "a" were opened, the first commit records "a" and
    // the second is refused as existing.
    if (TargetStatus fits = CheckNewName(name, false); !fits) return fits;
    CGather record;
    record.relative_path = name;
    record.time = time;
    CZipWriter& writer = Writer();
    if (writer.Add(staged_path, record) != 1) return ZipError(writer.LastStatus(), name);
    // Recorded only after the writer has taken the entry, so a failed add leaves the name free.
    written_.insert(name);
    return {};
  };
  return std::unique_ptr<TargetWriter>(std::make_unique<ZipStagedWriter>(
      std::move(file), std::move(staged), *clean, std::move(add)));
}

TargetStatus ZipTarget::MakeFolder(std::string_view path) {
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  // The root, and a folder already made since the last Finish, succeed without adding anything.
  if (clean->empty() || written_.contains(*clean + '/')) return {};
  if (TargetResult<TargetEntry> old = Lookup(*clean); old) {
    // A folder already in the archive also needs no new entry; a file of that name gives EEXIST.
    if (old->type == TargetEntryType::kFolder) return {};
    return ErrnoError(EEXIST, *clean);
  }
  if (TargetStatus fits = CheckNewName(*clean, true); !fits) return fits;
  CGather record;
  record.relative_path = *clean;
  // Folders are stamped with the time they are made.
  record.time = static_cast<std::int64_t>(std::time(nullptr));
  record.folder = 1;
  CZipWriter& writer = Writer();
  if (writer.AddFolder(record) != 1) return ZipError(writer.LastStatus(), *clean);
  written_.insert(*clean + '/');
  return {};
}

TargetStatus ZipTarget::RemoveFile(std::string_view path) {
  // Entries cannot be removed from the archive, so every removal is refused.
  return Unsupported("removing entries", path);
}

TargetStatus ZipTarget::RemoveFolder(std::string_view path) {
  return Unsupported("removing entries", path);
}

TargetStatus ZipTarget::SetTime(std::string_view path, TargetTime /*modified*/) {
  return Unsupported("changing the time of an entry", path);
}

TargetStatus ZipTarget::SetPermissions(std::string_view path, std::uint32_t /*permissions*/) {
  return Unsupported("permission bits", path);
}

TargetStatus ZipTarget::Finish() {
  TargetStatus status;
  if (writer_) {
    // Finish runs only if Close succeeded, and either failure is reported with the writer's last
    // status. The writer is dropped in both cases.
    if (!writer_->Close() || !writer_->Finish()) status = ZipError(writer_->LastStatus(), "");
    writer_.reset();
  }
  reader_.Close();
  // Cleared so the next Listing reads the archive again from path_, and names may be written once
  // more.
  listing_.reset();
  written_.clear();
  return status;
}

}  // namespace kovalt
