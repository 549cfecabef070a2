// The C batch form against the models' own loop over the same numbers: what
// the library's layer (argument checks, slicing, copying the rows) costs.
#include <benchmark/benchmark.h>
#include <zorvindle/zorvindle.h>

#include <vector>

#include "models/lattice.hpp"
#include "models/oscillators.hpp"
#include "models/types.hpp"
#include "sample_numbers.hpp"

namespace zorvindle {
namespace {

// The first 4096 of the benchmark numbers at 30 steps.
constexpr std::size_t COUNT = 4096;
constexpr std::int32_t STEPS = 30;

template <bool oscillators>
void BM_ModelsLoop(benchmark::State& state) {
  // The sample holds 65536 values, so the resize keeps its first 4096. BM_CBatch cuts its copy the
  // same way, and the two timings compare only while both run on the same numbers.
  std::vector<std::uint64_t> numbers = zorvindle_bench::sample_numbers();
  numbers.resize(COUNT);
  std::vector<summary_vector> rows(COUNT);
  for (auto _ : state) {
    for (std::size_t k = 0; k < COUNT; ++k) {
      state_vector ring;
      // The model is picked at compile time, so no branch on it runs inside the timed loop.
      if constexpr (oscillators) {
        run_oscillators(numbers[k], STEPS, ring);
      } else {
        run_lattice(numbers[k], STEPS, ring);
      }
      summarize_state(ring, rows[k]);
    }
    // Handing out the pointer makes the rows reachable from outside, and the clobber after it then
    // counts as a read of all memory. Without the pair the compiler could drop the stores, and the
    // work behind them.
    benchmark::DoNotOptimize(rows.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(COUNT));
}
BENCHMARK(BM_ModelsLoop<false>)->Name("BM_LatticeModelsLoop");
BENCHMARK(BM_ModelsLoop<true>)->Name("BM_OscillatorsModelsLoop");

template <bool oscillators>
void BM_CBatch(benchmark::State& state) {
  std::vector<std::uint64_t> numbers = zorvindle_bench::sample_numbers();
  numbers.resize(COUNT);
  // One flat array with NODE_COUNT doubles for each number, 4096 * 8 = 32768 in all. The models'
  // loop holds the same amount as a vector of summary_vector.
  std::vector<double> rows(COUNT * NODE_COUNT);
  for (auto _ : state) {
    const int status = oscillators ? zorvindle_oscillators(numbers.data(), COUNT, STEPS, rows.data(), 1)
                                   : zorvindle_lattice(numbers.data(), COUNT, STEPS, rows.data(), 1);
    benchmark::DoNotOptimize(status);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(COUNT));
}
BENCHMARK(BM_CBatch<false>)->Name("BM_LatticeCBatch");
BENCHMARK(BM_CBatch<true>)->Name("BM_OscillatorsCBatch");

// The final states against their summaries, on 65536 numbers (the
// benchmark numbers 16 times): the states skip only the summary.
template <bool oscillators, bool states>
void BM_CBatch65536(benchmark::State& state) {
  const std::vector<std::uint64_t> sample = zorvindle_bench::sample_numbers();
  std::vector<std::uint64_t> numbers;
  while (numbers.size() < 65536) numbers.insert(numbers.end(), sample.begin(), sample.end());
  // Trims whatever the last insertion adds beyond 65536. The sample already has 65536 values, so
  // one insertion fills the vector and nothing is cut; a sample of 50000 would be inserted twice
  // and cut from 100000.
  numbers.resize(65536);
  std::vector<double> rows(numbers.size() * NODE_COUNT);
  // The entry point is chosen once, before timing, so the loop holds a single call for all four
  // variants. The conditional needs the four functions to share one signature.
  const auto function = oscillators ? (states ? zorvindle_oscillators_states : zorvindle_oscillators)
                                    : (states ? zorvindle_lattice_states : zorvindle_lattice);
  for (auto _ : state) {
    const int status = function(numbers.data(), numbers.size(), STEPS, rows.data(), 1);
    benchmark::DoNotOptimize(status);
    benchmark::ClobberMemory();
  }
  // An item is one number, not one of its NODE_COUNT values, so the rates read alike across this
  // file.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers.size()));
}
BENCHMARK(BM_CBatch65536<false, false>)->Name("BM_LatticeSummaries65536")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CBatch65536<false, true>)->Name("BM_LatticeStates65536")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CBatch65536<true, false>)->Name("BM_OscillatorsSummaries65536")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CBatch65536<true, true>)->Name("BM_OscillatorsStates65536")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorvindle
