// The analysis against its goals. Each benchmark prints `of_goal`, its time
// as a fraction of the goal (at most 1 meets it), beside a reference run:
// - a -3 dB search (goal 20 us) beside one nodal solve, of the third order
//   and of a tenth-order design;
// - a spread of 100,000 samples on one thread and on all (goal 1 s), and of
//   a tenth-order design on one thread (goal 2 s);
// - an AC sweep beside ngspice running the exported netlist as a whole
//   process (goal: ngspice 100 times slower): the sweep alone over the
//   netlist's own 6001 points and over the 201 points of `zeld analyze
//   --sweep`, and that whole command, CSV and all, within this process; the
//   command as a process of its own is timed beside them for its ratio alone,
//   with the floor of any process of the C++ library: reference_version,
//   which prints one line;
// - the tenth-order design's group delay, step and impulse figures and
//   noise (goal 1 ms each).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "analysis/classic_cascade.h"
#include "analysis/netlist.h"
#include "analysis/noise.h"
#include "analysis/spread.h"
#include "analysis/sweep.h"
#include "analysis/time_response.h"
#include "app/analyze_command.h"
#include "app/design_request.h"
#include "bench_support.h"
#include "files/data_directory.h"

namespace {

using zeld::bench::bin_directory;
using zeld::bench::Clock;
using zeld::bench::ran;
using zeld::bench::seconds_since;

// The third order's chosen values at 1 kHz with 5 % parts.
zeld::ClassicValues third_order() {
  zeld::ClassicValues v;
  v.r = {0, 1.8e3, 1.8e3, 1.8e3, 1.8e3, 3.6e3};
  v.c = {0, 120e-9, 160e-9, 82e-9};
  return v;
}

void BM_NodalSolve(benchmark::State& bench) {
  const zeld::AcResponse response(classic_circuit(zeld::FilterOrder::Third, third_order()));
  double f = 500;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(response.nodal_transfer(f));
    f = f < 600 ? f + 1 : 500;
  }
}

void BM_Transfer(benchmark::State& bench) {
  const zeld::AcResponse response(classic_circuit(zeld::FilterOrder::Third, third_order()));
  double f = 500;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(response.transfer(f));
    f = f < 600 ? f + 1 : 500;
  }
}

void BM_F3dbSearch(benchmark::State& bench) {
  zeld::AcResponse response(classic_circuit(zeld::FilterOrder::Third, third_order()));
  zeld::ClassicValues values = third_order();
  const auto start = Clock::now();
  for (auto _ : bench) {
    values.r[1] = values.r[1] < 1.85e3 ? values.r[1] + 1 : 1.75e3;  // a new circuit each time
    response.set_values(zeld::circuit_values(zeld::FilterOrder::Third, values));
    benchmark::DoNotOptimize(response.f_3db_hz());
  }
  bench.counters["of_goal"] =
      seconds_since(start) / static_cast<double>(bench.iterations()) / 20e-6;
}

// A tenth-order Butterworth low-pass at 1 kHz, 5 % parts, as `zeld design`
// makes it: five Sallen-Key pairs.
zeld::Cascade tenth_order() {
  zeld::DesignRequest request;
  request.order = 10;
  request.cutoff = "1000";
  request.tolerance = "5";
  request.data_directory = zeld::default_data_directory();
  request.choice.alignment = zeld::Alignment::Butterworth;
  request.alignment_given = true;
  zeld::DesignOutcome outcome;
  std::ostringstream err;
  if (zeld::design_for_request(request, outcome, err) != 0) throw std::runtime_error(err.str());
  return outcome.cascade;
}

void BM_F3dbSearchTenthOrder(benchmark::State& bench) {
  const zeld::Circuit circuit = zeld::make_circuit(tenth_order(), zeld::ValueSet::Chosen);
  zeld::AcResponse response(circuit);
  std::vector<double> values = circuit.values;
  const double first = values[0];
  double seconds = 0;
  for (auto _ : bench) {
    values[0] = values[0] < first * 1.05 ? values[0] * 1.0001 : first;  // a new circuit each time
    response.set_values(values);
    const auto start = Clock::now();
    benchmark::DoNotOptimize(response.f_3db_hz());
    seconds += seconds_since(start);
  }
  bench.counters["of_goal"] = seconds / static_cast<double>(bench.iterations()) / 20e-6;
}

// The tenth-order design in time and in noise: its group delay over the pass
// band, its step and impulse figures, its noise over the default band (goal
// 1 ms each).
void BM_TenthOrderGroupDelay(benchmark::State& bench) {
  const zeld::AcResponse response(zeld::make_circuit(tenth_order(), zeld::ValueSet::Chosen));
  const double f_3db = response.f_3db_hz();
  double seconds = 0;
  for (auto _ : bench) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(zeld::group_delay_figures(response, f_3db));
    seconds += seconds_since(start);
  }
  bench.counters["of_goal"] = seconds / static_cast<double>(bench.iterations()) / 1e-3;
}

void BM_TenthOrderStepResponse(benchmark::State& bench) {
  const zeld::AcResponse response(zeld::make_circuit(tenth_order(), zeld::ValueSet::Chosen));
  double seconds = 0;
  for (auto _ : bench) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(zeld::time_figures(response));
    seconds += seconds_since(start);
  }
  bench.counters["of_goal"] = seconds / static_cast<double>(bench.iterations()) / 1e-3;
}

void BM_TenthOrderNoise(benchmark::State& bench) {
  const zeld::Circuit circuit = zeld::make_circuit(tenth_order(), zeld::ValueSet::Chosen);
  zeld::NoiseSources sources;
  sources.opamp_en_v = 5e-9;
  sources.opamp_in_a = 0.7e-12;
  double seconds = 0;
  for (auto _ : bench) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(zeld::noise_figures(circuit, {}, sources, 10, 10000));
    seconds += seconds_since(start);
  }
  bench.counters["of_goal"] = seconds / static_cast<double>(bench.iterations()) / 1e-3;
}

