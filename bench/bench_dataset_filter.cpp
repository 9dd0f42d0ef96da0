// Switching an equality filter on a client dataset and walking the result:
// the cost follows the size of the result, not the size of the table.
//
//   bench_dataset_filter --benchmark_filter=Equality
//
// Arguments: table rows, rows per key value (result size).

#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using platform::TClientDataSet;
using platform::TFieldType;

namespace {

// One dataset per (rows, result size), built once: KEY = i % (rows / result),
// so every key value selects `result` rows; ID is a text key.
TClientDataSet& Table(int rows, int result) {
  static std::map<std::pair<int, int>, std::unique_ptr<TClientDataSet>> cache;
  auto& ds = cache[{rows, result}];
  if (!ds) {
    platform::TDataPacket packet;
    packet.Fields = {{"KEY", TFieldType::Integer}, {"ID", TFieldType::String, 12}, {"NAME", TFieldType::String, 40},
                     {"BORN", TFieldType::Date}};
    const int keys = rows / result;
    packet.Rows.reserve(rows);
    for (int i = 0; i < rows; ++i)
      packet.Rows.push_back({qint64(i % keys), QString::number(i % keys), QStringLiteral("Name %1").arg(i),
                             QDate(1950, 1, 1).addDays(i % 20000)});
    ds = std::make_unique<TClientDataSet>();
    ds->LoadFromPacket(packet);
    ds->SetIndexFieldNames("BORN");
    ds->SetFiltered(true);
    // Build the hash indexes outside the timed loops (once per field).
    ds->SetFilter("ID = '0' AND KEY = 0");
  }
  return *ds;
}

void Walk(TClientDataSet& ds, benchmark::State& state, int64_t& rows) {
  platform::TField* name = ds.FieldByName("NAME");
  while (!ds.Eof()) {
    benchmark::DoNotOptimize(name->Value());
    ++rows;
    ds.Next();
  }
}

// Switches the filter to the next key (format %1) and walks the rows, over
// and over.
void SwitchFilters(benchmark::State& state, const QString& format) {
  const int rows = int(state.range(0)), result = int(state.range(1));
  TClientDataSet& ds = Table(rows, result);
  const int keys = rows / result;
  int key = 0;
  int64_t walked = 0;
  for (auto _ : state) {
    ds.SetFilter(format.arg(key));
    Walk(ds, state, walked);
    key = (key + 7919) % keys;
  }
  state.SetItemsProcessed(walked);
  state.counters["result"] = result;
}

// "KEY = 'n'" (literal converted to the integer field), then walk.
void BM_EqualityFilterSwitch(benchmark::State& state) { SwitchFilters(state, QStringLiteral("KEY = '%1'")); }
BENCHMARK(BM_EqualityFilterSwitch)
    ->Args({10000, 10})
    ->Args({100000, 10})
    ->Args({10000, 1000})
    ->Args({100000, 1000})
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond);

// Two conditions, as the writer's group filters: answered from the smaller bucket.
void BM_EqualityAndFilterSwitch(benchmark::State& state) { SwitchFilters(state, QStringLiteral("ID = '%1' AND KEY = %1")); }
BENCHMARK(BM_EqualityAndFilterSwitch)->Args({10000, 10})->Args({100000, 10})->Iterations(10000)->Unit(benchmark::kMicrosecond);

// For comparison: a range filter scans the table on every switch.
void BM_RangeFilterSwitch(benchmark::State& state) { SwitchFilters(state, QStringLiteral("KEY >= %1 AND KEY <= %1")); }
BENCHMARK(BM_RangeFilterSwitch)->Args({10000, 10})->Args({100000, 10})->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
