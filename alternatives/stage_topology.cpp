#include "alternatives/stage_topology.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

namespace zeld {

// What an entry computes itself: the parts that set its section. The bias
// and gain resistors are left to balance(), which every entry shares.
struct StageFormulas {
  void (*at_level)(const StageGoal& goal, double level, std::span<double> v);
  void (*capacitors_from)(const StageGoal& goal, const ValueLadder& series, std::span<double> v);
  void (*for_capacitors)(const StageGoal& goal, std::span<double> v);
  double (*bias_resistance)(std::span<const double> v);
  StageSection (*section)(std::span<const double> v);
  // The least ratio of its largest capacitor to its smallest a stage of
  // this goal can be built with.
  double (*least_capacitor_ratio)(const StageGoal& goal);
};

namespace {

using Values = std::span<double>;
using Read = std::span<const double>;

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kNoDamping = std::numeric_limits<double>::infinity();

double parallel(double a, double b) {
  return a * b / (a + b);
}

// The resistance (or the capacitance) that with `x` makes the time constant
// 1 / w0.
double for_time_constant(double w0, double x) {
  return 1 / (w0 * x);
}

// The gain of a Sallen-Key divider; 1 where Rg is left out.
double divider_gain(double rf, double rg) {
  return rg > 0 ? 1 + rf / rg : 1;
}

// The positive root x of c2 x^2 - c1 x + c0 = 0 (c1 > 0) the pair designs
// take: the only positive one where c0 <= 0 or c2 <= 0, else the larger or
// the smaller as asked.
double design_root(double c2, double c1, double c0, bool larger) {
  const double root = std::sqrt(std::max(0.0, c1 * c1 - 4 * c2 * c0));
  const double smaller = 2 * c0 / (c1 + root);  // free of cancellation for every c2
  const double bigger = (c1 + root) / (2 * c2);
  if (c0 <= 0) return bigger;
  if (c2 <= 0) return smaller;
  return larger ? bigger : smaller;
}

// The natural frequency (rad/s) of two resistors and two capacitors.
double pair_w0(double r1, double r2, double c1, double c2) {
  return 1 / std::sqrt(r1 * r2 * c1 * c2);
}

StageSection real_section(double r, double c, double gain) {
  return {1 / (kTwoPi * r * c), 0, gain};
}

// The section of the denominator s^2 + s damping + w0^2; Q infinite where
// the values leave no damping.
StageSection pair_section(double w0, double damping, double gain) {
  return {w0 / kTwoPi, damping > 0 ? w0 / damping : kNoDamping, gain};
}

// A real pole's capacitor (at 3): the nearest value of the series.
void nearest_capacitor(const StageGoal&, const ValueLadder& series, Values v) {
  v[3] = series.nearest(static_cast<float>(v[3]));
}

// Two equal capacitors (at 4 and 5): the nearest value of the series.
void equal_capacitors(const ValueLadder& series, Values v) {
  v[4] = v[5] = series.nearest(static_cast<float>(v[4]));
}

// The bias and gain resistors from the others: Rp the DC resistance at the
// inverting input; Rf and Rg the gain K = 1 + Rf/Rg with Rf || Rg the DC
// resistance at the non-inverting input (Rg left out at unity gain).
void balance(const StageTopology& stage, const StageGoal& goal, Values v) {
  const double dc = stage.formulas->bias_resistance(v);
  if (stage.topology == Topology::Mfb) {
    v[stage.balance_at] = dc;
    return;
  }
  const double k = goal.gain;
  v[stage.balance_at] = k * dc;
  v[stage.balance_at + 1] = k > 1 ? k * dc / (k - 1) : 0;
}

// --- Sallen-Key, a real pole: R, Rf, Rg, C ---------------------------------

constexpr StageFormulas kSallenKeyReal{
    [](const StageGoal& goal, double level, Values v) {
      v[0] = level;
      v[3] = for_time_constant(goal.w0, level);
    },
    nearest_capacitor,
    [](const StageGoal& goal, Values v) { v[0] = for_time_constant(goal.w0, v[3]); },
    [](Read v) { return v[0]; },
    [](Read v) { return real_section(v[0], v[3], divider_gain(v[1], v[2])); },
    [](const StageGoal&) { return 1.0; },
};

// --- Sallen-Key low-pass pair: Ra, Rb, Rf, Rg, Cg, Cf ------------------------
// 1/H = (s^2 Ra Rb Cf Cg + s (Cg (Ra + Rb) + Ra Cf (1 - K)) + 1) / K

constexpr StageFormulas kSallenKeyLowPair{
    [](const StageGoal& goal, double level, Values v) {
      // Ra = Rb = R: 2 R Cg^2 - Cg / (Q w0) + (1 - K) / (w0^2 R) = 0.
      const double w0 = goal.w0;
      v[0] = v[1] = level;
      v[4] = design_root(2 * level, 1 / (goal.q * w0), (1 - goal.gain) / (w0 * w0 * level), true);
      v[5] = 1 / (w0 * w0 * level * level * v[4]);
    },
    [](const StageGoal& goal, const ValueLadder& series, Values v) {
      // Real resistors need Cf / Cg >= 1 / (1 / (4 Q^2) + K - 1).
      const double cg = series.nearest(static_cast<float>(v[4]));
      const double least = cg / (1 / (4 * goal.q * goal.q) + goal.gain - 1);
      const double cf = series.nearest(static_cast<float>(v[5]));
      v[4] = cg;
      v[5] = cf >= least * (1 - 1e-9) ? cf : series.first_at_least(least);
    },
    [](const StageGoal& goal, Values v) {
      // Ra Rb = P and Ra (Cg + (1 - K) Cf) + Rb Cg = S: a quadratic in Ra.
      // Both roots serve where it has two; the larger Ra is taken at unity
      // gain (the roots then swap Ra and Rb), else the one nearer Ra = Rb.
      const double w0 = goal.w0;
      const double cg = v[4];
      const double cf = v[5];
      const double p = 1 / (w0 * w0 * cf * cg);
      const double s = 1 / (goal.q * w0);
      const double a = cg + (1 - goal.gain) * cf;
      const double larger = design_root(a, s, cg * p, true);
      const double smaller = design_root(a, s, cg * p, false);
      const auto imbalance = [p](double ra) { return std::fabs(std::log(ra * ra / p)); };
      v[0] = goal.gain == 1 || imbalance(larger) <= imbalance(smaller) ? larger : smaller;
      v[1] = p / v[0];
    },
    [](Read v) { return v[0] + v[1]; },
    [](Read v) {
      const double k = divider_gain(v[2], v[3]);
      const double w0 = pair_w0(v[0], v[1], v[4], v[5]);
      return pair_section(w0, w0 * w0 * (v[4] * (v[0] + v[1]) + v[0] * v[5] * (1 - k)), k);
    },
    [](const StageGoal& goal) {
      return std::max(1.0, 1 / (1 / (4 * goal.q * goal.q) + goal.gain - 1));
    },
};

// --- Sallen-Key high-pass pair: Ra (to the output), Rb, Rf, Rg, Ca, Cb -------
// H = K s^2 / (s^2 + s (Gb (Ca + Cb) + (1 - K) Ga Cb) / (Ca Cb) + Ga Gb / (Ca Cb))

void sk_high_pair_resistors(const StageGoal& goal, Values v) {
  const double ca = v[4];
  const double cb = v[5];
  const double p = goal.w0 * goal.w0 * ca * cb;  // Ga Gb
  // (Ca + Cb) Gb^2 - S Gb + (1 - K) Cb P = 0
  const double gb =
      design_root(ca + cb, goal.w0 * ca * cb / goal.q, (1 - goal.gain) * cb * p, true);
  v[1] = 1 / gb;
  v[0] = gb / p;
}

constexpr StageFormulas kSallenKeyHighPair{
    [](const StageGoal& goal, double level, Values v) {
      v[4] = v[5] = for_time_constant(goal.w0, level);
      sk_high_pair_resistors(goal, v);
    },
    [](const StageGoal&, const ValueLadder& series, Values v) { equal_capacitors(series, v); },
    sk_high_pair_resistors,
    [](Read v) { return v[1]; },
    [](Read v) {
      const double k = divider_gain(v[2], v[3]);
      const double ga = 1 / v[0];
      const double gb = 1 / v[1];
      const double ca = v[4];
      const double cb = v[5];
      const double w0 = std::sqrt(ga * gb / (ca * cb));
      return pair_section(w0, (gb * (ca + cb) + (1 - k) * ga * cb) / (ca * cb), k);
    },
    [](const StageGoal&) { return 1.0; },
};

// --- Multiple feedback, a real pole: R1, R2, Rp, C ----------------------------
// Low-pass: H = -(R2 / R1) / (1 + s R2 C); high-pass: -(R2 / R1) s R1 C / (1 + s R1 C).

constexpr StageFormulas kMfbRealLow{
    [](const StageGoal& goal, double level, Values v) {
      v[0] = level;
      v[1] = goal.gain * level;
      v[3] = for_time_constant(goal.w0, v[1]);
    },
    nearest_capacitor,
    [](const StageGoal& goal, Values v) {
      v[1] = for_time_constant(goal.w0, v[3]);
      v[0] = v[1] / goal.gain;
    },
    [](Read v) { return parallel(v[0], v[1]); },
    [](Read v) { return real_section(v[1], v[3], -v[1] / v[0]); },
    [](const StageGoal&) { return 1.0; },
};

constexpr StageFormulas kMfbRealHigh{
    [](const StageGoal& goal, double level, Values v) {
      v[0] = level;
      v[1] = goal.gain * level;
      v[3] = for_time_constant(goal.w0, level);
    },
    nearest_capacitor,
    [](const StageGoal& goal, Values v) {
      v[0] = for_time_constant(goal.w0, v[3]);
      v[1] = goal.gain * v[0];
    },
    [](Read v) { return v[1]; },
    [](Read v) { return real_section(v[0], v[3], -v[1] / v[0]); },
    [](const StageGoal&) { return 1.0; },
};

// --- Multiple-feedback low-pass pair: R1, R2, R3, Rp, C1 (to ground), C2 -----
// H = -(R2 / R1) / (s^2 R2 R3 C1 C2 + s C2 (R2 + R3 + R2 R3 / R1) + 1)

constexpr StageFormulas kMfbLowPair{
    [](const StageGoal& goal, double level, Values v) {
      // C1 / C2 = 4 Q^2 (K + 1), the least ratio: then R2 = 1 / (2 Q w0 C2).
      const double k = goal.gain;
      v[1] = level;
      v[0] = level / k;
      v[2] = level / (k + 1);
      v[5] = 1 / (2 * goal.q * goal.w0 * level);
      v[4] = 4 * goal.q * goal.q * (k + 1) * v[5];
    },
    [](const StageGoal& goal, const ValueLadder& series, Values v) {
      const double c2 = series.nearest(static_cast<float>(v[5]));
      v[5] = c2;
      v[4] = series.first_at_least(4 * goal.q * goal.q * (goal.gain + 1) * c2);
    },
    [](const StageGoal& goal, Values v) {
      // (K + 1) G2^2 - (w0 C1 / Q) G2 + w0^2 C1 C2 = 0, the larger G2.
      const double k = goal.gain;
      const double w0 = goal.w0;
      const double c1 = v[4];
      const double c2 = v[5];
      const double g2 = design_root(k + 1, w0 * c1 / goal.q, w0 * w0 * c1 * c2, true);
      v[1] = 1 / g2;
      v[0] = v[1] / k;
      v[2] = g2 / (w0 * w0 * c1 * c2);
    },
    [](Read v) { return v[2] + parallel(v[0], v[1]); },
    [](Read v) {
      const double w0 = pair_w0(v[1], v[2], v[4], v[5]);
      return pair_section(w0, (1 / v[0] + 1 / v[1] + 1 / v[2]) / v[4], -v[1] / v[0]);
    },
    [](const StageGoal& goal) { return 4 * goal.q * goal.q * (goal.gain + 1); },
};

// --- Multiple-feedback high-pass pair: R1 (to ground), R2, Rp, C1 (from the
// input), C2 (to the output), C3 (to the inverting input) ---------------------
// H = -(C1 / C2) s^2 / (s^2 + s (C1 + C2 + C3) / (R2 C2 C3) + 1 / (R1 R2 C2 C3))

void mfb_high_pair_resistors(const StageGoal& goal, Values v) {
  const double c2 = v[4];
  const double c3 = v[5];
  v[1] = goal.q * (v[3] + c2 + c3) / (goal.w0 * c2 * c3);
  v[0] = 1 / (goal.w0 * goal.w0 * v[1] * c2 * c3);
}

constexpr StageFormulas kMfbHighPair{
    [](const StageGoal& goal, double level, Values v) {
      // C2 = C3 = C, C1 = K C: R2 = Q (K + 2) level and R1 = level / (Q (K + 2)).
      const double c = for_time_constant(goal.w0, level);
      v[4] = v[5] = c;
      v[3] = goal.gain * c;
      mfb_high_pair_resistors(goal, v);
    },
    [](const StageGoal& goal, const ValueLadder& series, Values v) {
      // The gain is C1 / C2: C2 = C3 and C1 the series values, within half
      // a decade either way of the ideal ones, whose ratio comes nearest K.
      double best = std::numeric_limits<double>::infinity();
      const double c = v[4];
      for (const float c2 : series.neighbourhood(static_cast<float>(c), 6)) {
        const double c1 = series.nearest(static_cast<float>(goal.gain * c2));
        const double miss = std::fabs(std::log(c1 / c2 / goal.gain)) +
                            1e-3 * std::fabs(std::log(c2 / c));
        if (miss < best) {
          best = miss;
          v[4] = v[5] = c2;
          v[3] = c1;
        }
      }
    },
    mfb_high_pair_resistors,
    [](Read v) { return v[1]; },
    [](Read v) {
      const double w0 = pair_w0(v[0], v[1], v[4], v[5]);
      return pair_section(w0, (v[3] + v[4] + v[5]) / (v[1] * v[4] * v[5]), -v[3] / v[4]);
    },
    [](const StageGoal& goal) { return std::max(1.0, goal.gain); },
};

// --- A gain stage: Rf, Rg --------------------------------------------------------
// A non-inverting amplifier of gain K = 1 + Rf/Rg, fed straight from the
// stage before (an op-amp output): Rg at the level, Rf = (K - 1) Rg.

constexpr StageFormulas kGainStage{
    [](const StageGoal& goal, double level, Values v) {
      v[1] = level;
      v[0] = (goal.gain - 1) * level;
    },
    [](const StageGoal&, const ValueLadder&, Values) {},
    [](const StageGoal&, Values) {},
    // Rf || Rg as they are: the balance keeps them.
    [](Read v) { return v[1] > 0 ? parallel(v[0], v[1]) : 0.0; },
    [](Read v) { return StageSection{0, 0, divider_gain(v[0], v[1])}; },
    [](const StageGoal&) { return 1.0; },
};

// --- The entries -------------------------------------------------------------

// A part by its role and the two local nets it joins.
struct Link {
  std::string_view role;
  std::string_view net_a;
  std::string_view net_b;
};

// An entry whose parts are its own resistors, the bias and gain resistors
// of its topology, then its capacitors.
StageTopology make_entry(SectionKind kind, FilterType type, Topology topology,
                         std::initializer_list<Link> resistors,
                         std::initializer_list<Link> capacitors, const StageFormulas& formulas) {
  const bool mfb = topology == Topology::Mfb;
  StageTopology made{kind, type, topology, mfb, {}, "p", "n", resistors.size(), &formulas};
  for (const Link& r : resistors) {
    made.parts.push_back({r.role, PartKind::Resistor, r.net_a, r.net_b});
  }
  if (mfb) {
    made.parts.push_back({"Rp", PartKind::Resistor, "p", "0"});
  } else {
    made.parts.push_back({"Rf", PartKind::Resistor, "out", "n"});
    made.parts.push_back({"Rg", PartKind::Resistor, "n", "0", true});
  }
  for (const Link& c : capacitors) {
    made.parts.push_back({c.role, PartKind::Capacitor, c.net_a, c.net_b});
  }
  return made;
}

StageTopology make_gain_stage() {
  StageTopology made{SectionKind::Flat, FilterType::Lowpass, Topology::SallenKey, false, {},
                     "in", "n", 0, &kGainStage};
  made.parts.push_back({"Rf", PartKind::Resistor, "out", "n"});
  made.parts.push_back({"Rg", PartKind::Resistor, "n", "0", true});
  return made;
}

std::array<StageTopology, 8> make_topologies() {
  using enum SectionKind;
  using enum FilterType;
  using enum Topology;
  return {{
      make_entry(Real, Lowpass, SallenKey, {{"R", "in", "p"}}, {{"C", "p", "0"}}, kSallenKeyReal),
      make_entry(Real, Highpass, SallenKey, {{"R", "p", "0"}}, {{"C", "in", "p"}}, kSallenKeyReal),
      make_entry(Pair, Lowpass, SallenKey, {{"Ra", "in", "a"}, {"Rb", "a", "p"}},
                 {{"Cg", "p", "0"}, {"Cf", "a", "out"}}, kSallenKeyLowPair),
      make_entry(Pair, Highpass, SallenKey, {{"Ra", "a", "out"}, {"Rb", "p", "0"}},
                 {{"Ca", "in", "a"}, {"Cb", "a", "p"}}, kSallenKeyHighPair),
      make_entry(Real, Lowpass, Mfb, {{"R1", "in", "n"}, {"R2", "n", "out"}}, {{"C", "n", "out"}},
                 kMfbRealLow),
      make_entry(Real, Highpass, Mfb, {{"R1", "a", "n"}, {"R2", "n", "out"}}, {{"C", "in", "a"}},
                 kMfbRealHigh),
      make_entry(Pair, Lowpass, Mfb, {{"R1", "in", "a"}, {"R2", "a", "out"}, {"R3", "a", "n"}},
                 {{"C1", "a", "0"}, {"C2", "n", "out"}}, kMfbLowPair),
      make_entry(Pair, Highpass, Mfb, {{"R1", "a", "0"}, {"R2", "n", "out"}},
                 {{"C1", "in", "a"}, {"C2", "a", "out"}, {"C3", "a", "n"}}, kMfbHighPair),
  }};
}

}  // namespace

void StageTopology::size_at_level(const StageGoal& goal, double level,
                                  std::span<double> values) const {
  formulas->at_level(goal, level, values);
  balance(*this, goal, values);
}

void StageTopology::capacitors_from(const StageGoal& goal, const ValueLadder& series,
                                    std::span<double> values) const {
  formulas->capacitors_from(goal, series, values);
}

void StageTopology::size_from_series(const StageGoal& goal, double level,
                                     const ValueLadder& series, std::span<double> values) const {
  size_at_level(goal, level, values);
  capacitors_from(goal, series, values);
  resistors_for_capacitors(goal, values);
}

void StageTopology::resistors_for_capacitors(const StageGoal& goal,
                                             std::span<double> values) const {
  formulas->for_capacitors(goal, values);
  balance(*this, goal, values);
}

double StageTopology::least_capacitor_ratio(const StageGoal& goal) const {
  return formulas->least_capacitor_ratio(goal);
}

double StageTopology::bias_resistance(std::span<const double> values) const {
  return formulas->bias_resistance(values);
}

StageSection StageTopology::section(std::span<const double> values) const {
  return formulas->section(values);
}

const StageTopology& stage_topology(SectionKind kind, FilterType type, Topology topology) {
  static const StageTopology gain_stage = make_gain_stage();
  if (kind == SectionKind::Flat) return gain_stage;  // the same for every type and topology
  static const std::array<StageTopology, 8> topologies = make_topologies();
  for (const StageTopology& entry : topologies) {
    if (entry.kind == kind && entry.type == type && entry.topology == topology) return entry;
  }
  return topologies.front();  // every combination has its entry
}

std::optional<std::size_t> part_index(const StageTopology& topology, std::string_view role) {
  for (std::size_t i = 0; i < topology.parts.size(); ++i) {
    if (topology.parts[i].role == role) return i;
  }
  return std::nullopt;
}

bool part_present(const StageTopology& topology, std::size_t index, double gain) {
  return !topology.parts[index].gain_only || gain != 1;
}

std::optional<std::size_t> bias_part(const StageTopology& topology, double gain) {
  if (topology.kind == SectionKind::Flat) return std::nullopt;
  if (topology.topology == Topology::Mfb) return part_index(topology, "Rp");
  if (gain == 1) return part_index(topology, "Rf");
  return std::nullopt;
}

}  // namespace zeld
