#include "alternatives/cascade_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "alternatives/cascade_best_fit.h"
#include "alternatives/tables.h"
#include "cascade/prototype.h"
#include "nodal_solver.h"

namespace zeld {
namespace {

using testing::built_table;

struct Case {
  Alignment alignment;
  FilterType type;
  Topology topology;
  int order;
  double gain;
  CapacitorSeries capacitors = CapacitorSeries::None;
  double cutoff_hz = 1000;
  double ripple_db = 0.5;
  double level = 1750;
  double tolerance = 5;
  GainStages placement = GainStages::Even;
};

DesignChoice choice_of(const Case& c, Fit fit = Fit::Nearest) {
  DesignChoice choice;
  choice.alignment = c.alignment;
  choice.type = c.type;
  choice.topology = c.topology;
  choice.gain = c.gain;
  choice.capacitors = c.capacitors;
  choice.ripple_db = c.ripple_db;
  choice.resistance_ohms = c.level;
  choice.fit = fit;
  choice.gain_stages = c.placement;
  return choice;
}

ValueLadder resistor_ladder(double tolerance) {
  return ValueLadder::of_table(built_table(resistor_table_for(static_cast<float>(tolerance))));
}

ValueLadder capacitor_ladder(CapacitorSeries series) {
  return ValueLadder::capacitor_series(built_table(kCapacitors), series);
}

CascadeDesign design_of(const Case& c, Fit fit = Fit::Nearest) {
  return design_cascade(c.order, c.cutoff_hz, c.tolerance, choice_of(c, fit),
                        resistor_ladder(c.tolerance), capacitor_ladder(c.capacitors));
}

using A = Alignment;
using T = FilterType;
using P = Topology;
using S = CapacitorSeries;

// Every topology entry, both types, each alignment, gains on and off unity,
// capacitors from the table and from a series, odd and even orders.
const std::vector<Case> kCases{
    {A::Butterworth, T::Lowpass, P::SallenKey, 1, 1},
    {A::Butterworth, T::Lowpass, P::SallenKey, 4, 1},
    {A::Butterworth, T::Highpass, P::SallenKey, 5, 1},
    {A::Bessel, T::Lowpass, P::SallenKey, 6, 10, S::None, 47},
    {A::Bessel, T::Highpass, P::SallenKey, 3, 2.5, S::E12},
    {A::Chebyshev, T::Lowpass, P::SallenKey, 10, 100, S::None, 1e5, 0.5},
    {A::Chebyshev, T::Highpass, P::SallenKey, 5, 1, S::E6, 2000, 3},
    {A::Chebyshev, T::Lowpass, P::SallenKey, 4, 4, S::E24, 1e4, 0.01},
    {A::Butterworth, T::Lowpass, P::Mfb, 3, 1},
    {A::Bessel, T::Lowpass, P::Mfb, 8, 20, S::E12, 300},
    {A::Chebyshev, T::Highpass, P::Mfb, 7, 1, S::None, 5e4, 1},
    {A::Butterworth, T::Highpass, P::Mfb, 2, 3.3, S::E24, 10},
    {A::Chebyshev, T::Lowpass, P::Mfb, 9, 1, S::E6, 1e6, 0.1, 10000},
    {A::Bessel, T::Highpass, P::Mfb, 10, 100, S::None, 0.5, 0.5, 1e6, 1},
    {A::Chebyshev, T::Lowpass, P::Mfb, 6, 1, S::E6, 1e8},
    {A::Chebyshev, T::Lowpass, P::SallenKey, 10, 1, S::E6, 0.1, 3, 100},
    {A::Chebyshev, T::Lowpass, P::Mfb, 10, 1, S::E6, 0.1, 3, 100},
    {A::Butterworth, T::Lowpass, P::SallenKey, 7, 5, S::None, 3e7, 0.5, 10000},
    // The gain in a stage of its own after the filter's.
    {A::Chebyshev, T::Highpass, P::Mfb, 4, 20, S::E12, 2000, 1, 10000, 1, GainStages::Separate},
    {A::Bessel, T::Lowpass, P::SallenKey, 5, 3.3, S::None, 50, 0.5, 1750, 5,
     GainStages::Separate},
};

TEST(CascadeDesign, TheIdealNetlistRealisesThePrototypeWithItsGain) {
  for (const Case& c : kCases) {
    const CascadeDesign design = design_of(c);
    const Cascade& cascade = design.cascade;
    const auto prototype = prototype_stages(c.alignment, c.type, c.order, c.ripple_db, c.cutoff_hz);
    ASSERT_EQ(cascade.order(), c.order);
    // Each multiple-feedback stage inverts; a gain stage of its own does not.
    const auto filter_stages = std::count_if(cascade.stages.begin(), cascade.stages.end(),
                                             [](const auto& s) { return s.kind != SectionKind::Flat; });
    const bool inverts = c.topology == P::Mfb && filter_stages % 2 == 1;
    EXPECT_NEAR(cascade.gain(), inverts ? -c.gain : c.gain, 1e-12 * c.gain);
    for (int i = -200; i <= 200; i += 5) {
      const double f = c.cutoff_hz * std::pow(10.0, i / 100.0);
      const std::complex<double> h = testing::netlist_transfer(cascade, f);
      const double expected_db = stages_gain_db(prototype, f) + 20 * std::log10(c.gain);
      ASSERT_NEAR(20 * std::log10(std::abs(h)), expected_db, 1e-6)
          << c.order << " " << static_cast<int>(c.topology) << " at " << f;
    }
    // The passband's sign: inverting where an odd number of stages invert.
    const double passband = c.type == T::Lowpass ? c.cutoff_hz * 1e-6 : c.cutoff_hz * 1e6;
    const std::complex<double> h = testing::netlist_transfer(cascade, passband);
    EXPECT_NEAR(h.real() / cascade.gain(), 1, 1e-4);
  }
}

TEST(CascadeDesign, IdealSectionsAreThePrototypesAndDesignatorsRunThroughTheCascade) {
  for (const Case& c : kCases) {
    const CascadeDesign design = design_of(c);
    const Cascade& cascade = design.cascade;
    const bool apart = c.placement == GainStages::Separate;
    // A gain stage of its own comes last, with no pole, a non-inverting
    // divider and the whole gain.
    if (apart) {
      const CascadeStage& last = cascade.stages.back();
      EXPECT_EQ(last.kind, SectionKind::Flat);
      EXPECT_EQ(last.gain, c.gain);
      EXPECT_EQ(last.parts.size(), 2u);
    }
    ASSERT_EQ(design.ideal.sections.size(), cascade.stages.size() - (apart ? 1 : 0));
    for (std::size_t i = 0; i < design.ideal.sections.size(); ++i) {
      const CascadeStage& stage = cascade.stages[i];
      if (apart) {
        EXPECT_EQ(std::fabs(stage.gain), 1);
      }
      EXPECT_NEAR(design.ideal.sections[i].f0_hz / stage.f0_hz, 1, 1e-12);
      if (stage.q) {
        EXPECT_NEAR(*design.ideal.sections[i].q / *stage.q, 1, 1e-12);
      }
      EXPECT_EQ(stage.opamp, "IC" + std::to_string(i + 1));
      if (i > 0) {
        EXPECT_GE(stage.q.value_or(0), cascade.stages[i - 1].q.value_or(0));
      }
    }
    EXPECT_NEAR(design.ideal.f_3db_hz / design.ideal.target_3db_hz, 1, 1e-9);
    int resistors = 0;
    int capacitors = 0;
    int stage = 1;
    for (const CascadePart& part : cascade.parts) {
      const bool resistor = part.kind == PartKind::Resistor;
      EXPECT_EQ(part.designator,
                (resistor ? "R" : "C") + std::to_string(resistor ? ++resistors : ++capacitors));
      EXPECT_GE(part.stage, stage);  // in stage order
      stage = part.stage;
      EXPECT_GT(part.ideal, 0) << part.designator;
      if (part.kind == PartKind::Capacitor) {
        // The design's floor holds, taken first from a series or not.
        EXPECT_GE(static_cast<float>(part.ideal), 5e-12f) << part.designator;
        EXPECT_GE(static_cast<float>(part.chosen), 5e-12f) << part.designator;
      }
    }
  }
}

bool in_ladder(const ValueLadder& ladder, double value) {
  return std::find(ladder.values().begin(), ladder.values().end(), static_cast<float>(value)) !=
         ladder.values().end();
}

TEST(CascadeDesign, TheBestFitIsStandardValuesNeverWorseThanTheNearest) {
  for (const Case& c : kCases) {
    const CascadeDesign design = design_of(c, Fit::Best);
    ASSERT_TRUE(design.best_fit);
    const ValueLadder resistors = resistor_ladder(c.tolerance);
    const ValueLadder capacitors = capacitor_ladder(c.capacitors);
    for (const CascadePart& part : design.cascade.parts) {
      EXPECT_TRUE(in_ladder(part.kind == PartKind::Resistor ? resistors : capacitors, part.chosen))
          << part.designator << " " << part.chosen;
    }
    // Capacitors taken first: each stage's ideal values are those of its
    // chosen capacitors wherever they realise it, and they do realise it.
    if (c.capacitors != S::None) {
      for (const CascadeStage& stage : design.cascade.stages) {
        bool same_capacitors = true;
        for (const std::string& designator : stage.parts) {
          const CascadePart& part = *design.cascade.part(designator);
          if (part.kind == PartKind::Capacitor) {
            same_capacitors = same_capacitors && part.ideal == part.chosen;
          }
        }
        if (!same_capacitors || stage.kind == SectionKind::Flat) continue;
        const StageSection section =
            topology_of(stage).section(stage_values(design.cascade, stage, ValueSet::Ideal));
        EXPECT_NEAR(section.f0_hz / stage.f0_hz, 1, 1e-9) << c.order << " stage " << stage.number;
        if (stage.q) {
          EXPECT_NEAR(section.q / *stage.q, 1, 1e-9) << c.order;
        }
      }
    }
    // The objective: the cutoff figure beyond its allowance, then the worst
    // deviation from the ideal response.
    Cascade nearest = design.cascade;
    for (std::size_t i = 0; i < nearest.parts.size(); ++i) {
      nearest.parts[i].chosen = design.nearest[i];
    }
    const auto beyond = [](const CascadeFigures& figures) {
      return std::max(0.0, std::fabs(figures.deviation_pct) / 100 - kCutoffAllowance);
    };
    const double best_beyond = beyond(*design.best_fit);
    const double nearest_beyond = beyond(design.nearest_fit);
    EXPECT_LE(best_beyond, nearest_beyond + 1e-6) << c.order;
    if (nearest_beyond == 0) {
      EXPECT_LE(worst_passband_deviation_db(design.cascade),
                worst_passband_deviation_db(nearest) + 1e-9)
          << c.order;
    }
  }
}

}  // namespace
}  // namespace zeld
