/*
 * Reads and writes the extension set file. Reading decodes the bytes from a legacy encoding to
 * text, splits it into lines and pairs the lines into name and entry text. Writing joins the sets
 * with CRLF, encodes the text again and replaces the file atomically. When nothing was loaded, the
 * built-in sets are offered instead.
 */
#include "core/syncset/extension_sets.h"

#include "platform/fs/atomic_file.h"
#include "platform/text/japanese_codec.h"

namespace kovalt {
namespace {

// A list of names is small; a larger file is not an extension set file.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

}  // namespace

std::vector<ExtensionSet> ParseExtensionSets(std::string_view bytes) {
  const std::string text = text::DecodeLegacyText(bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // next is taken before end is replaced, so a last line without '\n' still ends the loop; a
    // final "\n" leaves no empty line after it.
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = next;
  }
  std::vector<ExtensionSet> sets;
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    // Lines pair up by position: the three lines "x", "y" and "z" give the sets x/y and z with an
    // empty entry text.
    sets.push_back({lines[i], i + 1 < lines.size() ? lines[i + 1] : std::string()});
  }
  return sets;
}

std::string FormatExtensionSets(const std::vector<ExtensionSet>& sets) {
  std::string text;
  for (const ExtensionSet& set : sets) {
    text += set.name;
    text += "\r\n";
    text += set.entry_text;
    text += "\r\n";
  }
  return text::EncodeLegacyText(text);
}

std::vector<ExtensionSet> ReadExtensionSetFile(const std::filesystem::path& path) {
  std::string bytes;
  std::error_code ec;
  // Read at every start: a FIFO or device in its place must not block or act.
  if (!fs::ReadRegularFile(path, bytes, ec, kMaxFileBytes)) return {};
  return ParseExtensionSets(bytes);
}

bool WriteExtensionSetFile(const std::filesystem::path& path,
                           const std::vector<ExtensionSet>& sets, std::error_code& ec) {
  // Every text is checked before anything is written, since a line break inside one would shift
  // the name/entry pairing on the next read.
  for (const ExtensionSet& set : sets) {
    if (set.name.find_first_of("\r\n") != std::string::npos ||
        set.entry_text.find_first_of("\r\n") != std::string::npos) {
      ec = std::make_error_code(std::errc::invalid_argument);
      return false;
    }
  }
  return fs::WriteFileAtomically(path, FormatExtensionSets(sets), ec);
}

const std::vector<ExtensionSet>& BuiltInExtensionSets() {
  static const std::vector<ExtensionSet> kBuiltIn = {
      {"C++/C", "sln,vcproj,vcxproj,c,cpp,h,rc,bmp,ico,mfcribbon-ms,xml,vdproj,rc2"},
      {"Graphic Resource", "png,jpg,jpeg,gif,tiff,flv,mov,avi"},
      {"Html Files", "html,htm,jpg,png,gif,mid,txt,pl"},
      {".svn folder exclude", ".svn"},
  };
  return kBuiltIn;
}

const std::vector<ExtensionSet>& OfferedExtensionSets(const std::vector<ExtensionSet>& loaded) {
  // Returns a reference to either the argument or the static built-in list, so the caller's vector
  // must outlive the returned reference.
  return loaded.empty() ? BuiltInExtensionSets() : loaded;
}

}  // namespace kovalt
