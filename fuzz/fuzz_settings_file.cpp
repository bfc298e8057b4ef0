// Reads arbitrary bytes as a settings file and as a saved result row. A file that reads must
// write back into bytes that read again, and writing what was read back must give the same
// bytes once more: what the writer produces is what the reader takes. What it produces, cut
// short anywhere after its version marker, is refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/safe_relative_path.h"
#include "core/rows/stored_row.h"
#include "core/syncset/settings_reader.h"
#include "core/syncset/settings_writer.h"

namespace {

using namespace kovalt;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "settings file invariant broken: %s\n", what);
    std::abort();
  }
}

// Every row, in array order, with its times kept: nothing of the list is left out.
SettingsWriteOptions KeepWholeList(const SyncSet& set) {
  SettingsWriteOptions options;
  options.save_list = true;
  options.leave_date = true;
  std::vector<std::size_t> all(set.doc.rows.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  options.shown_rows = std::move(all);
  return options;
}

void FuzzSettings(std::string_view bytes, bool view_pos_save) {
  const SettingsReadOptions options{view_pos_save};
  SyncSet first;
  const std::optional<SettingsError> error = ReadSettings(bytes, options, first);
  if (error) {
    Check(error->offset <= bytes.size(), "error offset inside the file");
    Check(first == SyncSet(), "a failed read leaves the set alone");
    return;
  }
  for (const CResultRow& row : first.doc.rows) {
    Check(IsSafeRelativePath(row.relative_path.String()), "no unsafe row path is loaded");
  }
  const std::string written = WriteSettings(first, KeepWholeList(first));
  SyncSet second;
  Check(!ReadSettings(written, options, second), "written bytes read back");
  // A written file ends with at least kLeastTail bytes after its version marker, each of
  // which the marker promises: losing any of them makes the file unreadable.
  constexpr std::size_t kLeastTail = 105;
  const std::size_t lost = 1 + bytes.size() % kLeastTail;
  SyncSet cut;
  Check(ReadSettings(std::string_view(written).substr(0, written.size() - lost), options, cut)
            .has_value(),
        "a file cut short of its end is refused");
  Check(second.doc.folders.size() == first.doc.folders.size(), "folders read back");
  Check(second.doc.rows.size() == first.doc.rows.size(), "rows read back");
  Check(WriteSettings(second, KeepWholeList(second)) == written, "writing is stable");
}

void FuzzRow(std::string_view bytes) {
  if (bytes.size() < kStoredRowSize) return;
  const CResultRow row = LoadStoredRow(bytes.substr(0, kStoredRowSize));
  const StoredRow stored = StoreRow(row);
  const CResultRow again = LoadStoredRow({stored.data(), stored.size()});
  const StoredRow stored_again = StoreRow(again);
  Check(stored == stored_again, "a stored row is a fixed point");
  const CResultRow saved = PrepareRowForSave(row, row.list_position, row.folder_flag != 0);
  Check((saved.action_code & ~0x0Fu) == 0, "outcome bits cleared");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FuzzSettings(bytes, size % 2 == 0);
  FuzzRow(bytes);
  return 0;
}
