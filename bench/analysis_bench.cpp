// The analysis against its goals. Each benchmark prints `of_goal`, its time
// as a fraction of the goal (at most 1 meets it), beside a reference run:
// - a -3 dB search (goal 20 us) beside one nodal solve;
// - a spread of 100,000 samples (goal 1 s) on one thread and on all;
// - an AC sweep beside ngspice running the exported netlist as a whole
//   process (goal: ngspice 100 times slower): the netlist's own 6001 points,
//   and the 201 points of `zeld analyze --sweep`.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "analysis/netlist.h"
#include "analysis/spread.h"
#include "analysis/sweep.h"

namespace {

using Clock = std::chrono::steady_clock;

// The third order's chosen values at 1 kHz with 5 % parts.
zeld::PartValues third_order() {
  zeld::PartValues v;
  v.r = {0, 1.8e3, 1.8e3, 1.8e3, 1.8e3, 3.6e3};
  v.c = {0, 120e-9, 160e-9, 82e-9};
  return v;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_NodalSolve(benchmark::State& bench) {
  const zeld::AcResponse response(make_circuit(zeld::FilterOrder::Third, third_order()));
  double f = 500;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(response.transfer(f));
    f = f < 600 ? f + 1 : 500;
  }
}

void BM_F3dbSearch(benchmark::State& bench) {
  zeld::AcResponse response(make_circuit(zeld::FilterOrder::Third, third_order()));
  zeld::PartValues values = third_order();
  const auto start = Clock::now();
  for (auto _ : bench) {
    values.r[1] = values.r[1] < 1.85e3 ? values.r[1] + 1 : 1.75e3;  // a new circuit each time
    response.set_values(values);
    benchmark::DoNotOptimize(response.f_3db_hz());
  }
  bench.counters["of_goal"] =
      seconds_since(start) / static_cast<double>(bench.iterations()) / 20e-6;
}

zeld::SpreadFigures spread_on(int threads) {
  zeld::SpreadRequest request;
  request.samples = 100000;
  request.resistor_tolerance_pct = 5;
  request.threads = threads;
  return zeld::compute_spread(zeld::FilterOrder::Third, third_order(), {}, 1000, request);
}

void BM_Spread100k(benchmark::State& bench) {
  const int threads = static_cast<int>(bench.range(0));
  const zeld::SpreadFigures one_core = spread_on(1);
  const auto start = Clock::now();
  zeld::SpreadFigures figures;
  for (auto _ : bench) figures = spread_on(threads);
  bench.counters["of_goal"] = seconds_since(start) / static_cast<double>(bench.iterations()) / 1.0;
  bench.counters["threads"] = threads;
  const auto& a = figures.f_3db_hz;
  const auto& b = one_core.f_3db_hz;
  if (a.min != b.min || a.p50 != b.p50 || a.max != b.max ||
      figures.gain_db_at_cutoff.p5 != one_core.gain_db_at_cutoff.p5) {
    bench.SkipWithError("the figures differ from those of one thread");
  }
}

void BM_SweepBesideNgspice(benchmark::State& bench) {
  const int points = static_cast<int>(bench.range(0));
  const double fc = 1000;
  const zeld::Circuit circuit = zeld::make_circuit(zeld::FilterOrder::Third, third_order());
  const zeld::AcResponse response(circuit);
  const auto netlist = std::filesystem::temp_directory_path() / "zeld-bench.cir";
  std::ofstream(netlist) << zeld::spice_netlist(circuit, {}, {"bench", fc});
  const std::string command = "ngspice -b '" + netlist.string() + "' >/dev/null 2>&1";
  double zeld_seconds = 0;
  double ngspice_seconds = 0;
  for (auto _ : bench) {
    auto start = Clock::now();
    if (points == 6001) {  // the netlist's .ac dec 1000 from fc/1000 to 1000 fc
      benchmark::DoNotOptimize(zeld::log_sweep(response, fc / 1000, fc * 1000, points));
    } else {
      benchmark::DoNotOptimize(zeld::log_sweep(response, fc / 100, fc * 100, points));
    }
    zeld_seconds += seconds_since(start);
    start = Clock::now();
    if (std::system(command.c_str()) != 0) {
      bench.SkipWithError("ngspice did not run (Debian package ngspice)");
      break;
    }
    ngspice_seconds += seconds_since(start);
  }
  std::filesystem::remove(netlist);
  const double ratio = ngspice_seconds / zeld_seconds;
  bench.counters["ngspice_over_zeld"] = ratio;
  bench.counters["of_goal"] = 100 / ratio;
}

BENCHMARK(BM_NodalSolve);
BENCHMARK(BM_F3dbSearch);
BENCHMARK(BM_Spread100k)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_SweepBesideNgspice)
    ->Arg(6001)
    ->Arg(201)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
