// DeleteEntry: the row, log line and (in an executing run) removal of one delete target.
#pragma once

#include <string>
#include <string_view>

#include "core/param/sync_param.h"
#include "core/rows/gather.h"
#include "core/rows/result_row.h"
#include "core/target/target_error.h"

namespace kovalt {

// Returns pattern with its "%s" replaced by value.
std::string FormatWithValue(std::string_view pattern, std::string_view value);

// What the back end said of a failed removal, for the row's log line: its text and code, with
// the path it concerns when that is not the entry itself (a folder on the way).
std::string RemovalReasonText(TargetError error, std::string_view relative_path);

class Deleter {
 public:
  explicit Deleter(CSyncParam& p) : p_(p) {}

  // Fills the row and the log line of entry, a delete target of comparison folder m, and, in
  // an executing run, removes it. Returns the outcome (0 in a checking run), or
  // kOutcomeCodeSkipped for a folder met in the file pass (pass 0) of an executing run: it is
  // removed in the folder pass.
  int DeleteEntry(int pass, int m, const CGather& entry, CResultRow& row);

 private:
  CSyncParam& p_;
};

}  // namespace kovalt
