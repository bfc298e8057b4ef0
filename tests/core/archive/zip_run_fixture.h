// Test support for runs over ZIP targets and backups: a sync set over a base and a comparison
// folder, filled and run as a command would, with the run's archives attached and released.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/run/compare_thread.h"
#include "core/run/delete_thread.h"
#include "core/run/fill_sync_param.h"
#include "core/run/run_archives.h"
#include "core/settings/global_settings.h"
#include "support/recording_front_end.h"
#include "support/tree_builder.h"
#include "zip_test_support.h"

namespace kovalt::test {

// Returns how often what occurs in text.
inline int CountOf(const std::string& text, std::string_view what) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

class ZipRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveArchiveTools()) GTEST_SKIP() << "unzip, zip, 7z or python3 missing";
    set_.form.include_subfolders = 1;
    data_.folder = logs_.Root().string() + "/";
  }

  // Sets the base folder and comparison folder addresses.
  void Folders(const std::filesystem::path& base, const std::filesystem::path& comp) {
    set_.doc.folders = {{true, 0, base.string()}, {true, 0, comp.string()}};
  }

  // Runs a compare (execute 0) or a synchronise (1); delete_run runs the delete worker instead.
  int Run(int execute, bool delete_run = false) {
    FillSyncParam(param_, set_, settings_, data_, start_);
    param_.execute = execute;
    param_.front_end = &front_end_;
    param_.pending_rows = &pending_;
    param_.stop = &stop_;
    param_.idle = &idle_;
    RunArchives archives;
    archives.Attach(param_);
    const int result = delete_run ? DeleteThread(param_) : CompareThread(param_);
    released_ = archives.Release(param_);
    return result;
  }

  const CResultRow* Row(std::string_view path) const {
    for (const CResultRow& r : set_.doc.rows) {
      if (r.relative_path == path) return &r;
    }
    return nullptr;
  }

  // The action codes of every row, as "path code" lines sorted.
  std::vector<std::string> Codes() const {
    std::vector<std::string> lines;
    for (const CResultRow& r : set_.doc.rows) {
      lines.push_back(r.relative_path.String() + " " + std::to_string(r.action_code));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // Names and contents as Python's zipfile reads them.
  static std::vector<std::pair<std::string, std::string>> Entries(
      const std::filesystem::path& zip) {
    std::vector<std::pair<std::string, std::string>> entries;
    const auto read = ReadWithPython(zip);
    EXPECT_TRUE(read.has_value()) << zip;
    if (read) {
      for (const PyEntry& e : *read) entries.emplace_back(e.name, e.content);
    }
    return entries;
  }

  // True when unzip -t and 7z t both pass the archive.
  static bool ToolsAccept(const std::filesystem::path& zip) {
    return RunTool({kUnzip, "-t", zip.string()}).status == 0 &&
           RunTool({kSevenZip, "t", zip.string()}).status == 0;
  }

  TreeBuilder root_;
  TreeBuilder logs_;
  SyncSet set_;
  GlobalSettings settings_;
  DataPaths data_;
  CSyncParam param_;
  PendingRows pending_;
  RecordingFrontEnd front_end_;
  std::atomic<int> stop_{0};
  std::atomic<int> idle_{1};
  std::time_t start_ = TreeBuilder::kDefaultTime + 3600;
  bool released_ = false;
};

}  // namespace kovalt::test
