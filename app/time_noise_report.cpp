#include "app/time_noise_report.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "app/formatted.h"

namespace zeld {

void write_time_and_noise_text(const AnalysisReport& report, std::ostream& out) {
  if (report.group_delay) {
    const GroupDelayFigures& d = *report.group_delay;
    out << formatted("%-24s%.6g s at %.6g Hz; %.6g to %.6g s over the pass band (%.4g s)\n",
                     "group delay", d.delay_s, d.reference_hz, d.least_s, d.largest_s,
                     d.variation_s());
  }
  if (report.headroom) {
    const Headroom& h = *report.headroom;
    out << formatted("%-24sinput up to %.4g Vpp before %s clips at %.4g Vpp", "headroom", h.input_vpp,
                     h.limited_by.c_str(), h.swing_vpp);
    if (h.inner_limits()) {
      out << formatted(" (the output alone would take %.4g Vpp)", h.output_input_vpp);
    }
    out << '\n';
  }
  if (report.noise) {
    const NoiseFigures& n = *report.noise;
    out << formatted("%-24s%.4g uV rms at the output over %.6g to %.6g Hz (%.4g uV at the input)",
                     "noise", n.output_rms_v * 1e6, n.from_hz, n.to_hz, n.input_rms_v * 1e6);
    if (report.given.swing_vpp > 0 && n.output_rms_v > 0) {
      out << formatted(", a dynamic range of %.4g dB for %.4g Vpp",
                       20 * std::log10(report.given.swing_vpp / (2 * std::sqrt(2.0)) /
                                       n.output_rms_v),
                       report.given.swing_vpp);
    }
    out << '\n';
    const std::size_t shown = std::min<std::size_t>(n.contributions.size(), 5);
    for (std::size_t i = 0; i < shown; ++i) {
      const NoiseContribution& c = n.contributions[i];
      out << formatted("%-24s%.4g uV rms (%.3g %% of the power)\n", ("  from " + c.source).c_str(),
                       c.rms_v * 1e6, 100 * c.rms_v * c.rms_v / (n.output_rms_v * n.output_rms_v));
    }
  }
  if (!report.time) return;
  const StepFigures& s = report.time->step;
  std::string rise = s.rise_s ? formatted(", rise %.6g s (10-90 %%)", *s.rise_s) : "";
  out << formatted("%-24sovershoot %.4g %%%s, settling %.6g s (1 %%), %.6g s (0.1 %%)\n",
                   "step response", s.overshoot_pct, rise.c_str(), s.settling_1pct_s,
                   s.settling_01pct_s);
  out << formatted("%-24speak %.6g /s at %.6g s\n", "impulse response", report.time->impulse.peak,
                   report.time->impulse.peak_s);
}

void add_time_and_noise_json(const AnalysisReport& report, nlohmann::ordered_json& json) {
  if (report.group_delay) {
    const GroupDelayFigures& d = *report.group_delay;
    json["group_delay"] = {{"reference_hz", d.reference_hz}, {"delay_s", d.delay_s},
                           {"least_s", d.least_s},           {"largest_s", d.largest_s},
                           {"variation_s", d.variation_s()}};
  }
  if (report.headroom) {
    const Headroom& h = *report.headroom;
    nlohmann::ordered_json peaks = nlohmann::ordered_json::array();
    for (const OpAmpPeak& peak : h.opamps) {
      peaks.push_back({{"opamp", peak.opamp}, {"peak_gain", peak.gain}, {"at_hz", peak.at_hz}});
    }
    json["headroom"] = {{"swing_vpp", h.swing_vpp},
                        {"input_vpp", h.input_vpp},
                        {"limited_by", h.limited_by},
                        {"output_input_vpp", h.output_input_vpp},
                        {"opamps", peaks}};
  }
  if (report.noise) {
    const NoiseFigures& n = *report.noise;
    nlohmann::ordered_json contributions = nlohmann::ordered_json::array();
    for (const NoiseContribution& c : n.contributions) {
      contributions.push_back({{"source", c.source}, {"rms_v", c.rms_v}});
    }
    nlohmann::ordered_json density = nlohmann::ordered_json::array();
    for (std::size_t k = 0; k < n.frequencies_hz.size(); k += 8) {
      density.push_back({{"f_hz", n.frequencies_hz[k]},
                         {"output_v_per_rt_hz", n.output_density[k]},
                         {"input_v_per_rt_hz", n.output_density[k] / n.gain[k]}});
    }
    json["noise"] = {{"from_hz", n.from_hz},
                     {"to_hz", n.to_hz},
                     {"temperature_c", report.noise_sources.temperature_c},
                     {"opamp_en_v_per_rt_hz", report.noise_sources.opamp_en_v},
                     {"opamp_in_a_per_rt_hz", report.noise_sources.opamp_in_a},
                     {"output_rms_v", n.output_rms_v},
                     {"input_rms_v", n.input_rms_v},
                     {"dynamic_range_db",
                      n.output_rms_v > 0 ? nlohmann::ordered_json(20 * std::log10(
                                               report.given.swing_vpp / (2 * std::sqrt(2.0)) /
                                               n.output_rms_v))
                                         : nlohmann::ordered_json()},
                     {"contributions", contributions},
                     {"density", density}};
  }
  if (report.time) {
    const StepFigures& s = report.time->step;
    json["step"] = {{"initial", s.initial},
                    {"final", s.final},
                    {"peak", s.peak},
                    {"peak_s", s.peak_s},
                    {"overshoot_pct", s.overshoot_pct},
                    {"rise_s", s.rise_s ? nlohmann::ordered_json(*s.rise_s) : nlohmann::ordered_json()},
                    {"settling_1pct_s", s.settling_1pct_s},
                    {"settling_01pct_s", s.settling_01pct_s}};
    json["impulse"] = {{"peak_per_s", report.time->impulse.peak},
                       {"peak_s", report.time->impulse.peak_s}};
  }
}

}  // namespace zeld
