/*
 * Keeps the recent-file list in memory and writes every slot back to the store's File keys after
 * each change.
 */
#include "gui/recent_files.h"

#include "gui/command_ids.h"
#include "gui/qt_text.h"
#include "platform/store/profile_file.h"

namespace kovalt::gui {
namespace {
constexpr char kSection[] = "Recent File List";
}

void RecentFiles::Load() {
  entries_.clear();
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const std::string path = store_.GetString(kSection, "File" + std::to_string(i), "");
    // Empty keys are skipped, so gaps close up: with File1 and File3 set, the list has two
    // entries.
    if (!path.empty()) entries_.push_back(Q(path));
  }
}

void RecentFiles::Add(const QString& path) {
  // Removing first keeps entries unique: adding the second entry again moves it to the front.
  entries_.removeAll(path);
  entries_.prepend(path);
  while (entries_.size() > kRecentFileCount) entries_.removeLast();
  Save();
}

void RecentFiles::Remove(const QString& path) {
  if (entries_.removeAll(path) > 0) Save();
}

void RecentFiles::Save() {
  for (int i = 1; i <= kRecentFileCount; ++i) {
    // Slots past the list's end are written empty, so an entry dropped earlier does not come back
    // on the next Load.
    const QString path = i <= entries_.size() ? entries_[i - 1] : QString();
    store_.WriteString(kSection, "File" + std::to_string(i), U8(path));
  }
}

}  // namespace kovalt::gui
