/*
 * Decides by extension what a path opens as. A batch goes to the context's hook and gives no set.
 * An archive, or a settings file that reads without error, gives a new set whose doc is pulled
 * into its form values and titled by the file name.
 */
#include "core/syncset/open_path.h"

#include <string_view>

namespace kovalt {
namespace {

bool HasExtension(const std::filesystem::path& path, std::string_view dotted) {
  const std::string ext = path.extension().string();
  if (ext.size() != dotted.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i) {
    char c = ext[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != dotted[i]) return false;
  }
  return true;
}

}  // namespace

OpenPathResult OpenPath(const std::filesystem::path& path, const OpenPathContext& context) {
  OpenPathResult result;
  // Checked before the archive and settings cases; the length test needs a name longer than the
  // bare extension. Without a hook the outcome stays kFailed.
  if (path.native().size() > 4 && HasExtension(path, ".kvs")) {
    if (!context.open_batch) {
      result.error = "バッチファイルを開けません: " + path.string();
      return result;
    }
    context.open_batch(path);
    result.outcome = OpenOutcome::kHandedToBatch;
    return result;
  }
  SyncSet set = NewSyncSet(context.archive_format, context.new_include_size);
  if (HasExtension(path, ".lzh") || HasExtension(path, ".cab") || HasExtension(path, ".zip")) {
    set.doc.folders.push_back(CChkString{true, 0, path.string()});
    result.outcome = OpenOutcome::kNewFromArchive;
  } else if (std::optional<std::string> error =
                 LoadSettingsFile(path, context.read_options, set)) {
    // The outcome stays kFailed and no set is returned.
    result.error = std::move(*error);
    return result;
  } else {
    result.outcome = OpenOutcome::kLoaded;
  }
  result.title = path.filename().string();
  result.show_saved_rows = PullDocIntoForm(set);
  result.set = std::move(set);
  return result;
}

}  // namespace kovalt
