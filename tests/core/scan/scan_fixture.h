// A run context over a generated tree, and the scan's result as readable lines.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/param/sync_param.h"
#include "core/scan/pool_fname.h"
#include "core/scan/scan_address.h"
#include "core/scan/scan_map.h"
#include "support/recording_front_end.h"
#include "support/tree_builder.h"

namespace kovalt::test {

class ScanTest : public ::testing::Test {
 protected:
  ScanTest() {
    param.stop = &stop;
    param.doc = &doc;
    param.front_end = &front_end;
    param.include_subfolders = 1;
  }

  // The connected entry of the tree's root, as ConnectTarget leaves it.
  CChkString RootEntry() const { return {true, 1, SearchAddress(tree.Root().string())}; }

  // Scans the tree into map and returns the count.
  std::int64_t ScanInto(ScanMap& target) { return ScanFolderTarget(target, RootEntry(), param); }

  // Scans the tree and returns its records in scan order: the relative path, with " <dir>"
  // after a folder record.
  std::vector<std::string> Scan() {
    ScanMap fresh;
    ScanInto(fresh);
    return Lines(fresh);
  }

  static std::vector<std::string> Lines(const ScanMap& scanned) {
    std::vector<std::string> lines;
    for (const CGather& g : scanned) lines.push_back(g.relative_path + (g.folder ? " <dir>" : ""));
    return lines;
  }

  // Returns the lines of the run log text.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = param.log_text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      lines.push_back(param.log_text.substr(start, end - start));
    }
    return lines;
  }

  std::atomic<int> stop{0};
  CKovaltDoc doc;
  RecordingFrontEnd front_end;
  CSyncParam param;
  TreeBuilder tree;
};

}  // namespace kovalt::test
