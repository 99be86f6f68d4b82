#include "app/tolerance_report.h"

#include <algorithm>

#include <ostream>

#include "analysis/analysis_error.h"
#include "app/formatted.h"

namespace zeld {
namespace {

std::string percent(double fraction) {
  return formatted("%.2f %%", 100 * fraction);
}

std::string mask_text(const Mask& mask) {
  std::string text;
  if (mask.pass) text += formatted("pass band to %g Hz within %g dB", mask.pass->hz, mask.pass->db);
  if (mask.stop) {
    text += formatted("%sstop band from %g Hz %g dB down", text.empty() ? "" : ", ", mask.stop->hz,
                      mask.stop->db);
  }
  return text;
}

std::string yield_line(const YieldFigures& yield) {
  return formatted("%d of %d samples, %s (95 %% interval %s to %s)", yield.passed, yield.samples,
                   percent(yield.fraction).c_str(), percent(yield.ci95_low).c_str(),
                   percent(yield.ci95_high).c_str());
}

nlohmann::ordered_json yield_json(const YieldFigures& yield) {
  return {{"samples", yield.samples},
          {"passed", yield.passed},
          {"fraction", yield.fraction},
          {"ci95", {yield.ci95_low, yield.ci95_high}}};
}

nlohmann::ordered_json limit_json(const std::optional<MaskLimit>& limit) {
  if (!limit) return nullptr;
  return {{"hz", limit->hz}, {"db", limit->db}};
}

void write_sensitivity_text(const Sensitivities& s, std::ostream& out) {
  out << "\nSensitivities of the chosen values, (df/f)/(dx/x)\n";
  std::string head = formatted("%-8s%12s", "part", "-3 dB freq");
  for (std::size_t k = 0; k < s.stages.size(); ++k) {
    head += formatted("%12s", formatted("stage %zu f0", k + 1).c_str());
    if (!s.stages[k].q.empty()) head += formatted("%12s", formatted("stage %zu Q", k + 1).c_str());
  }
  out << head << '\n';
  for (std::size_t p = 0; p < s.parts.size(); ++p) {
    std::string line = formatted("%-8s%12.5f", s.parts[p].c_str(), s.f_3db[p]);
    for (const StageSensitivity& stage : s.stages) {
      line += formatted("%12.5f", stage.f0[p]);
      if (!stage.q.empty()) line += formatted("%12.5f", stage.q[p]);
    }
    out << line << '\n';
  }
}

nlohmann::ordered_json by_part(const std::vector<std::string>& parts,
                               const std::vector<double>& values) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (std::size_t p = 0; p < parts.size(); ++p) json[parts[p]] = values[p];
  return json;
}

}  // namespace

Distribution distribution_named(const std::string& name) {
  if (name == "uniform") return Distribution::Uniform;
  if (name == "normal") return Distribution::Normal;
  throw AnalysisError("--distribution takes uniform or normal, not \"" + name + "\"");
}

std::optional<Mask> checked_mask(const ToleranceOptions& options, bool spread, double cutoff_hz,
                                 FilterType type) {
  if (options.target_yield_pct && !options.allocate) {
    throw AnalysisError("--target-yield is the goal of --allocate, which is missing");
  }
  if (!options.pass && !options.stop) {
    if (options.allocate)
      throw AnalysisError("--allocate needs a mask: --pass HZ:DB, --stop HZ:DB");
    return std::nullopt;
  }
  if (!spread)
    throw AnalysisError("--pass and --stop give the yield of --spread N, which is missing");
  if (options.allocate && !options.target_yield_pct) {
    throw AnalysisError("--allocate needs --target-yield PCT");
  }
  Mask mask;
  mask.type = type;
  if (options.pass) mask.pass = mask_limit_of(*options.pass, "--pass");
  if (options.stop) mask.stop = mask_limit_of(*options.stop, "--stop");
  check_mask(mask, cutoff_hz);
  return mask;
}

