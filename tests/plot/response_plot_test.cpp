#include "plot/response_plot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analytic_response.h"

namespace zeld {
namespace {

using testing::first_order_plot;

TEST(FrequencyLabel, KeepsTheNumberBetweenOneAndAThousand) {
  struct Case {
    double hz;
    const char* label;
  };
  const Case cases[] = {
      {0.5, "0.5 Hz"},   {10, "10 Hz"},     {100, "100 Hz"},        {999.9, "1 kHz"},
      {1000, "1 kHz"},   {2200, "2.2 kHz"}, {1.5915e4, "15.9 kHz"}, {1e5, "100 kHz"},
      {999999, "1 MHz"}, {1e6, "1 MHz"},    {1.08e8, "108 MHz"},    {960, "960 Hz"},
  };
  for (const Case& c : cases) EXPECT_EQ(frequency_label(c.hz), c.label) << c.hz;
}

TEST(DecadeTicks, ArePowersOfTenWithinTheAxis) {
  EXPECT_EQ(decade_ticks(10, 1e5), (std::vector<double>{10, 100, 1e3, 1e4, 1e5}));
  EXPECT_EQ(decade_ticks(15, 9000), (std::vector<double>{100, 1e3}));
  // An end that rounding puts a hair off its decade still counts.
  EXPECT_EQ(decade_ticks(std::pow(10.0, 1.0000000001), 99.9), (std::vector<double>{10}));
  EXPECT_TRUE(decade_ticks(200, 900).empty());
}

TEST(LogSpacedFrequencies, RunFromEndToEndInEqualRatios) {
  const auto hz = log_spaced_frequencies(10, 1e4, 4);
  ASSERT_EQ(hz.size(), 4u);
  EXPECT_DOUBLE_EQ(hz[0], 10);
  EXPECT_DOUBLE_EQ(hz[1], 100);
  EXPECT_DOUBLE_EQ(hz[2], 1000);
  EXPECT_EQ(hz[3], 1e4);
}

TEST(DecibelScale, HoldsEveryMagnitudeInRoundSteps) {
  struct Case {
    const char* what;
    double peak_db, floor_db;
    int max_ticks;
    double top, bottom, step;
  };
  const Case cases[] = {
      {"a pass band at 0 dB", 0, -40.0004, 11, 0, -45, 5},
      {"a pass band a few thousandths of a dB above 0 dB", 0.003, -40.0004, 11, 0, -45, 5},
      {"fewer ticks take larger steps", 0, -40.0004, 4, 0, -60, 20},
      {"a resonance peak above 0 dB", 6.3, -38, 10, 10, -40, 10},
      {"a deep stop band is cut 100 dB down", 0, -180, 12, 0, -100, 10},
      {"a flat response still spans a step", -3, -3, 10, 0, -5, 5},
  };
  for (const Case& c : cases) {
    ResponsePlot plot = first_order_plot(1000, 2);
    plot.curves[0].magnitude_db = {c.peak_db, c.floor_db};
    const DecibelScale scale = decibel_scale(plot, c.max_ticks);
    EXPECT_EQ(scale.top_db, c.top) << c.what;
    EXPECT_EQ(scale.bottom_db, c.bottom) << c.what;
    EXPECT_EQ(scale.step_db, c.step) << c.what;
  }
}

TEST(DecibelScale, TicksRunFromTheTopDown) {
  EXPECT_EQ((DecibelScale{-30, 0, 10}.ticks()), (std::vector<double>{0, -10, -20, -30}));
}

TEST(ValueAt, InterpolatesInLogFrequency) {
  const std::vector<double> hz = {10, 100, 1000};
  const std::vector<double> db = {0, -20, -60};
  EXPECT_EQ(value_at(hz, db, 100), -20);
  EXPECT_DOUBLE_EQ(*value_at(hz, db, std::sqrt(10.0) * 100), -40);  // half way in log
  EXPECT_EQ(value_at(hz, db, 10), 0);
  EXPECT_EQ(value_at(hz, db, 1000), -60);
  EXPECT_FALSE(value_at(hz, db, 9.99));
  EXPECT_FALSE(value_at(hz, db, 1000.1));
  EXPECT_FALSE(value_at(hz, {1, 2}, 100));
}

TEST(CheckPlot, RefusesWhatCannotBeDrawn) {
  struct Case {
    const char* what;
    void (*spoil)(ResponsePlot&);
  };
  const Case cases[] = {
      {"a reversed axis", [](ResponsePlot& p) { p.low_hz = 1e6; }},
      {"a zero axis end", [](ResponsePlot& p) { p.low_hz = 0; }},
      {"one frequency", [](ResponsePlot& p) { p.frequencies_hz.resize(1); }},
      {"frequencies out of order",
       [](ResponsePlot& p) { std::swap(p.frequencies_hz[0], p.frequencies_hz[1]); }},
      {"a magnitude short of the frequencies",
       [](ResponsePlot& p) { p.curves[0].magnitude_db.pop_back(); }},
      {"a phase short of the frequencies",
       [](ResponsePlot& p) { p.curves[0].phase_deg.pop_back(); }},
      {"a magnitude not finite", [](ResponsePlot& p) { p.curves[0].magnitude_db[3] = -HUGE_VAL; }},
      {"a colour off the palette", [](ResponsePlot& p) { p.curves[0].colour = 16; }},
      {"a band short of the frequencies",
       [](ResponsePlot& p) {
         p.band = ResponseBand{"b", 7, {0}, {0}};
       }},
      {"a level not finite", [](ResponsePlot& p) { p.level_db = HUGE_VAL; }},
      {"a cutoff at 0 Hz", [](ResponsePlot& p) { p.cutoff_hz = 0.0; }},
      {"nothing to draw", [](ResponsePlot& p) { p.curves.clear(); }},
  };
  for (const Case& c : cases) {
    ResponsePlot plot = first_order_plot(1000, 11);
    EXPECT_NO_THROW(check_plot(plot));
    c.spoil(plot);
    EXPECT_THROW(check_plot(plot), PlotError) << c.what;
  }
  ResponsePlot without_phase = first_order_plot(1000, 11);
  without_phase.curves[0].phase_deg.clear();
  EXPECT_NO_THROW(check_plot(without_phase));
}

}  // namespace
}  // namespace zeld

