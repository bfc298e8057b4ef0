// The recently used list of settings files (14 entries), kept in the per-user store.
#pragma once

#include <QString>
#include <QStringList>

namespace kovalt {
class ProfileFile;
}

namespace kovalt::gui {

class RecentFiles {
 public:
  explicit RecentFiles(ProfileFile& store) : store_(store) {}

  // Reads the list from section "Recent File List", keys File1 to File14.
  void Load();
  // Moves path to the top (adding it), keeps 14 entries and writes the list.
  void Add(const QString& path);
  // Removes path (a file that no longer opens) and writes the list.
  void Remove(const QString& path);
  const QStringList& Entries() const { return entries_; }

 private:
  void Save();

  ProfileFile& store_;
  QStringList entries_;
};

}  // namespace kovalt::gui
