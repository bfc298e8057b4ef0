/*
 * Checks that ParseCommandLine splits an argument list into execute and hide flags, unknown
 * options and at most one file, and that DecideStartOpen picks what start-up opens from an
 * optional file name and two flags.
 */
#include "gui/command_line.h"

#include <gtest/gtest.h>

namespace kovalt::gui {
namespace {

TEST(CommandLineTest, OptionsAndFile) {
  struct Case {
    std::vector<std::string> args;
    bool execute;
    bool hide;
    std::vector<std::string> unknown;
    std::optional<std::string> file;
  };
  // Options match with a '-' or '/' lead and in any case ("-EXECUTE"). "-dde" is taken without
  // being reported, while "-x" and "/x" are kept as written in unknown_options.
  const Case cases[] = {
      {{"-exec", "job.kvs"}, true, false, {}, "job.kvs"},
      {{"-EXECUTE", "/home/u/job.kvs"}, true, false, {}, "/home/u/job.kvs"},
      {{"/hide", "job.kvs"}, false, true, {}, "job.kvs"},
      {{"-dde", "/data/set.kvt"}, false, false, {}, "/data/set.kvt"},
      {{"-x", "a.kvt"}, false, false, {"-x"}, "a.kvt"},
      {{"/x"}, false, false, {"/x"}, std::nullopt},
      // An absolute path is a file, never an option.
      {{"/tmp/exec"}, false, false, {}, "/tmp/exec"},
      {{}, false, false, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.execute, c.execute) << c.args.size();
    EXPECT_EQ(line.hide, c.hide);
    EXPECT_EQ(line.unknown_options, c.unknown);
    EXPECT_EQ(line.file, c.file);
  }
}

TEST(CommandLineTest, WhatStartUpOpens) {
  // The extension test ignores case, so "job.KVS" is a batch. With no file, true then false gives
  // the recent file; a true third flag, or a false second one, gives a new window.
  EXPECT_EQ(DecideStartOpen("job.KVS", false, true), StartOpen::kBatch);
  EXPECT_EQ(DecideStartOpen("old.lzh", true, false), StartOpen::kEmptyForLzh);
  EXPECT_EQ(DecideStartOpen("set.kvt", true, false), StartOpen::kFile);
  EXPECT_EQ(DecideStartOpen(std::nullopt, true, false), StartOpen::kRecent);
  EXPECT_EQ(DecideStartOpen(std::nullopt, true, true), StartOpen::kNewWindow);
  EXPECT_EQ(DecideStartOpen(std::nullopt, false, false), StartOpen::kNewWindow);
}

}  // namespace
}  // namespace kovalt::gui
