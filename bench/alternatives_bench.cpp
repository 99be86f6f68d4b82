// The best fit of each order, beside the nearest-value design of the same
// choice as its reference: each benchmark reports its time per design in
// milliseconds ("ms", to hold within 10) and as a ratio to the reference
// ("x_nearest"). The 1 % table, the densest, makes the largest search.
// The 10th-order cascade designs, whole (tables read, values chosen, figures
// computed) with the best fit, print `of_goal`: their time as a fraction of
// the goal of 20 ms (at most 1 meets it).
#include <benchmark/benchmark.h>

#include <chrono>

#include "alternatives/alternative_design.h"
#include "files/data_directory.h"

namespace {

using Clock = std::chrono::steady_clock;

zeld::DesignChoice choice_of(zeld::Fit fit) {
  zeld::DesignChoice choice;
  choice.alignment = zeld::Alignment::Butterworth;
  choice.fit = fit;
  return choice;
}

double seconds_per_design(zeld::FilterOrder order, zeld::Fit fit, int designs) {
  const auto data_directory = zeld::default_data_directory();
  const auto start = Clock::now();
  for (int i = 0; i < designs; ++i) {
    benchmark::DoNotOptimize(zeld::build_design(order, 1000, 1, choice_of(fit), data_directory));
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / designs;
}

void BM_BestFit(benchmark::State& bench, zeld::FilterOrder order) {
  const auto data_directory = zeld::default_data_directory();
  const auto start = Clock::now();
  std::int64_t designs = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(
        zeld::build_design(order, 1000, 1, choice_of(zeld::Fit::Best), data_directory));
    ++designs;
  }
  const double best =
      std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(designs);
  const double nearest = seconds_per_design(order, zeld::Fit::Nearest, 50);
  bench.counters["ms"] = best * 1e3;
  bench.counters["x_nearest"] = best / nearest;
}
BENCHMARK_CAPTURE(BM_BestFit, FirstOrder, zeld::FilterOrder::First)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BestFit, SecondOrder, zeld::FilterOrder::Second)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BestFit, ThirdOrder, zeld::FilterOrder::Third)->Unit(benchmark::kMillisecond);

// A 10th-order design on the cascade from the 1 % table: Chebyshev in
// Sallen-Key stages with gain (six searched parts a pair), Bessel in
// multiple-feedback ones.
void BM_TenthOrderBestFit(benchmark::State& bench, zeld::Alignment alignment,
                          zeld::Topology topology) {
  const auto data_directory = zeld::default_data_directory();
  zeld::DesignChoice choice;
  choice.alignment = alignment;
  choice.topology = topology;
  choice.gain = 10;
  choice.fit = zeld::Fit::Best;
  const auto start = Clock::now();
  for (auto _ : bench) {
    benchmark::DoNotOptimize(zeld::build_cascade_design(10, 1000, 1, choice, data_directory));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count() /
                         static_cast<double>(bench.iterations());
  bench.counters["ms"] = seconds * 1e3;
  bench.counters["of_goal"] = seconds / 20e-3;
}
BENCHMARK_CAPTURE(BM_TenthOrderBestFit, ChebyshevSallenKey, zeld::Alignment::Chebyshev,
                  zeld::Topology::SallenKey)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TenthOrderBestFit, BesselMfb, zeld::Alignment::Bessel, zeld::Topology::Mfb)
    ->Unit(benchmark::kMillisecond);

// The default design of a 10th-order filter beyond the classic circuits: E12
// capacitors first at each stage's own impedance, the best fit on the whole
// response, the gain placed where it does least harm. `of_goal` against 20 ms.
void BM_TenthOrderDefault(benchmark::State& bench, zeld::Alignment alignment, double gain) {
  const auto data_directory = zeld::default_data_directory();
  zeld::DesignChoice choice;
  choice.alignment = alignment;
  choice.gain = gain;
  choice.fit = zeld::Fit::Best;
  choice.capacitors = zeld::CapacitorSeries::E12;
  choice.impedance_per_stage = true;
  const auto start = Clock::now();
  for (auto _ : bench) {
    benchmark::DoNotOptimize(zeld::build_cascade_design(10, 1000, 1, choice, data_directory));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count() /
                         static_cast<double>(bench.iterations());
  bench.counters["ms"] = seconds * 1e3;
  bench.counters["of_goal"] = seconds / 20e-3;
}
BENCHMARK_CAPTURE(BM_TenthOrderDefault, Butterworth, zeld::Alignment::Butterworth, 1.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TenthOrderDefault, ChebyshevGain10, zeld::Alignment::Chebyshev, 10.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
