// The cheapest tolerance classes that reach a yield: each part bought in one
// of its kind's classes, the total cost the sum of the parts' costs, searched
// best first (cheapest assignment first) over the yield's samples, each
// assignment screened and given up once its miss is certain at four standard
// deviations, the one taken counted on every sample. The search is bounded
// in the assignments it tries and holds: where it stops short, a search
// guided by the parts' sensitivities finishes it, and the result says it is
// not proven the cheapest, with the cost below which none lies.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "analysis/analysis_error.h"
#include "tolerance/yield_mask.h"

namespace zeld {

// A goal no tolerance classes reach: a refusal of the request rather than a
// fault of the circuit.
class UnreachableTarget : public AnalysisError {
 public:
  using AnalysisError::AnalysisError;
};

// A tolerance class and what a part of it costs, relative to the loosest
// class of its kind (in hundredths, so that sums compare exactly).
struct ToleranceClass {
  double tolerance_pct;
  int cost;
};

// Loosest first. The costs follow the price steps distributors' catalogues
// show for the same value and case: a 1 % metal-film resistor a little above
// a 5 % one, 0.1 % several times that; a 2 % or 1 % film capacitor three to
// five times a 10 % one.
inline constexpr std::array<ToleranceClass, 4> kResistorClasses{
    {{10, 100}, {5, 105}, {1, 120}, {0.1, 600}}};
inline constexpr std::array<ToleranceClass, 4> kCapacitorClasses{
    {{10, 100}, {5, 150}, {2, 300}, {1, 500}}};

struct Allocation {
  std::vector<std::string> parts;     // designators, in the circuit's order
  std::vector<double> tolerance_pct;  // the class each part must be bought in
  std::vector<bool> tight;            // tighter than its kind's loosest class
  int cost = 0;                       // the sum of the parts' costs
  YieldFigures yield;                 // with these classes, over all the samples
  // Whether the search proved it the cheapest; where it stopped at its bounds
  // (a large circuit), no assignment cheaper than `cost_lower_bound` reaches
  // the target, and the classes are the cheapest found.
  bool proven_cheapest = true;
  int cost_lower_bound = 0;
  int tried = 0;  // the assignments the search tried
};

// The cheapest assignment of classes whose yield over the request's samples
// (request.tolerance_pct is ignored) reaches `target` (a fraction); equal
// costs go to the assignment looser in the earlier parts. Throws AnalysisError
// for a target outside (0, 1], and UnreachableTarget when even the tightest
// classes fall short (the message gives the yield they reach).
Allocation allocate_tolerances(const Circuit& circuit, const OpAmpModel& model, double cutoff_hz,
                               const Mask& mask, const YieldRequest& request, double target);

}  // namespace zeld
