// `zeld design --batch` beside the same designs one process each: 1000
// requests answered by one batch process, against 1000 `zeld design --json`
// processes started one after another, side by side in each iteration.
// Prints both times, their ratio ("processes_over_batch") and `of_goal`: the
// goal is a batch at least 50 times faster (at most 1 meets it).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

using zeld::bench::bin_directory;
using zeld::bench::Clock;
using zeld::bench::ran;
using zeld::bench::seconds_since;

constexpr int kRequests = 1000;

struct Request {
  int order;
  std::string cutoff;
  std::string tolerance;
};

// Every order and tolerance class over cutoffs spread evenly on a log scale
// from 10 Hz to 100 kHz: no two requests alike.
std::vector<Request> requests() {
  const char* tolerances[] = {"1", "5", "10"};
  std::vector<Request> made;
  for (int i = 0; i < kRequests; ++i) {
    const double cutoff = 10 * std::pow(1e4, static_cast<double>(i) / (kRequests - 1));
    made.push_back({i % 3 + 1, std::to_string(cutoff), tolerances[i / 3 % 3]});
  }
  return made;
}

void BM_BatchBesideProcesses(benchmark::State& bench) {
  const std::string zeld = (bin_directory() / "zeld").string();
  const std::vector<Request> all = requests();
  const auto input = std::filesystem::temp_directory_path() / "zeld-bench-batch.jsonl";
  {
    std::ofstream lines(input);
    for (const Request& r : all) {
      lines << R"({"order":)" << r.order << R"(,"cutoff":")" << r.cutoff << R"(","tolerance":")"
            << r.tolerance << "\"}\n";
    }
  }
  double batch_seconds = 0;
  double process_seconds = 0;
  for (auto _ : bench) {
    auto start = Clock::now();
    if (!ran({zeld, "design", "--batch"}, input.c_str())) {
      bench.SkipWithError("zeld design --batch failed");
      break;
    }
    batch_seconds += seconds_since(start);
    start = Clock::now();
    for (const Request& r : all) {
      if (!ran({zeld, "design", "--order", std::to_string(r.order), "--cutoff", r.cutoff,
                "--tolerance", r.tolerance, "--json"})) {
        bench.SkipWithError("zeld design --json failed");
        break;
      }
    }
    process_seconds += seconds_since(start);
  }
  std::filesystem::remove(input);
  const double iterations = static_cast<double>(bench.iterations());
  const double ratio = process_seconds / batch_seconds;
  bench.counters["batch_ms"] = batch_seconds / iterations * 1e3;
  bench.counters["processes_ms"] = process_seconds / iterations * 1e3;
  bench.counters["processes_over_batch"] = ratio;
  bench.counters["of_goal"] = 50 / ratio;
}
BENCHMARK(BM_BatchBesideProcesses)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1000 designs beyond the classic circuits, as they come by default (E12
// capacitors first, each stage's own impedance, the best fit, the gain where
// it does least harm): orders 1 to 10, every alignment, type and topology,
// gains 1 to 10, 10 Hz to 100 kHz, in one batch on one core. `of_goal`: the
// time against the goal of 5 s (at most 1 meets it).
void BM_DefaultDesignsInABatch(benchmark::State& bench) {
  const std::string zeld = (bin_directory() / "zeld").string();
  const auto input = std::filesystem::temp_directory_path() / "zeld-bench-defaults.jsonl";
  {
    const char* alignments[] = {"butterworth", "bessel", "chebyshev"};
    const char* types[] = {"lowpass", "highpass"};
    const char* topologies[] = {"sallen-key", "mfb"};
    const char* gains[] = {"1", "2", "3.3", "10"};
    std::ofstream lines(input);
    for (int i = 0; i < kRequests; ++i) {
      const double cutoff = 10 * std::pow(1e4, static_cast<double>(i) / (kRequests - 1));
      lines << R"({"order":)" << i % 10 + 1 << R"(,"cutoff":")" << cutoff
            << R"(","tolerance":"1","alignment":")" << alignments[i % 3] << R"(","type":")"
            << types[i / 3 % 2] << R"(","topology":")" << topologies[i / 7 % 2]
            << R"(","gain":")" << gains[i / 11 % 4] << "\"}\n";
    }
  }
  double seconds = 0;
  for (auto _ : bench) {
    const auto start = Clock::now();
    if (!ran({zeld, "design", "--batch"}, input.c_str())) {
      bench.SkipWithError("zeld design --batch failed");
      break;
    }
    seconds += seconds_since(start);
  }
  std::filesystem::remove(input);
  const double per_batch = seconds / static_cast<double>(bench.iterations());
  bench.counters["batch_s"] = per_batch;
  bench.counters["of_goal"] = per_batch / 5;
}
BENCHMARK(BM_DefaultDesignsInABatch)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
