// The bytes the terminal front-end writes, and how long it takes to make
// them: a whole schematic in symbol (character) mode, the main menu, and the
// echo of one typed key, which must write that one cell and no more.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/screens.h"
#include "console/console.h"
#include "report/schematic.h"
#include "terminal/terminal_frame.h"
#include "terminal/terminal_writer.h"

namespace {

using zeld::ColourForm;
using zeld::Console;
using zeld::FrameSettings;
using zeld::Key;
using zeld::KeyKind;
using zeld::ScreenWriter;

FrameSettings terminal_of(int rows) {
  FrameSettings settings;
  settings.terminal_columns = 80;
  settings.terminal_rows = rows;
  return settings;
}

ScreenWriter new_writer() {
  return ScreenWriter(ColourForm::TrueColour, {"\x1b[?25l", "\x1b[?25h", ""});
}

// Presents the screen at every key wait, as the terminal does, and types
// the keys it is given.
class PresentingFrontend : public zeld::Frontend {
 public:
  explicit PresentingFrontend(std::vector<Key> keys) : keys_(std::move(keys)) {}
  Key read_key(const Console& screen) override {
    writes.push_back(writer_.update(zeld::build_frame(screen, terminal_of(25))));
    if (next_ == keys_.size()) throw zeld::ProgramEnd{1, "no more keys"};
    return keys_[next_++];
  }
  void beep() override {}
  std::vector<std::string> writes;

 private:
  ScreenWriter writer_ = new_writer();
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

void BM_SchematicInSymbols(benchmark::State& bench, zeld::FilterOrder order) {
  PresentingFrontend frontend({});
  Console console(frontend);
  const zeld::PassState state;
  std::size_t bytes = 0;
  for (auto _ : bench) {
    zeld::draw_schematic(order, console, state);
    ScreenWriter writer = new_writer();
    const std::string out = writer.update(zeld::build_frame(console, terminal_of(30)));
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_SchematicInSymbols, FirstOrder, zeld::FilterOrder::First);
BENCHMARK_CAPTURE(BM_SchematicInSymbols, SecondOrder, zeld::FilterOrder::Second);
BENCHMARK_CAPTURE(BM_SchematicInSymbols, ThirdOrder, zeld::FilterOrder::Third);

// The main menu drawn and shown, then one key typed at its answer field.
void BM_MenuAndOneKeystroke(benchmark::State& bench) {
  std::size_t menu_bytes = 0;
  std::size_t keystroke_bytes = 0;
  for (auto _ : bench) {
    PresentingFrontend frontend({Key{KeyKind::Character, '1'}, Key{KeyKind::Enter, 0}});
    Console console(frontend);
    zeld::PassState state;
    zeld::show_main_menu(console, state);
    menu_bytes = frontend.writes.at(0).size();
    keystroke_bytes = frontend.writes.at(1).size();
    benchmark::DoNotOptimize(state.menu_selection);
  }
  bench.counters["menu_bytes"] = static_cast<double>(menu_bytes);
  bench.counters["keystroke_bytes"] = static_cast<double>(keystroke_bytes);
}
BENCHMARK(BM_MenuAndOneKeystroke);

// The frame of the third-order result screen in cells, built again while
// nothing changed (as at every present of a key wait), side by side with
// the frame after a key's echo changed one cell. The ratio is what a
// present of an unchanged picture costs against one that draws it anew.
void BM_ResultScreenFrameUnchangedAgainstChanged(benchmark::State& bench) {
  PresentingFrontend frontend({});
  Console console(frontend);
  zeld::draw_schematic(zeld::FilterOrder::Third, console, zeld::PassState{});
  const FrameSettings settings = terminal_of(30);
  using Clock = std::chrono::steady_clock;
  Clock::duration unchanged{};
  Clock::duration changed{};
  std::uint8_t glyph = 'a';
  for (auto _ : bench) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(zeld::build_frame(console, settings).cells.data());
    const auto middle = Clock::now();
    console.canvas().print_glyph(30, 60, glyph, 14);
    glyph = glyph == 'z' ? 'a' : static_cast<std::uint8_t>(glyph + 1);
    benchmark::DoNotOptimize(zeld::build_frame(console, settings).cells.data());
    const auto end = Clock::now();
    unchanged += middle - start;
    changed += end - middle;
  }
  bench.counters["unchanged_to_changed"] =
      static_cast<double>(unchanged.count()) / static_cast<double>(changed.count());
}
BENCHMARK(BM_ResultScreenFrameUnchangedAgainstChanged);

}  // namespace
