// The noise a filter adds: each resistor's thermal noise, 4 k T R, and each
// op-amp's input voltage and current noise carried to the output through the
// circuit, by one nodal solution of the circuit's adjoint a frequency (the
// transfer from every source to the output at once), in double.
#pragma once

#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/response.h"

namespace zeld {

inline constexpr double kBoltzmann = 1.380649e-23;  // J/K
inline constexpr double kRoomCelsius = 25;

struct NoiseSources {
  double temperature_c = kRoomCelsius;
  double opamp_en_v = 0;  // each op-amp's input voltage noise density, V/sqrt(Hz)
  double opamp_in_a = 0;  // each of its inputs' current noise density, A/sqrt(Hz)
};

// One source's part of the output noise.
struct NoiseContribution {
  std::string source;  // "R3", "IC2 en", "IC2 in+", "IC2 in-"
  double rms_v = 0;    // at the output, over the band
};

struct NoiseFigures {
  double from_hz = 0;
  double to_hz = 0;
  // The output's noise density at the points, V/sqrt(Hz), and the signal's
  // gain there (|H|).
  std::vector<double> frequencies_hz;
  std::vector<double> output_density;
  std::vector<double> gain;
  double output_rms_v = 0;  // over the band
  // The output noise over the band referred to the input: divided by the
  // passband gain.
  double input_rms_v = 0;
  std::vector<NoiseContribution> contributions;  // largest first
};

// The output noise density of `circuit` at `f_hz`, each source's square
// into `squares` (in the order resistors, then each op-amp's en, in+, in-).
// Throws AnalysisError where the circuit's equations have no solution.
double output_noise_density(const Circuit& circuit, const OpAmpModel& model,
                            const NoiseSources& sources, double f_hz,
                            std::vector<double>* squares = nullptr,
                            std::vector<std::string>* names = nullptr);

// The noise over [from_hz, to_hz]: the density at `points` (at least 3)
// log-spaced frequencies, its square integrated over them by Simpson's rule
// on ln f.
NoiseFigures noise_figures(const Circuit& circuit, const OpAmpModel& model,
                           const NoiseSources& sources, double from_hz, double to_hz,
                           int points = 161);

}  // namespace zeld
