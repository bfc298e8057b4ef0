// Bounds and reporting of one copy between folder targets, and what it put in place.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/target/target_entry.h"

namespace kovalt {

struct CopyControl {
  const std::atomic<int>* stop = nullptr;  // polled between blocks; set: the copy stops
  // Called with the bytes copied so far, after each block.
  std::function<void(std::uint64_t bytes)> progress;
  // The caller has just found nothing at the destination path (WriteOptions::known_absent).
  bool destination_absent = false;

  bool Stopped() const { return stop != nullptr && stop->load(std::memory_order_relaxed) != 0; }
};

struct CopiedEntry {
  std::uint64_t size = 0;
  TargetTime modified;  // the time the copy was given: the source's
};

}  // namespace kovalt
