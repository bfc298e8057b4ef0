// The result list at a million rows: registration, sorting by the name and time modes, and
// rebuilding the shown items through a display filter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/syncset/result_list.h"
#include "core/syncset/result_sort.h"
#include "core/syncset/sync_set.h"

namespace {

// One million rows, built once and shared by every benchmark below.
constexpr std::size_t kRows = 1'000'000;

std::vector<kovalt::CResultRow> MakeRows() {
  std::vector<kovalt::CResultRow> rows;
  rows.reserve(kRows);
  // A fixed seed, so every run registers, sorts and filters the same rows.
  std::uint64_t x = 88172645463325252ULL;
  for (std::size_t i = 0; i < kRows; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    kovalt::CResultRow row;
    row.relative_path = "/Folder" + std::to_string(x % 2000) + "/資料_" + std::to_string(x % 99991) + ".TXT";
    row.base_stamp = kovalt::FormatRowStamp(1'600'000'000 + static_cast<std::int64_t>(x % 100'000'000));
    // Both stamps are equal, so sorting by time sees the base stamp alone.
    row.comp_stamp = row.base_stamp;
    row.base_size = x % 1'000'000;
    row.folder_letter = 'A';
    // Action codes run from 0 to 9.
    row.action_code = static_cast<std::uint32_t>(x % 10);
    row.result_text = "更新対象です。";
    row.action_text = "上書きコピーします。";
    rows.push_back(std::move(row));
  }
  return rows;
}

const std::vector<kovalt::CResultRow>& Rows() {
  // Built on the first call; every later call returns the same vector.
  static const std::vector<kovalt::CResultRow> rows = MakeRows();
  return rows;
}

void BM_RegisterRows(benchmark::State& state) {
  // With argument 1 the document already holds a copy of every row before each row is registered
  // again with rows_existed true.
  const bool rows_existed = state.range(0) != 0;
  kovalt::CKovaltDoc doc;
  for (auto _ : state) {
    // The document is reset and refilled outside the timing, so only the registration is measured.
    state.PauseTiming();
    doc = kovalt::CKovaltDoc();
    if (rows_existed) doc.rows = Rows();
    state.ResumeTiming();
    for (const kovalt::CResultRow& row : Rows()) kovalt::RegisterRow(doc, row, rows_existed);
    benchmark::DoNotOptimize(doc.rows.data());
  }
}
BENCHMARK(BM_RegisterRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SortRows(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  std::vector<kovalt::CResultRow> rows;
  for (auto _ : state) {
    state.PauseTiming();
    rows = Rows();  // the old copy is freed outside the timing
    state.ResumeTiming();
    kovalt::SortResultRows(rows, mode, false);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_SortRows)
    ->Arg(kovalt::kSortFileName)
    ->Arg(kovalt::kSortPath)
    ->Arg(kovalt::kSortBaseTime)
    ->Arg(kovalt::kSortResult)
    ->Arg(kovalt::kSortBaseSize)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_RefreshFiltered(benchmark::State& state) {
  // The copy is made once; every iteration refreshes the list from the same rows.
  std::vector<kovalt::CResultRow> rows = Rows();
  kovalt::ResultListModel list;
  list.set_filter(1);
  for (auto _ : state) benchmark::DoNotOptimize(list.Refresh(rows));
}
BENCHMARK(BM_RefreshFiltered)->Unit(benchmark::kMillisecond);

}  // namespace
