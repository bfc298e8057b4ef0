// Test support: a sync set, its run context and a recording front end, with the context filled
// as a run command fills it before the worker runs on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/param/sync_param.h"
#include "core/run/fill_sync_param.h"
#include "core/settings/data_folder.h"
#include "core/settings/global_settings.h"
#include "core/syncset/sync_set.h"
#include "support/recording_front_end.h"
#include "support/tree_builder.h"

namespace kovalt::test {

class RunFixture : public ::testing::Test {
 protected:
  RunFixture() { data_.folder = log_home_.Root().string() + "/"; }

  // Fills the context at time `now` with the given execute flag, then runs worker on it.
  template <typename Worker>
  int RunWorkerWith(Worker worker, int execute, std::int64_t now) {
    FillSyncParam(param_, set_, settings_, data_, now);
    param_.execute = execute;
    param_.front_end = &front_end_;
    param_.pending_rows = &pending_;
    param_.stop = &stop_;
    param_.idle = &idle_;
    return worker(param_);
  }

  TreeBuilder log_home_;
  SyncSet set_;
  GlobalSettings settings_;
  DataPaths data_;
  CSyncParam param_;
  PendingRows pending_;
  RecordingFrontEnd front_end_;
  std::atomic<int> stop_{0};
  std::atomic<int> idle_{1};
};

}  // namespace kovalt::test
