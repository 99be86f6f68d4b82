#include "app/design_plot.h"

#include <string>

#include "analysis/spread_band.h"
#include "analysis/sweep.h"

namespace zeld {
namespace {

ResponseCurve curve_of(const std::string& name, int colour, const std::vector<SweepPoint>& sweep) {
  ResponseCurve curve;
  curve.name = name;
  curve.colour = colour;
  for (const SweepPoint& point : sweep) {
    curve.magnitude_db.push_back(point.gain_db);
    curve.phase_deg.push_back(point.phase_deg);
  }
  return curve;
}

}  // namespace

ResponsePlot design_response_plot(FilterOrder order, const DesignSheet& sheet,
                                  const OpAmpModel& model, const DesignPlotRange& range,
                                  const std::optional<SpreadRequest>& spread) {
  const PartValues chosen = part_values(sheet, ValueSet::Chosen);
  const AcResponse ideal_response(make_circuit(order, part_values(sheet, ValueSet::Ideal)), model);
  const AcResponse chosen_response(make_circuit(order, chosen), model);
  const auto ideal_sweep = log_sweep(ideal_response, range.low_hz, range.high_hz, range.points);
  const auto chosen_sweep = log_sweep(chosen_response, range.low_hz, range.high_hz, range.points);

  ResponsePlot plot;
  plot.low_hz = range.low_hz;
  plot.high_hz = range.high_hz;
  for (const SweepPoint& point : chosen_sweep) plot.frequencies_hz.push_back(point.f_hz);
  plot.curves.push_back(curve_of("ideal", kIdealColour, ideal_sweep));
  plot.curves.push_back(curve_of("chosen", kChosenColour, chosen_sweep));
  plot.cutoff_hz = chosen_response.f_3db_hz();
  if (spread) {
    const MagnitudeBand band = magnitude_band(order, chosen, model, plot.frequencies_hz, *spread);
    plot.band = ResponseBand{};
    plot.band->low_db = band.p5_db;
    plot.band->high_db = band.p95_db;
  }
  plot.title = std::string(order_name(order)) + "-order low-pass, cutoff " +
               frequency_label(sheet.cutoff_hz, 6);
  return plot;
}

}  // namespace zeld
