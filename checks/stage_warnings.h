// What an engineer checks stage by stage before building a cascade: a Q so
// high that every part steers it, a capacitor or resistor ratio hard to buy
// and to keep, a Q that moves with a part's tolerance more than the part does.
#pragma once

#include <string>
#include <vector>

#include "analysis/section.h"
#include "cascade/cascade.h"
#include "checks/design_warnings.h"

namespace zeld {

inline constexpr const char* kQHigh = "q-high";
inline constexpr const char* kCapacitorRatio = "capacitor-ratio";
inline constexpr const char* kGainSensitive = "gain-sensitive";
inline constexpr const char* kResistorSpread = "resistor-spread";

inline constexpr double kHighestQ = 10;
inline constexpr double kWidestCapacitorRatio = 50;
inline constexpr double kWidestResistorSpread = 100;

// What the stage's topology says of it: the largest sensitivity
// (dQ/Q)/(dx/x) of its Q to one of its parts, and that part (0 for a real
// pole); the least capacitor ratio its goal can be built with.
struct StageFacts {
  double largest_q_sensitivity = 0;
  std::string sensitive_part;
  double least_capacitor_ratio = 1;
};

// For each stage, in order: `q-high` where its target Q exceeds kHighestQ;
// `capacitor-ratio` where it needs (`facts`, one per stage) more than
// kWidestCapacitorRatio between its capacitors; `resistor-spread` where its
// largest chosen resistor exceeds its smallest more than
// kWidestResistorSpread times; `gain-sensitive` where its Q's sensitivity
// exceeds kMostQSensitivity.
void add_stage_warnings(const Cascade& cascade, const std::vector<StageFacts>& facts,
                        std::vector<DesignWarning>& warnings);

}  // namespace zeld
