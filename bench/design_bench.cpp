// One whole design of each order, its standard-value selections included.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "design/design_equations.h"
#include "files/data_directory.h"

namespace {

// The design never reads a key; its screen goes nowhere.
class SilentFrontend : public zeld::Frontend {
 public:
  zeld::Key read_key(const zeld::Console&) override { throw zeld::ProgramEnd{1, "no keys"}; }
  void beep() override {}
};

void design_one(benchmark::State& bench, zeld::FilterOrder order, float tolerance_pct) {
  SilentFrontend frontend;
  zeld::Console console(frontend);
  const std::filesystem::path data_directory = zeld::default_data_directory();
  for (auto _ : bench) {
    zeld::PassState state;
    state.sheet.cutoff_hz = 1000;
    state.sheet.tolerance_pct = tolerance_pct;
    zeld::design_filter(order, console, state, data_directory);
    benchmark::DoNotOptimize(state.sheet);
  }
}

void BM_FirstOrderDesign(benchmark::State& bench) {
  design_one(bench, zeld::FilterOrder::First, 1);
}
void BM_SecondOrderDesign(benchmark::State& bench) {
  design_one(bench, zeld::FilterOrder::Second, 1);
}
void BM_ThirdOrderDesign(benchmark::State& bench) {
  design_one(bench, zeld::FilterOrder::Third, 1);
}

BENCHMARK(BM_FirstOrderDesign);
BENCHMARK(BM_SecondOrderDesign);
BENCHMARK(BM_ThirdOrderDesign);

}  // namespace
