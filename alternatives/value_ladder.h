// Standard values held in memory, ascending, each rounded to single precision
// as the selection takes it: a resistor table, the capacitor table, or a
// capacitor series drawn from that table.
#pragma once

#include <cstddef>
#include <vector>

#include "alternatives/design_choice.h"
#include "design/standard_value_table.h"

namespace zeld {

class ValueLadder {
 public:
  explicit ValueLadder(std::vector<float> values);
  static ValueLadder of_table(const StandardValueTable& table);
  // The values of `series` among the capacitor table's: the table holds E24
  // decades, each starting at a power of ten; E12 keeps every second value of
  // a decade from its start, E6 every fourth, E24 (and None) all of them.
  static ValueLadder capacitor_series(const StandardValueTable& capacitors, CapacitorSeries series);

  std::size_t size() const { return values_.size(); }
  float at(std::size_t index) const { return values_[index]; }
  const std::vector<float>& values() const { return values_; }

  // The index of the value nearest_standard_value() picks from a table of
  // these values: the nearer of the first value above `ideal` and the one
  // below it, the lower at equal distances (differences rounded to single).
  std::size_t nearest_index(float ideal) const;
  float nearest(float ideal) const { return values_[nearest_index(ideal)]; }
  // The first value at or above `least` (within a relative 1e-9), the last
  // value when none is.
  float first_at_least(double least) const;
  // The values up to `steps` either way of the nearest one.
  std::vector<float> neighbourhood(float ideal, int steps) const;

 private:
  std::vector<float> values_;
};

}  // namespace zeld
