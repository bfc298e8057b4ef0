// Name handling that runs once per listed entry: case folding and UTF-16 measuring.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

namespace {

// Builds 1000 distinct paths numbered 0 to 999, with uppercase letters in each. With japanese set,
// the paths mix Japanese text with an ASCII extension.
std::vector<std::string> Names(bool japanese) {
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    names.push_back(japanese ? "/資料/報告書_" + std::to_string(i) + "版.TXT"
                             : "/src/Module_" + std::to_string(i) + "/Source.CPP");
  }
  return names;
}

void BM_FoldCase(benchmark::State& state) {
  const auto names = Names(state.range(0) != 0);
  for (auto _ : state) {
    // DoNotOptimize keeps each result, so the compiler cannot drop the call.
    for (const auto& n : names) benchmark::DoNotOptimize(kovalt::text::FoldCase(n));
  }
  // Counts one item per name, 1000 per iteration, so the reported rate is names per second.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
// Arg 0 runs the ASCII names, Arg 1 the Japanese ones.
BENCHMARK(BM_FoldCase)->Arg(0)->Arg(1);

void BM_Utf16Length(benchmark::State& state) {
  // Only the Japanese set is measured, where characters take several UTF-8 bytes each.
  const auto names = Names(true);
  for (auto _ : state) {
    for (const auto& n : names) benchmark::DoNotOptimize(kovalt::text::Utf16Length(n));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_Utf16Length);

}  // namespace
