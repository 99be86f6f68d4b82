// The parts' tolerances in `zeld analyze`: the sensitivities to each part,
// the yield of the spread's samples against a mask, and the cheapest
// tolerance classes for a yield; as text and as JSON.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "analysis/spread.h"
#include "tolerance/allocation.h"
#include "tolerance/sensitivity.h"

namespace zeld {

// --sensitivity, --pass, --stop, --distribution, --allocate, --target-yield.
struct ToleranceOptions {
  bool sensitivity = false;
  std::optional<std::string> pass;  // HZ:DB
  std::optional<std::string> stop;  // HZ:DB
  std::string distribution = "uniform";
  bool allocate = false;
  std::optional<double> target_yield_pct;
};

// The distribution an option names. Throws AnalysisError for another name.
Distribution distribution_named(const std::string& name);

// The options read against the spread: the mask (when --pass or --stop is
// given) of a filter of `type`. Throws AnalysisError for --pass or --stop
// without --spread, --allocate without a mask or --target-yield, or
// --target-yield without --allocate, and as mask_limit_of() and check_mask()
// do.
std::optional<Mask> checked_mask(const ToleranceOptions& options, bool spread, double cutoff_hz,
                                 FilterType type = FilterType::Lowpass);

struct ToleranceFigures {
  std::optional<Sensitivities> sensitivity;
  std::optional<Mask> mask;
  std::optional<YieldFigures> yield;
  std::optional<Allocation> allocation;
  double target_yield_pct = 0;
};

// The figures the options ask for, of `circuit` (the chosen values) with op-
// amps of `model`; the yield from the spread's samples and tolerances.
ToleranceFigures compute_tolerance_figures(const Circuit& circuit, const OpAmpModel& model,
                                           double cutoff_hz, const ToleranceOptions& options,
                                           const std::optional<Mask>& mask,
                                           const SpreadRequest& spread,
                                           std::optional<int> yield_passed = std::nullopt);

void write_tolerance_text(const ToleranceFigures& figures, std::ostream& out);
// Adds `sensitivity`, `yield` and `allocation` where they were asked for.
void add_tolerance_json(const ToleranceFigures& figures, nlohmann::ordered_json& json);

}  // namespace zeld