namespace zeld {
namespace {

// The phase axis in whole 45 or 90 degree steps however long the phase, never
// PLplot's own 100 or 200.
TEST(PhaseScale, StepsOfFortyFiveNinetyOrMultiplesOfAHalfTurn) {
  const struct {
    double low, high;
    PhaseScale scale;
  } cases[] = {
      {-90, 0, {-90, 0, 45}},      // a second-order low-pass
      {-270, 0, {-270, 0, 45}},    // third
      {-450, 0, {-450, 0, 90}},    // fifth: PLplot chose 100
      {-720, 0, {-720, 0, 180}},   // eighth: PLplot chose 200
      {-1800, 0, {-1800, 0, 360}},  // tenth and beyond
      {0, 180, {0, 180, 45}},      // a high-pass leads
      {-10, 5, {-45, 45, 45}},
  };
  for (const auto& c : cases) {
    const PhaseScale scale = phase_scale(c.low, c.high);
    EXPECT_EQ(scale.step_deg, c.scale.step_deg) << c.low;
    EXPECT_EQ(scale.bottom_deg, c.scale.bottom_deg) << c.low;
    EXPECT_EQ(scale.top_deg, c.scale.top_deg) << c.low;
    EXPECT_LE((scale.top_deg - scale.bottom_deg) / scale.step_deg, 6) << c.low;
    EXPECT_EQ(std::fmod(scale.step_deg, 45), 0) << c.low;
  }
}

// A long title in two lines broken at the comma nearest its middle, scaled
// down where even they would not fit; a short one as it is.
TEST(TitleLines, ALongTitleIsTwoLinesWithinTheRoom) {
  const std::string title =
      "Fifth-order Chebyshev (3 dB ripple) low-pass filter, Sallen-Key, gain 1, cutoff 1 kHz, "
      "ideal op-amp";
  const TitleLines fits = title_lines(title, 200);
  EXPECT_EQ(fits.first, title);
  EXPECT_TRUE(fits.second.empty());
  const TitleLines two = title_lines(title, 60);
  EXPECT_EQ(two.first, "Fifth-order Chebyshev (3 dB ripple) low-pass filter,");
  EXPECT_EQ(two.second, "Sallen-Key, gain 1, cutoff 1 kHz, ideal op-amp");
  EXPECT_EQ(two.scale, 1);
  // Narrower still: both lines smaller, the longer one just fitting.
  const TitleLines small = title_lines(title, 40);
  const double longest = static_cast<double>(small.first.size());
  EXPECT_DOUBLE_EQ(small.scale, 40.0 / longest);
  EXPECT_LE(small.scale * longest, 40.0);
}

}  // namespace
}  // namespace zeld
