// The constants of the design equations, each the single nearest to its
// decimal, shared by every procedure that sizes the filters.
#pragma once

#include <bit>
#include <cstdint>

namespace zeld {

inline constexpr float kSeed = 4e-7f;
inline constexpr float kSeedFactor = 100.0f;
inline constexpr float kStartNumerator = 0.07f;
inline constexpr float kTwo = 2.0f;
inline constexpr float kRcConstant = 0.159f;
// 0.20690752565860748291015625: the decimal 0.2069075 would round to another single.
inline constexpr float kThirdOrderRc = std::bit_cast<float>(std::uint32_t{0x3E53DF91});
inline constexpr float kMinimumCapacitance = 5e-12f;

// The capacitance is below the smallest the design allows, or is NaN.
inline constexpr bool below_minimum_capacitance(float capacitance) {
  return !(capacitance >= kMinimumCapacitance);
}

}  // namespace zeld
