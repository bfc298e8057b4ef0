// The JSON forms of kovalt-cli's output: the result list at the end of a run, and a whole
// sync set for show --json.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cli/json_writer.h"
#include "core/rows/result_row.h"
#include "core/syncset/sync_set.h"

namespace kovalt::cli {

// Returns the seconds since 1970 that a row's time text stands for (local time, to the
// minute), or nullopt when the text holds no time (blank, or "--/--/--,-:-" in a saved list).
std::optional<std::int64_t> StampSeconds(const RowStamp& stamp);

// Writes one row: path, folder (letter), is_folder, result, action, code, base_time,
// comp_time (seconds since 1970 or null), base_time_text, comp_time_text, base_size,
// comp_size.
void WriteRowJson(JsonWriter& json, const CResultRow& row);

// Writes {"folders": [...], "list_kind": n, "rows": [...]}: the folder list (address, folder
// letter, null for the base, and check mark) and the shown rows in list order.
void WriteListJson(JsonWriter& json, const std::vector<CChkString>& folders,
                   std::int32_t list_kind, const std::vector<CResultRow>& rows,
                   std::span<const std::size_t> shown);

// Writes every member of the sync set, named as the sync set model names them, with the
// saved result list as "result_rows".
void WriteSetJson(JsonWriter& json, const SyncSet& set);

}  // namespace kovalt::cli