ToleranceFigures compute_tolerance_figures(const Circuit& circuit, const OpAmpModel& model,
                                           double cutoff_hz, const ToleranceOptions& options,
                                           const std::optional<Mask>& mask,
                                           const SpreadRequest& spread,
                                           std::optional<int> yield_passed) {
  ToleranceFigures figures;
  if (options.sensitivity) figures.sensitivity = compute_sensitivities(circuit, model);
  if (!mask) return figures;
  figures.mask = mask;
  YieldRequest request;
  request.samples = spread.samples;
  request.seed = spread.seed;
  request.threads = spread.threads;
  request.distribution = spread.distribution;
  request.tolerance_pct =
      class_tolerances(circuit, spread.resistor_tolerance_pct, spread.capacitor_tolerance_pct);
  // The spread's own pass counted the mask already, on the same samples.
  figures.yield = yield_passed ? wilson_yield(*yield_passed, request.samples)
                               : compute_yield(circuit, model, cutoff_hz, *mask, request);
  if (options.allocate) {
    figures.target_yield_pct = *options.target_yield_pct;
    figures.allocation = allocate_tolerances(circuit, model, cutoff_hz, *mask, request,
                                             *options.target_yield_pct / 100);
  }
  return figures;
}

void write_tolerance_text(const ToleranceFigures& figures, std::ostream& out) {
  if (figures.sensitivity) write_sensitivity_text(*figures.sensitivity, out);
  if (figures.yield) {
    out << "\nYield against the mask (" << mask_text(*figures.mask)
        << "): " << yield_line(*figures.yield) << '\n';
  }
  if (figures.allocation) {
    const Allocation& a = *figures.allocation;
    out << formatted("\nCheapest tolerance classes for a yield of %g %% (cost %.2f): %s\n",
                     figures.target_yield_pct, a.cost / 100.0, yield_line(a.yield).c_str());
    std::string tight;
    for (std::size_t p = 0; p < a.parts.size(); ++p) {
      out << formatted("  %-6s%g %%%s\n", a.parts[p].c_str(), a.tolerance_pct[p],
                       a.tight[p] ? "  tight" : "");
      if (a.tight[p]) tight += (tight.empty() ? "" : ", ") + a.parts[p];
    }
    out << "Parts that must be tight: " << (tight.empty() ? "none" : tight) << '\n';
    if (!a.proven_cheapest) {
      out << formatted(
          "Not proven the cheapest: the search stopped after %d assignments; none that costs "
          "less than %.2f reaches the yield (within %.1f %% of this cost)\n",
          a.tried, a.cost_lower_bound / 100.0,
          100.0 * (a.cost - a.cost_lower_bound) / std::max(1, a.cost));
    }
  }
}

void add_tolerance_json(const ToleranceFigures& figures, nlohmann::ordered_json& json) {
  if (figures.sensitivity) {
    const Sensitivities& s = *figures.sensitivity;
    nlohmann::ordered_json stages = nlohmann::ordered_json::array();
    for (std::size_t k = 0; k < s.stages.size(); ++k) {
      stages.push_back({{"stage", k + 1},
                        {"f0_hz", by_part(s.parts, s.stages[k].f0)},
                        {"q", s.stages[k].q.empty() ? nlohmann::ordered_json(nullptr)
                                                    : by_part(s.parts, s.stages[k].q)}});
    }
    json["sensitivity"] = {{"f_3db_hz", by_part(s.parts, s.f_3db)}, {"stages", stages}};
  }
  if (figures.yield) {
    nlohmann::ordered_json yield = yield_json(*figures.yield);
    yield["mask"] = {{"pass", limit_json(figures.mask->pass)},
                     {"stop", limit_json(figures.mask->stop)}};
    json["yield"] = yield;
  }
  if (figures.allocation) {
    const Allocation& a = *figures.allocation;
    nlohmann::ordered_json parts = nlohmann::ordered_json::array();
    nlohmann::ordered_json tight = nlohmann::ordered_json::array();
    for (std::size_t p = 0; p < a.parts.size(); ++p) {
      parts.push_back(
          {{"part", a.parts[p]}, {"tolerance_pct", a.tolerance_pct[p]}, {"tight", a.tight[p]}});
      if (a.tight[p]) tight.push_back(a.parts[p]);
    }
    json["allocation"] = {{"target_yield_pct", figures.target_yield_pct},
                          {"cost", a.cost / 100.0},
                          {"parts", parts},
                          {"tight", tight},
                          {"yield", yield_json(a.yield)},
                          {"proven_cheapest", a.proven_cheapest},
                          {"cost_lower_bound", a.proven_cheapest ? a.cost / 100.0
                                                                 : a.cost_lower_bound / 100.0},
                          {"assignments_tried", a.tried}};
  }
}

}  // namespace zeld
