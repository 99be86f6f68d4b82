#include "checks/stage_warnings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zeld {
namespace {

template <typename... Args>
std::string printed(const char* format, Args... args) {
  char text[320];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

struct Extremes {
  const CascadePart* smallest = nullptr;
  const CascadePart* largest = nullptr;
  double ratio() const { return largest->chosen / smallest->chosen; }
};

Extremes extremes_of(const Cascade& cascade, const CascadeStage& stage, PartKind kind) {
  Extremes found;
  for (const std::string& designator : stage.parts) {
    const CascadePart* part = cascade.part(designator);
    if (part == nullptr || part->kind != kind || !(part->chosen > 0)) continue;
    if (found.smallest == nullptr || part->chosen < found.smallest->chosen) found.smallest = part;
    if (found.largest == nullptr || part->chosen > found.largest->chosen) found.largest = part;
  }
  return found;
}

// What suits a stage of high Q better than the one it has.
const char* high_q_remedy(const CascadeStage& stage) {
  if (stage.topology == Topology::SallenKey && std::fabs(stage.gain) > 1) {
    return "multiple feedback (--topology mfb), or the gain in another stage (--gain-stages), "
           "holds it steadier";
  }
  return "a state-variable stage of three op-amps holds such a Q best; a smaller ripple or a "
         "lower order lowers it";
}

}  // namespace

void add_stage_warnings(const Cascade& cascade, const std::vector<StageFacts>& facts,
                        std::vector<DesignWarning>& warnings) {
  for (std::size_t k = 0; k < cascade.stages.size(); ++k) {
    const CascadeStage& stage = cascade.stages[k];
    if (stage.q && *stage.q > kHighestQ) {
      warnings.push_back({kQHigh, stage.opamp,
                          printed("stage %d needs Q %.3g, above %g: every part's tolerance "
                                  "moves its peak; %s",
                                  stage.number, *stage.q, kHighestQ, high_q_remedy(stage))});
    }
    const StageFacts known = k < facts.size() ? facts[k] : StageFacts{};
    const Extremes capacitors = extremes_of(cascade, stage, PartKind::Capacitor);
    if (capacitors.smallest != nullptr && known.least_capacitor_ratio > kWidestCapacitorRatio) {
      warnings.push_back(
          {kCapacitorRatio, capacitors.largest->designator,
           printed("stage %d needs its capacitors at least %.0f:1 apart (above %g:1; %s and "
                   "%s are %.0f:1): hard to buy in one dielectric and to keep matched",
                   stage.number, known.least_capacitor_ratio, kWidestCapacitorRatio,
                   capacitors.largest->designator.c_str(),
                   capacitors.smallest->designator.c_str(), capacitors.ratio())});
    }
    const Extremes resistors = extremes_of(cascade, stage, PartKind::Resistor);
    if (resistors.smallest != nullptr && resistors.ratio() > kWidestResistorSpread) {
      warnings.push_back(
          {kResistorSpread, resistors.largest->designator,
           printed("stage %d spreads its resistors %.0f:1 (above %g:1): %s is %s and %s is %s",
                   stage.number, resistors.ratio(), kWidestResistorSpread,
                   resistors.largest->designator.c_str(),
                   value_text(resistors.largest->chosen, PartKind::Resistor).c_str(),
                   resistors.smallest->designator.c_str(),
                   value_text(resistors.smallest->chosen, PartKind::Resistor).c_str())});
    }
    if (known.largest_q_sensitivity > kMostQSensitivity) {
      warnings.push_back(
          {kGainSensitive, known.sensitive_part,
           printed("stage %d's Q moves %.2g %% for 1 %% of %s (more than %g %%): its "
                   "parts' tolerances shape the response",
                   stage.number, known.largest_q_sensitivity, known.sensitive_part.c_str(),
                   kMostQSensitivity)});
    }
  }
}

}  // namespace zeld
