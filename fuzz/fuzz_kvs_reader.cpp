// Reads arbitrary bytes as a batch file. A file that reads must write into bytes that read
// back into the same rows, and writing those again must give the same bytes; so must a batch
// with an edited row, in code page 932 and in UTF-8. A file that does not read leaves the
// batch alone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/batch/batch_edits.h"
#include "core/batch/batch_reader.h"
#include "core/batch/batch_writer.h"

namespace {

using namespace kovalt;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "batch file invariant broken: %s\n", what);
    std::abort();
  }
}

std::vector<std::tuple<std::string, std::string, int, int, std::string>> FieldsOf(
    const Batch& batch) {
  std::vector<std::tuple<std::string, std::string, int, int, std::string>> fields;
  for (const BatchRow& row : batch.rows) {
    fields.emplace_back(row.description, row.name, row.kind, row.confirm, row.path);
  }
  return fields;
}

void CheckRoundTrip(const Batch& batch) {
  const EncodedBatch written = WriteBatch(batch);
  Batch again;
  Check(!ReadBatch(written.bytes, again), "written bytes read back");
  Check(again.encoding == written.encoding, "read back in the encoding written");
  Check(FieldsOf(again) == FieldsOf(batch), "rows read back unchanged");
  Check(WriteBatch(again).bytes == written.bytes, "writing is stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Batch batch;
  AddWaitRow(batch);
  const Batch before = batch;
  if (const std::optional<BatchError> error = ReadBatch(bytes, batch)) {
    Check(batch == before, "a failed read leaves the batch alone");
    Check(error->line >= 1, "an error names a line");
    return 0;
  }
  Check(!batch.modified, "a read batch is not modified");
  CheckRoundTrip(batch);
  if (batch.rows.empty()) return 0;
  const std::size_t row = size % batch.rows.size();
  MoveRowsUp(batch, std::vector<std::size_t>{row});
  EditItemText(batch, row, "説明①");
  CheckRoundTrip(batch);
  EditItemText(batch, 0, "𠮷 ☃");
  CheckRoundTrip(batch);
  return 0;
}
