/*
 * Turns the reader's flat entry list into the node tree of LzhListing and walks that tree by path.
 * BuildLzhListing feeds every entry, in archive order, through TreeBuilder::Add, which splits the
 * relative path at '/', makes or reuses folder nodes along the way and attaches the file or folder
 * record. ImpliedTimes then gives made-up folders their times. Nodes are only ever appended, so a
 * child's index is always above its folder's, which the backward pass relies on. Find walks the
 * finished tree one component at a time from node 0.
 */
#include "core/backends/lzh/lzh_listing.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "core/backends/lzh/lzh_name.h"

namespace kovalt {
namespace {

using Node = LzhListing::Node;

class TreeBuilder {
 public:
  // Node 0, a default Node, is the root: a folder with no name, time 0 and not implied, and
  // ImpliedTimes never visits it.
  explicit TreeBuilder(LzhListing& listing) : listing_(listing) {
    listing_.nodes.emplace_back();
  }

  // index is the entry's position in the reader's list; it is kept in Node::entry so the entry can
  // be found again later.
  void Add(const LzhEntry& entry, std::size_t index, std::string_view archive) {
    // A name that may not be extracted becomes one unreadable node directly under the root, keyed
    // by its whole stored name; an empty name is dropped with no node at all.
    if (!IsSafeLzhName(entry.name)) {
      if (entry.name.empty()) return;
      Node refused;
      refused.name = entry.name;
      refused.type = TargetEntryType::kUnreadable;
      refused.entry = index;
      refused.problem = std::make_shared<TargetError>(
          LzhError(TargetErrorKind::kBadPath,
                   "LZH: the entry \"" + entry.name + "\" in " + std::string(archive) +
                       " would be extracted outside its folder; it is left out",
                   entry.name));
      // Only the first entry under a key counts, so a later refused entry with a name the root
      // already holds adds nothing.
      if (listing_.nodes[0].children.contains(entry.name)) return;
      const std::size_t node = Attach(std::move(refused));
      listing_.nodes[0].children.emplace(entry.name, node);
      return;
    }
    // The leading '/' that LzhRelativePath puts on multi-component paths is dropped, so
    // "/sub/name" gives the components "sub" and "name".
    std::string_view rest = WithoutSlash(entry.relative_path);
    std::size_t folder = 0;
    // Every component before the last names a folder, made implied when new; e.g. "a/b/c" walks
    // root, a, b and leaves rest as "c".
    for (std::size_t cut; (cut = rest.find('/')) != std::string_view::npos;) {
      folder = Folder(folder, rest.substr(0, cut), /*implied=*/true, entry.time);
      rest.remove_prefix(cut + 1);
    }
    // If an earlier path already made this folder up, the record claims it and gives it its own
    // time; a second record for an already named folder changes nothing.
    if (entry.folder) {
      Node& named = listing_.nodes[Folder(folder, rest, /*implied=*/false, entry.time)];
      if (named.implied) {
        named.implied = false;
        named.time = entry.time;
      }
      return;
    }
    // The first entry of a name is the one read; a folder of that name stays a folder.
    if (listing_.nodes[folder].children.contains(std::string(rest))) return;
    Node file;
    file.name = rest;
    file.type = TargetEntryType::kFile;
    file.time = entry.time;
    file.size = entry.size;
    file.entry = index;
    const std::size_t node = Attach(std::move(file));
    listing_.nodes[folder].children.emplace(std::string(rest), node);
  }

  // A made-up folder takes the newest time below it. Children come after their folder in the
  // node list, so one backward pass sees every folder after its contents.
  void ImpliedTimes() {
    // i counts down from the last node to 1, so the root is skipped; an implied folder with no
    // children keeps its time.
    for (std::size_t i = listing_.nodes.size(); i-- > 1;) {
      Node& node = listing_.nodes[i];
      if (!node.implied || node.children.empty()) continue;
      // Starting from the smallest value lets the largest child time win, even a negative one.
      node.time = INT64_MIN;
      for (const auto& [name, child] : node.children) {
        node.time = std::max(node.time, listing_.nodes[child].time);
      }
    }
  }

 private:
  static std::string_view WithoutSlash(std::string_view path) {
    if (path.starts_with('/')) path.remove_prefix(1);
    return path;
  }

  std::size_t Attach(Node node) {
    listing_.nodes.push_back(std::move(node));
    return listing_.nodes.size() - 1;
  }

  // Returns the folder `name` below parent, made when missing; a file of that name becomes
  // the folder.
  std::size_t Folder(std::size_t parent, std::string_view name, bool implied, std::int64_t time) {
    // An existing file of this name is turned into an implied folder in place, keeping its index
    // and entry, with its size cleared.
    const std::string key(name);
    if (const auto found = listing_.nodes[parent].children.find(key);
        found != listing_.nodes[parent].children.end()) {
      Node& node = listing_.nodes[found->second];
      if (node.type != TargetEntryType::kFolder) {
        node.type = TargetEntryType::kFolder;
        node.implied = true;
        node.size = 0;
      }
      return found->second;
    }
    Node folder;
    folder.name = key;
    folder.implied = implied;
    // A new implied folder starts at time 0 until ImpliedTimes sets it; a named one takes the
    // record's time.
    folder.time = implied ? 0 : time;
    const std::size_t index = Attach(std::move(folder));
    listing_.nodes[parent].children.emplace(key, index);
    return index;
  }

  LzhListing& listing_;
};

}  // namespace

// E.g. "a/b" looks up "a" in node 0, then "b" in that node; a file met before the path ends gives
// ENOTDIR, a missing or refused component ENOENT, and "" returns the root.
TargetResult<std::size_t> LzhListing::Find(std::string_view clean) const {
  std::size_t at = 0;
  std::string_view rest = clean;
  while (!rest.empty()) {
    const std::size_t cut = rest.find('/');
    const std::string_view part = rest.substr(0, cut);
    const Node& folder = nodes[at];
    if (folder.type != TargetEntryType::kFolder) {
      return ErrnoError(ENOTDIR, clean);
    }
    const auto found = folder.children.find(std::string(part));
    if (found == folder.children.end() ||
        nodes[found->second].type == TargetEntryType::kUnreadable) {
      return ErrnoError(ENOENT, clean);
    }
    at = found->second;
    // A cut at npos means the last component was just taken, which ends the walk.
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  return at;
}

// Entries go in archive order, so of duplicate names the first in the archive is the one kept.
LzhListing BuildLzhListing(const std::vector<LzhEntry>& entries, std::string_view archive) {
  LzhListing listing;
  TreeBuilder builder(listing);
  for (std::size_t i = 0; i < entries.size(); ++i) builder.Add(entries[i], i, archive);
  builder.ImpliedTimes();
  return listing;
}

TargetError LzhError(TargetErrorKind kind, std::string text, std::string_view path) {
  return {kind, "lzh", 0, std::move(text), std::string(path)};
}

}  // namespace kovalt
