/*
 * Copies one entry between two folder targets. CopyEntry stops early when asked, looks up the
 * source and dispatches on its type: folders are made, links are copied through their text, and
 * files go to a kernel copy when both targets offer one, otherwise to CopyBytes. CopyBytes streams
 * blocks from a reader into the destination's writer and commits it. OptionsFor and SetAfterwards
 * split the source's time and permissions between what the write carries and what is set after it.
 */
#include "core/target/copy_entry.h"

#include <memory>

namespace kovalt {
namespace {

TargetError Stopped(std::string_view path) {
  return TargetLayerError(TargetErrorKind::kStopped, "stopped", path);
}

// The options a write into to takes from the source's entry.
WriteOptions OptionsFor(const FolderTarget& to, const TargetEntry& entry,
                        bool destination_absent = false) {
  WriteOptions options;
  options.expected_size = entry.size;
  options.known_absent = destination_absent;
  if (to.Traits().Has(TargetAbility::kKeepsWriteTimes)) {
    options.modified = entry.modified;
    if (entry.accessed != TargetTime{}) options.accessed = entry.accessed;
  }
  if (to.Traits().Has(TargetAbility::kSetPermissions)) options.permissions = entry.permissions;
  return options;
}

// What the destination could not take with the write, set after it.
TargetStatus SetAfterwards(FolderTarget& to, std::string_view to_path, const TargetEntry& entry) {
  const TargetTraits& traits = to.Traits();
  // Only for destinations that cannot take the time with the write but can set it later; where the
  // write kept it, it is not set a second time.
  if (!traits.Has(TargetAbility::kKeepsWriteTimes) && traits.Has(TargetAbility::kSetTimes)) {
    if (TargetStatus set = to.SetTime(to_path, entry.modified); !set) return set;
  }
  return {};
}

TargetResult<CopiedEntry> CopyFolder(FolderTarget& to, std::string_view to_path,
                                     const TargetEntry& entry) {
  if (TargetStatus made = to.MakeFolder(to_path); !made) return std::move(made).Error();
  // MakeFolder succeeds on a folder that is there already, so an existing folder also gets the
  // source's time.
  if (to.Traits().Has(TargetAbility::kSetTimes)) {
    if (TargetStatus set = to.SetTime(to_path, entry.modified); !set) {
      return std::move(set).Error();
    }
  }
  return CopiedEntry{0, entry.modified};
}

TargetResult<CopiedEntry> CopyLink(FolderTarget& from, std::string_view from_path,
                                   FolderTarget& to, std::string_view to_path,
                                   const TargetEntry& entry) {
  TargetResult<std::string> text = from.ReadLink(from_path);
  if (!text) return std::move(text).Error();
  if (TargetStatus written = to.WriteLink(to_path, *text, OptionsFor(to, entry)); !written) {
    return std::move(written).Error();
  }
  // A link's reported size is the length of its text, as a listing gives for links.
  return CopiedEntry{text->size(), entry.modified};
}

TargetResult<CopiedEntry> CopyBytes(FolderTarget& from, std::string_view from_path,
                                    FolderTarget& to, std::string_view to_path,
                                    const TargetEntry& entry, const CopyControl& control) {
  // The source is opened before the writer, so a source that cannot be read never starts a write
  // at the destination.
  TargetResult<std::unique_ptr<TargetReader>> reader = from.OpenRead(from_path);
  if (!reader) return std::move(reader).Error();
  TargetResult<std::unique_ptr<TargetWriter>> writer =
      to.OpenWrite(to_path, OptionsFor(to, entry, control.destination_absent));
  if (!writer) return std::move(writer).Error();

  // Not cleared first: clearing a megabyte for every small file cost more than copying it.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kCopyBlockSize);
  std::uint64_t copied = 0;
  for (;;) {
    // The writer goes uncommitted on every way out of this loop but the end.
    if (control.Stopped()) return Stopped(to_path);
    TargetResult<std::size_t> got = (*reader)->Read({buffer.get(), kCopyBlockSize});
    if (!got) return std::move(got).Error();
    // A read of zero bytes is the end of the source, and the only way out of the loop that reaches
    // Commit.
    if (*got == 0) break;
    if (TargetStatus put = (*writer)->Write({buffer.get(), *got}); !put) {
      return std::move(put).Error();
    }
    copied += *got;
    // progress gets the running total, not the block's size: after two full blocks it is called
    // with 2097152.
    if (control.progress) control.progress(copied);
  }
  if (TargetStatus committed = (*writer)->Commit(); !committed) {
    return std::move(committed).Error();
  }
  // Times are set only after Commit, on the file then in place at to_path.
  if (TargetStatus set = SetAfterwards(to, to_path, entry); !set) return std::move(set).Error();
  return CopiedEntry{copied, entry.modified};
}

}  // namespace

TargetResult<CopiedEntry> CopyEntry(FolderTarget& from, std::string_view from_path,
                                    FolderTarget& to, std::string_view to_path,
                                    const CopyControl& control) {
  // A stop that is already set copies nothing; the source is not even looked up.
  if (control.Stopped()) return Stopped(to_path);
  TargetResult<TargetEntry> entry = from.Lookup(from_path);
  if (!entry) return std::move(entry).Error();
  switch (entry->type) {
    case TargetEntryType::kFolder:
      return CopyFolder(to, to_path, *entry);
    case TargetEntryType::kLink:
      return CopyLink(from, from_path, to, to_path, *entry);
    case TargetEntryType::kFile:
      break;
    case TargetEntryType::kSpecial:
    case TargetEntryType::kUnreadable:
      return TargetLayerError(TargetErrorKind::kUnsupported,
                              "neither a file, a folder nor a link: not copied", from_path);
  }
  if (from.Traits().Has(TargetAbility::kKernelCopy) &&
      to.Traits().Has(TargetAbility::kKernelCopy)) {
    TargetResult<CopiedEntry> fast = to.CopyFromSameBackEnd(from, from_path, to_path, control);
    // Only kUnsupported falls back to the copy through memory; a success, or any other failure of
    // the kernel copy, is returned as it is.
    if (fast || fast.Error().kind != TargetErrorKind::kUnsupported) return fast;
  }
  return CopyBytes(from, from_path, to, to_path, *entry, control);
}

}  // namespace kovalt
