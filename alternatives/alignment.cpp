#include "alternatives/alignment.h"

#include "analysis/passband.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "analysis/classic_cascade.h"
#include "analysis/passband.h"
#include "arithmetic/extended.h"
#include "design/design_constants.h"
#include "design/design_equations.h"

namespace zeld {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Capacitors of each stage at the impedance level `level`, in double.
std::array<double, 4> capacitors_at(FilterOrder order, const std::vector<SectionTarget>& targets,
                                    double level) {
  std::array<double, 4> c{};
  const auto& stages = stages_of(order);
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const StageParts& stage = stages[i];
    const double r = level * stage.level_share;
    if (stage.kind == SectionKind::Real) {
      c[stage.c_ground] = 1 / (kTwoPi * targets[i].f0_hz * r);
    } else {
      c[stage.c_ground] = 1 / (kTwoPi * targets[i].f0_hz * r * 2 * targets[i].q);
      c[stage.c_feedback] = 4 * targets[i].q * targets[i].q * c[stage.c_ground];
    }
  }
  return c;
}

void aligned_design(FilterOrder order, const std::vector<SectionTarget>& targets, double level,
                    DesignSheet& d) {
  std::array<double, 4> c = capacitors_at(order, targets, level);
  double smallest = c[1];
  for (int k = 2; k <= capacitor_count(order); ++k) smallest = std::min(smallest, c[k]);
  if (below_minimum_capacitance(static_cast<float>(smallest))) {
    level *= smallest / static_cast<double>(kMinimumCapacitance);
    c = capacitors_at(order, targets, level);
  }
  for (const StageParts& stage : stages_of(order)) {
    const auto r = static_cast<float>(level * stage.level_share);
    d.ideal_r[stage.r_a] = r;
    if (stage.r_b != 0) d.ideal_r[stage.r_b] = r;
  }
  for (int k = 1; k <= capacitor_count(order); ++k) d.ideal_c[k] = static_cast<float>(c[k]);
  balance_bias(order, d.ideal_r);
}

}  // namespace

std::vector<SectionTarget> section_targets(Alignment alignment, FilterOrder order,
                                           double cutoff_hz) {
  std::vector<SectionTarget> targets;
  for (const CascadeStage& stage : classic_stages(order, alignment, cutoff_hz)) {
    targets.push_back({stage.kind, stage.f0_hz, stage.q.value_or(0)});
  }
  return targets;
}

std::vector<Section> as_sections(const std::vector<SectionTarget>& targets) {
  std::vector<Section> sections;
  for (const SectionTarget& target : targets) {
    sections.push_back({target.kind, target.f0_hz,
                        target.kind == SectionKind::Pair ? std::optional(target.q) : std::nullopt});
  }
  return sections;
}

namespace {

// |H|^2 of the cascade of the sections, each normalised to its f0 (a
// high-pass section's mirrored: f0/f for f/f0).
double sections_power(std::span<const Section> sections, FilterType type, double f_hz) {
  const bool low = type == FilterType::Lowpass;
  double loss = 1;
  for (const Section& section : sections) {
    const double ratio = low ? f_hz / section.f0_hz : section.f0_hz / f_hz;
    const double x = ratio * ratio;
    loss *= section.kind == SectionKind::Pair ? (1 - x) * (1 - x) + x / (*section.q * *section.q)
                                              : 1 + x;
  }
  return 1 / loss;
}

}  // namespace

double sections_passband_edge_hz(std::span<const Section> sections, FilterType type,
                                 double ripple_db) {
  const double f_3db = sections_f_3db_hz(sections, type);
  return passband_ripple_of(
             [&](double f_hz) { return 10 * std::log10(sections_power(sections, type, f_hz)); }, 0,
             sections, type, f_3db, ripple_db, false)
      .edge_hz;
}

double sections_f_3db_hz(std::span<const Section> sections, FilterType type) {
  const auto power = [&](double f_hz) { return sections_power(sections, type, f_hz); };
  return half_power_frequency(power, type, sections);
}

DesignSheet ideal_design(Alignment alignment, FilterOrder order, float cutoff_hz,
                         double resistance_ohms) {
  DesignSheet d;
  d.cutoff_hz = cutoff_hz;
  const auto level = static_cast<float>(resistance_ohms);
  if (alignment == Alignment::Classic) {
    // The second order splits its level between two resistors in series,
    // divided in extended precision and rounded once, as the classic design
    // evaluates.
    const float first_resistor =
        order == FilterOrder::Second ? static_cast<float>(Extended(level) / Extended(kTwo)) : level;
    fill_classic_values(order, d, first_resistor);
    return d;
  }
  aligned_design(order, section_targets(alignment, order, cutoff_hz), resistance_ohms, d);
  return d;
}

void resistors_for_capacitors(FilterOrder order, const std::vector<SectionTarget>& targets,
                              DesignSheet& d) {
  const auto& stages = stages_of(order);
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const StageParts& stage = stages[i];
    const double omega = kTwoPi * targets[i].f0_hz;
    const double c_ground = d.ideal_c[stage.c_ground];
    if (stage.kind == SectionKind::Real) {
      d.ideal_r[stage.r_a] = static_cast<float>(1 / (omega * c_ground));
      continue;
    }
    // Ra + Rb = 1/(w Q Cg) and Ra Rb = 1/(w^2 Cg Cf).
    const double c_feedback = d.ideal_c[stage.c_feedback];
    const double sum = 1 / (omega * targets[i].q * c_ground);
    const double product = 1 / (omega * omega * c_ground * c_feedback);
    const double spread = std::sqrt(std::max(0.0, sum * sum - 4 * product));
    const double r_a = (sum + spread) / 2;
    d.ideal_r[stage.r_a] = static_cast<float>(r_a);
    d.ideal_r[stage.r_b] = static_cast<float>(product / r_a);
  }
  balance_bias(order, d.ideal_r);
}

}  // namespace zeld
