// A batch: the rows of a batch file, whether they were changed since the file was read or
// saved, and the encoding the file had.
#pragma once

#include <vector>

#include "core/batch/batch_encoding.h"
#include "core/batch/batch_row.h"

namespace kovalt {

struct Batch {
  std::vector<BatchRow> rows;
  bool modified = false;
  BatchEncoding encoding = BatchEncoding::kCp932;  // of the file the rows were read from

  bool operator==(const Batch&) const = default;
};

}  // namespace kovalt
