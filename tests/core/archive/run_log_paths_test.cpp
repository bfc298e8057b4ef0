// Every path a run's log names can be found as written: on disk, or as an entry of a ZIP
// target (archive path, one separator, entry name), before or after the run.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "zip_run_fixture.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
constexpr std::int64_t kNewer = test::TreeBuilder::kDefaultTime + 86400;

// Every file and folder under root, and root itself, by full path.
void AddTree(const stdfs::path& root, std::set<std::string>& paths) {
  paths.insert(root.string());
  for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
    paths.insert(entry.path().string());
  }
}

// The entries of a ZIP archive by the path a log gives them, with the folders on their way.
void AddArchive(const stdfs::path& zip, std::set<std::string>& paths) {
  const auto entries = test::ReadWithPython(zip);
  ASSERT_TRUE(entries.has_value()) << zip;
  for (const test::PyEntry& entry : *entries) {
    std::string name = entry.name;
    if (name.ends_with('/')) name.pop_back();
    for (std::size_t cut = name.find('/'); cut != std::string::npos;
         cut = name.find('/', cut + 1)) {
      paths.insert(zip.string() + "/" + name.substr(0, cut));
    }
    paths.insert(zip.string() + "/" + name);
  }
}

// The paths under root that text names: each runs from root to the first '[', space, line
// end or non-ASCII byte (the log's texts around paths are Japanese; the test's names are not).
std::vector<std::string> NamedPaths(const std::string& text, const std::string& root) {
  std::vector<std::string> named;
  for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at + 1)) {
    std::size_t end = at;
    while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80 &&
           std::string_view("[ \r\n").find(text[end]) == std::string_view::npos) {
      ++end;
    }
    named.push_back(text.substr(at, end - at));
  }
  return named;
}

struct Case {
  const char* run;
  int execute;
  bool delete_run;
  bool zip;  // the comparison folder is a ZIP archive
};

using RunLogPathTest = test::ZipRunTest;

TEST_F(RunLogPathTest, EveryPathInTheLogExistsAsWritten) {
  const Case cases[] = {
      {"compare", 0, false, false},     {"compare", 0, false, true},
      {"synchronise", 1, false, false}, {"synchronise", 1, false, true},
      {"delete check", 0, true, false}, {"delete check", 0, true, true},
      {"delete", 1, true, false},       {"delete", 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.run) + (c.zip ? " onto a ZIP" : " onto a folder"));
    test::TreeBuilder files;
    files.File("base/a.txt", kNewer, "new").File("base/s1/s2/b.txt", kNewer, "new");
    files.File("base/new.txt", kNewer).File("base/s1/s2/new.txt", kNewer);
    const stdfs::path base = files.Path("base");
    const stdfs::path comp = files.Path(c.zip ? "comp.zip" : "comp");
    if (c.zip) {
      test::WriteBytes(comp, test::BuildZip({{.name = "a.txt", .data = "old"},
                                             {.name = "s1/s2/b.txt", .data = "old"},
                                             {.name = "gone.txt", .data = "x"},
                                             {.name = "s1/s2/gone.txt", .data = "x"}}));
    } else {
      files.File("comp/a.txt", kNewer - 60, "old").File("comp/s1/s2/b.txt", kNewer - 60, "old");
      files.File("comp/gone.txt").File("comp/s1/s2/gone.txt");
    }
    Folders(base, comp);
    set_.doc.rows.clear();
    set_.form.subfolder_operation = 1;
    set_.form.log_settings = "30013";  // no log file; every compared file; level 3
    param_.log_text.clear();

    std::set<std::string> existing;
    AddTree(files.Root(), existing);
    if (c.zip) AddArchive(comp, existing);
    ASSERT_EQ(Run(c.execute, c.delete_run), 0);
    AddTree(files.Root(), existing);
    if (c.zip) AddArchive(comp, existing);

    const std::string& log = param_.log_text;
    EXPECT_EQ(log.find('*'), std::string::npos) << log;
    const std::vector<std::string> named = NamedPaths(log, files.Root().string());
    for (const std::string& path : named) {
      EXPECT_TRUE(existing.contains(path)) << path << "\n" << log;
    }
    // The lines of this run kind name the entries at the root and two levels down.
    const stdfs::path& side = c.delete_run ? comp : base;
    const char* name = c.delete_run ? "gone.txt" : "a.txt";
    const char* deep = c.delete_run ? "s1/s2/gone.txt" : "s1/s2/b.txt";
    for (const stdfs::path& expected : {side / name, side / deep}) {
      EXPECT_NE(std::find(named.begin(), named.end(), expected.string()), named.end())
          << expected << "\n" << log;
    }
    if (!c.delete_run) {
      EXPECT_NE(log.find("基: " + base.string() + "\r\nA : " + comp.string() + "\r\n"),
                std::string::npos)
          << log;
    }
  }
}

}  // namespace
}  // namespace kovalt
