#include "cli/demo.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/app/settings_stores.h"
#include "platform/fs/user_folders.h"

namespace kovalt::cli {

namespace {

namespace stdfs = std::filesystem;

struct Entry {
  stdfs::file_time_type time;
  std::uintmax_t size = 0;
  bool folder = false;
};

// Whole seconds, as comparisons use them.
const stdfs::file_time_type kNow =
    std::chrono::floor<std::chrono::seconds>(stdfs::file_time_type::clock::now());

void WriteFile(const stdfs::path& p, const std::string& text, std::chrono::seconds age) {
  stdfs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  stdfs::last_write_time(p, kNow - age);
}

// Lists a tree by relative path; links are not followed.
std::map<std::string, Entry> List(const stdfs::path& root) {
  std::map<std::string, Entry> entries;
  for (auto it = stdfs::recursive_directory_iterator(root); it != stdfs::end(it); ++it) {
    const auto status = it->symlink_status();
    Entry e;
    e.folder = stdfs::is_directory(status);
    e.time = stdfs::last_write_time(it->path());
    if (stdfs::is_regular_file(status)) e.size = stdfs::file_size(it->path());
    entries["/" + stdfs::relative(it->path(), root).string()] = e;
  }
  return entries;
}

}  // namespace

int RunDemo(std::ostream& out) {
  SettingsStores stores;
  out << "Kovalt " << KOVALT_VERSION << " demo\n";
  out << "Data folder: " << stores.Data().folder.string() << "\n\n";

  fs::PrivateTempFolder temp;
  const stdfs::path base = temp.Path() / "基準";
  const stdfs::path comp = temp.Path() / "比較A";
  using std::chrono::hours;
  WriteFile(base / "readme.txt", "new text", hours(1));
  WriteFile(comp / "readme.txt", "old", hours(48));
  WriteFile(base / "docs/報告書.txt", "report", hours(2));
  WriteFile(base / "same.dat", "same", hours(5));
  WriteFile(comp / "same.dat", "same", hours(5));
  WriteFile(comp / "newer.txt", "edited at the destination", hours(1));
  WriteFile(base / "newer.txt", "original", hours(30));
  WriteFile(comp / "obsolete.log", "gone from the base", hours(100));

  out << "Base folder:       " << base.string() << "/\n";
  out << "Comparison folder: " << comp.string() << "/\n\n";

  const auto base_list = List(base);
  const auto comp_list = List(comp);
  int copies = 0;
  for (const auto& [name, b] : base_list) {
    auto it = comp_list.find(name);
    std::string what;
    if (it == comp_list.end()) {
      what = b.folder ? "create folder" : "copy (missing at A)";
      ++copies;
    } else if (b.folder) {
      continue;
    } else if (b.time > it->second.time) {
      what = "overwrite (base is newer)";
      ++copies;
    } else if (b.time < it->second.time) {
      what = "keep (A is newer)";
    } else {
      what = "same";
    }
    out << "  " << name << "  ->  " << what << "\n";
  }
  int deletes = 0;
  for (const auto& [name, c] : comp_list) {
    if (base_list.count(name)) continue;
    out << "  " << name << "  ->  delete in an incremental delete (not in the base)\n";
    ++deletes;
  }
  out << "\nA synchronisation would write " << copies << " entries; an incremental delete "
      << "would remove " << deletes << ".\n";
  return 0;
}

}  // namespace kovalt::cli