void BM_Spread100kTenthOrder(benchmark::State& bench) {
  const zeld::Circuit circuit = zeld::make_circuit(tenth_order(), zeld::ValueSet::Chosen);
  zeld::SpreadRequest request;
  request.samples = 100000;
  request.resistor_tolerance_pct = 5;
  request.threads = 1;
  const auto start = Clock::now();
  for (auto _ : bench) benchmark::DoNotOptimize(zeld::compute_spread(circuit, {}, 1000, request));
  bench.counters["of_goal"] = seconds_since(start) / static_cast<double>(bench.iterations()) / 2.0;
}

zeld::SpreadFigures spread_on(int threads) {
  zeld::SpreadRequest request;
  request.samples = 100000;
  request.resistor_tolerance_pct = 5;
  request.threads = threads;
  return zeld::compute_spread(classic_circuit(zeld::FilterOrder::Third, third_order()), {}, 1000,
                              request);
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
  const zeld::Circuit circuit = zeld::classic_circuit(zeld::FilterOrder::Third, third_order());
  const zeld::AcResponse response(circuit);
  const auto netlist = std::filesystem::temp_directory_path() / "zeld-bench.cir";
  std::ofstream(netlist) << zeld::spice_netlist(circuit, {}, {"bench", fc});
  const std::vector<std::string> ngspice{"ngspice", "-b", netlist.string()};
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
    if (!ran(ngspice)) {
      bench.SkipWithError("ngspice did not run (Debian package ngspice)");
      break;
    }
    ngspice_seconds += seconds_since(start);
  }
  std::filesystem::remove(netlist);
  const double ratio = ngspice_seconds / zeld_seconds;
  const double iterations = static_cast<double>(bench.iterations());
  bench.counters["zeld_us"] = zeld_seconds / iterations * 1e6;
  bench.counters["ngspice_us"] = ngspice_seconds / iterations * 1e6;
  bench.counters["ngspice_over_zeld"] = ratio;
  bench.counters["of_goal"] = 100 / ratio;
}

// `zeld analyze --order 3 --cutoff 1000 --tolerance 5 --sweep`: the design
// from its tables, the figures, both sweeps and the CSV.
void BM_AnalyzeSweepBesideNgspice(benchmark::State& bench) {
  const std::filesystem::path bin = bin_directory();
  zeld::AnalyzeRequest request;
  request.design.order = 3;
  request.design.cutoff = "1000";
  request.design.tolerance = "5";
  request.design.data_directory = zeld::default_data_directory();
  request.sweep = "";
  const auto netlist = std::filesystem::temp_directory_path() / "zeld-bench-analyze.cir";
  std::ostringstream err;
  {
    std::ofstream file(netlist);
    const zeld::SpiceRequest spice{request.design, {}, false, std::nullopt};
    if (zeld::run_spice_command(spice, file, err) != 0) bench.SkipWithError(err.str().c_str());
  }
  const std::vector<std::string> zeld{
      (bin / "zeld").string(), "analyze", "--order", "3", "--cutoff", "1000",
      "--tolerance",           "5",       "--sweep"};
  const std::vector<std::string> ngspice{"ngspice", "-b", netlist.string()};
  const std::vector<std::string> floor{(bin / "reference_version").string()};
  double command_seconds = 0;
  double process_seconds = 0;
  double floor_seconds = 0;
  double ngspice_seconds = 0;
  std::size_t bytes = 0;
  for (auto _ : bench) {
    auto start = Clock::now();
    std::ostringstream out;
    if (zeld::run_analyze_command(request, out, err) != 0) {
      bench.SkipWithError(err.str().c_str());
      break;
    }
    bytes = out.str().size();
    command_seconds += seconds_since(start);
    start = Clock::now();
    if (!ran(zeld)) {
      bench.SkipWithError("zeld analyze failed");
      break;
    }
    process_seconds += seconds_since(start);
    start = Clock::now();
    if (!ran(floor)) {
      bench.SkipWithError("reference_version did not run");
      break;
    }
    floor_seconds += seconds_since(start);
    start = Clock::now();
    if (!ran(ngspice)) {
      bench.SkipWithError("ngspice did not run (Debian package ngspice)");
      break;
    }
    ngspice_seconds += seconds_since(start);
  }
  std::filesystem::remove(netlist);
  const double iterations = static_cast<double>(bench.iterations());
  bench.counters["command_us"] = command_seconds / iterations * 1e6;
  bench.counters["process_us"] = process_seconds / iterations * 1e6;
  bench.counters["floor_us"] = floor_seconds / iterations * 1e6;
  bench.counters["ngspice_us"] = ngspice_seconds / iterations * 1e6;
  bench.counters["csv_bytes"] = static_cast<double>(bytes);
  bench.counters["ngspice_over_command"] = ngspice_seconds / command_seconds;
  bench.counters["ngspice_over_process"] = ngspice_seconds / process_seconds;
  bench.counters["ngspice_over_floor"] = ngspice_seconds / floor_seconds;
  bench.counters["of_goal"] = 100 / (ngspice_seconds / command_seconds);
}

BENCHMARK(BM_NodalSolve);
BENCHMARK(BM_Transfer);
BENCHMARK(BM_F3dbSearch);
BENCHMARK(BM_F3dbSearchTenthOrder);
BENCHMARK(BM_TenthOrderGroupDelay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenthOrderStepResponse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenthOrderNoise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Spread100kTenthOrder)->Unit(benchmark::kMillisecond)->Iterations(2);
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
BENCHMARK(BM_AnalyzeSweepBesideNgspice)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
