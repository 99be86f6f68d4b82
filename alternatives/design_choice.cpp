#include "alternatives/design_choice.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace zeld {
namespace {

constexpr std::array<std::pair<std::string_view, Alignment>, 4> kAlignments{
    {{"classic", Alignment::Classic},
     {"butterworth", Alignment::Butterworth},
     {"bessel", Alignment::Bessel},
     {"chebyshev", Alignment::Chebyshev}}};
constexpr std::array<std::pair<std::string_view, FilterType>, 2> kTypes{
    {{"lowpass", FilterType::Lowpass}, {"highpass", FilterType::Highpass}}};
constexpr std::array<std::pair<std::string_view, Topology>, 2> kTopologies{
    {{"sallen-key", Topology::SallenKey}, {"mfb", Topology::Mfb}}};
constexpr std::array<std::pair<std::string_view, Fit>, 2> kFits{
    {{"nearest", Fit::Nearest}, {"best", Fit::Best}}};
constexpr std::array<std::pair<std::string_view, GainStages>, 5> kGainStages{
    {{"auto", GainStages::Auto},
     {"even", GainStages::Even},
     {"first", GainStages::First},
     {"last", GainStages::Last},
     {"separate", GainStages::Separate}}};
constexpr std::array<std::pair<std::string_view, CapacitorSeries>, 4> kSeries{
    {{"table", CapacitorSeries::None},
     {"E6", CapacitorSeries::E6},
     {"E12", CapacitorSeries::E12},
     {"E24", CapacitorSeries::E24}}};

template <typename Value, std::size_t N>
std::optional<Value> value_named(const std::array<std::pair<std::string_view, Value>, N>& names,
                                 std::string_view name) {
  for (const auto& [text, value] : names) {
    if (text == name) return value;
  }
  return std::nullopt;
}

template <typename Value, std::size_t N>
std::string_view name_in(const std::array<std::pair<std::string_view, Value>, N>& names,
                         Value value) {
  for (const auto& [text, named] : names) {
    if (named == value) return text;
  }
  return names[0].first;
}

}  // namespace

bool DesignChoice::is_classic_design() const {
  return alignment == Alignment::Classic && type == FilterType::Lowpass &&
         topology == Topology::SallenKey && gain == 1 && fit == Fit::Nearest &&
         capacitors == CapacitorSeries::None && resistance_ohms == kClassicResistanceOhms &&
         !impedance_per_stage &&
         !compensated();
}

bool DesignChoice::on_classic_circuit(int order) const {
  return !compensated() &&
         (alignment == Alignment::Classic || alignment == Alignment::Butterworth) &&
         type == FilterType::Lowpass && topology == Topology::SallenKey && gain == 1 &&
         order >= 1 && order <= 3;
}

std::optional<Alignment> alignment_named(std::string_view name) {
  return value_named(kAlignments, name);
}
std::optional<Fit> fit_named(std::string_view name) {
  return value_named(kFits, name);
}
std::optional<GainStages> gain_stages_named(std::string_view name) {
  return value_named(kGainStages, name);
}
std::string_view name_of(GainStages placement) {
  return name_in(kGainStages, placement);
}
std::optional<CapacitorSeries> series_named(std::string_view name) {
  return value_named(kSeries, name);
}
std::string_view name_of(Alignment alignment) {
  return name_in(kAlignments, alignment);
}
std::string_view name_of(Fit fit) {
  return name_in(kFits, fit);
}
std::string_view name_of(CapacitorSeries series) {
  return name_in(kSeries, series);
}
std::optional<FilterType> filter_type_named(std::string_view name) {
  return value_named(kTypes, name);
}
std::optional<Topology> topology_named(std::string_view name) {
  return value_named(kTopologies, name);
}
std::string_view name_of(FilterType type) {
  return name_in(kTypes, type);
}
std::string_view name_of(Topology topology) {
  return name_in(kTopologies, topology);
}

std::optional<double> resistance_from_text(std::string_view text) {
  double ohms = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ohms);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(ohms)) {
    return std::nullopt;
  }
  if (ohms < kLowestResistanceOhms || ohms > kHighestResistanceOhms) return std::nullopt;
  return ohms;
}

std::string describe(const DesignChoice& choice) {
  std::string line = std::string(name_of(choice.alignment)) + " alignment, " +
                     std::string(name_of(choice.fit)) + " fit, ";
  if (choice.capacitors == CapacitorSeries::None) {
    line += "capacitors from the table";
  } else {
    line += std::string(name_of(choice.capacitors)) + " capacitors first";
  }
  if (choice.impedance_per_stage) {
    line += ", each stage's impedance from its frequency";
  } else {
    char level[48];
    std::snprintf(level, sizeof level, ", %.10g ohm level", choice.resistance_ohms);
    line += level;
  }
  if (choice.gain == 1) return line;
  switch (choice.gain_stages) {
    case GainStages::Even: return line + ", the gain spread evenly over the stages";
    case GainStages::First: return line + ", the gain in the first stage";
    case GainStages::Last: return line + ", the gain in the last stage";
    case GainStages::Separate: return line + ", the gain in a stage of its own";
    case GainStages::Auto: break;
  }
  return line;
}

}  // namespace zeld
