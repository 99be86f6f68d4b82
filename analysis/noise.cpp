#include "analysis/noise.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "analysis/analysis_error.h"
#include "arithmetic/double_math.h"

namespace zeld {
namespace {

using Complex = std::complex<double>;
constexpr double kKelvinAtZeroCelsius = 273.15;

// x with `matrix` x = `right` by Gaussian elimination with partial pivoting
// on |re| + |im|, every quotient by Smith's method: the same bits on every
// machine. Empty where the matrix is singular.
Eigen::VectorXcd solved(Eigen::MatrixXcd matrix, Eigen::VectorXcd right) {
  const Eigen::Index n = matrix.rows();
  const auto size_of = [](Complex z) { return std::fabs(z.real()) + std::fabs(z.imag()); };
  for (Eigen::Index k = 0; k < n; ++k) {
    Eigen::Index pivot = k;
    for (Eigen::Index i = k + 1; i < n; ++i) {
      if (size_of(matrix(i, k)) > size_of(matrix(pivot, k))) pivot = i;
    }
    if (size_of(matrix(pivot, k)) == 0) return {};
    if (pivot != k) {
      matrix.row(k).swap(matrix.row(pivot));
      std::swap(right(k), right(pivot));
    }
    for (Eigen::Index i = k + 1; i < n; ++i) {
      if (matrix(i, k) == Complex(0)) continue;
      const Complex factor = quotient(matrix(i, k), matrix(k, k));
      for (Eigen::Index j = k + 1; j < n; ++j) matrix(i, j) -= factor * matrix(k, j);
      right(i) -= factor * right(k);
    }
  }
  for (Eigen::Index k = n; k-- > 0;) {
    Complex sum = right(k);
    for (Eigen::Index j = k + 1; j < n; ++j) sum -= matrix(k, j) * right(j);
    right(k) = quotient(sum, matrix(k, k));
  }
  return right;
}

}  // namespace

double output_noise_density(const Circuit& circuit, const OpAmpModel& model,
                            const NoiseSources& sources, double f_hz,
                            std::vector<double>* squares, std::vector<std::string>* names) {
  // Unknowns: every node but ground and the input (the source's, held at 0
  // for the noise), then each op-amp's output current.
  const int nodes = static_cast<int>(circuit.nodes.size());
  std::vector<int> index(static_cast<std::size_t>(nodes), -1);
  int count = 0;
  for (int node = 0; node < nodes; ++node) {
    if (node != 0 && node != circuit.input) index[node] = count++;
  }
  const int opamp_base = count;
  const int size = count + static_cast<int>(circuit.opamps.size());
  Eigen::MatrixXcd a = Eigen::MatrixXcd::Zero(size, size);
  const Complex s(0, 2 * std::numbers::pi * f_hz);
  for (std::size_t p = 0; p < circuit.parts.size(); ++p) {
    const CircuitPart& part = circuit.parts[p];
    const double value = circuit.values[p];
    const Complex y = part.kind == PartKind::Resistor ? Complex(1 / value) : s * value;
    const int i = index[part.node_a];
    const int j = index[part.node_b];
    if (i >= 0) a(i, i) += y;
    if (j >= 0) a(j, j) += y;
    if (i >= 0 && j >= 0) {
      a(i, j) -= y;
      a(j, i) -= y;
    }
  }
  // An op-amp drives its output node with a current of its own and holds
  // (1/A) Vout - V+ + V- = 0.
  const Complex inverse_gain = model.inverse_a0() + s * model.inverse_gbw();
  for (std::size_t k = 0; k < circuit.opamps.size(); ++k) {
    const CircuitOpAmp& opamp = circuit.opamps[k];
    const int row = opamp_base + static_cast<int>(k);
    if (index[opamp.output] >= 0) a(index[opamp.output], row) -= 1;
    if (index[opamp.output] >= 0) a(row, index[opamp.output]) += inverse_gain;
    if (index[opamp.non_inverting] >= 0) a(row, index[opamp.non_inverting]) -= 1;
    if (index[opamp.inverting] >= 0) a(row, index[opamp.inverting]) += 1;
  }
  // The adjoint: A^T y = e_out gives every source's transfer to the output
  // as y . b_source.
  const int out = index[circuit.output];
  if (out < 0) throw AnalysisError("the circuit's output is not a node the analysis solves for");
  Eigen::VectorXcd e = Eigen::VectorXcd::Zero(size);
  e(out) = 1;
  const Eigen::VectorXcd y = solved(a.transpose(), e);
  if (y.size() != size || !y.allFinite()) {
    throw AnalysisError("the circuit's noise equations have no solution");
  }
  const double kelvin = sources.temperature_c + kKelvinAtZeroCelsius;
  double total = 0;
  const auto add = [&](double square, const std::string& name) {
    total += square;
    if (squares != nullptr) squares->push_back(square);
    if (names != nullptr) names->push_back(name);
  };
  const auto at = [&](int node) { return index[node] >= 0 ? y(index[node]) : Complex(0); };
  for (std::size_t p = 0; p < circuit.parts.size(); ++p) {
    const CircuitPart& part = circuit.parts[p];
    if (part.kind != PartKind::Resistor) continue;
    // 4 k T / R of current from node_b into node_a.
    const double current = 4 * kBoltzmann * kelvin / circuit.values[p];
    const double gain = magnitude(at(part.node_a) - at(part.node_b));
    add(current * gain * gain, part.designator);
  }
  for (std::size_t k = 0; k < circuit.opamps.size(); ++k) {
    const CircuitOpAmp& opamp = circuit.opamps[k];
    // en in series with the + input: it enters the op-amp's own equation.
    const double en = sources.opamp_en_v * magnitude(y(opamp_base + static_cast<int>(k)));
    add(en * en, opamp.designator + " en");
    for (const auto& [node, name] : {std::pair{opamp.non_inverting, " in+"},
                                     std::pair{opamp.inverting, " in-"}}) {
      const double in = sources.opamp_in_a * magnitude(at(node));
      add(in * in, opamp.designator + name);
    }
  }
  return std::sqrt(total);
}

NoiseFigures noise_figures(const Circuit& circuit, const OpAmpModel& model,
                           const NoiseSources& sources, double from_hz, double to_hz,
                           int points) {
  if (!(from_hz > 0 && to_hz > from_hz) || points < 3) {
    throw AnalysisError("the noise band must run from above 0 Hz up to a higher frequency");
  }
  NoiseFigures figures;
  figures.from_hz = from_hz;
  figures.to_hz = to_hz;
  const AcResponse signal(circuit, model);
  std::vector<std::vector<double>> squares;
  std::vector<std::string> names;
  for (int k = 0; k < points; ++k) {
    const double f = from_hz * std::pow(to_hz / from_hz, static_cast<double>(k) / (points - 1));
    std::vector<double> each;
    const double density =
        output_noise_density(circuit, model, sources, f, &each, k == 0 ? &names : nullptr);
    figures.frequencies_hz.push_back(f);
    figures.output_density.push_back(density);
    figures.gain.push_back(magnitude(signal.transfer(f)));
    squares.push_back(std::move(each));
  }
  // Simpson's rule on ln f of each source's square times f (the points are
  // evenly spaced in ln f; an even number of intervals, the last by the
  // trapezoid where there is an odd one).
  std::vector<double> integrated(names.size(), 0.0);
  const double h = std::log(to_hz / from_hz) / (points - 1);
  const auto term = [&](int k, std::size_t i) { return squares[k][i] * figures.frequencies_hz[k]; };
  const int simpson_end = (points - 1) % 2 == 0 ? points - 1 : points - 2;
  for (int k = 0; k + 2 <= simpson_end; k += 2) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      integrated[i] += h / 3 * (term(k, i) + 4 * term(k + 1, i) + term(k + 2, i));
    }
  }
  if (simpson_end < points - 1) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      integrated[i] += h / 2 * (term(simpson_end, i) + term(points - 1, i));
    }
  }
  double total = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    total += integrated[i];
    if (integrated[i] > 0) figures.contributions.push_back({names[i], std::sqrt(integrated[i])});
  }
  std::sort(figures.contributions.begin(), figures.contributions.end(),
            [](const NoiseContribution& a, const NoiseContribution& b) { return a.rms_v > b.rms_v; });
  figures.output_rms_v = std::sqrt(total);
  figures.input_rms_v = figures.output_rms_v / signal.passband_gain();
  return figures;
}

}  // namespace zeld
