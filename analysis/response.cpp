#include "analysis/response.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "analysis/analysis_error.h"
#include "arithmetic/double_math.h"

namespace zeld {
namespace {

using Complex = std::complex<double>;

std::string hertz_text(double f_hz) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g Hz", f_hz);
  return text;
}

// 1/z by Smith's method: no overflow or underflow of |z|^2 on the way, and
// none of the library's complex division's care for infinite parts.
Complex reciprocal(Complex z) {
  if (std::fabs(z.real()) >= std::fabs(z.imag())) {
    const double ratio = z.imag() / z.real();
    const double scale = 1 / (z.real() + z.imag() * ratio);
    return {scale, -ratio * scale};
  }
  const double ratio = z.real() / z.imag();
  const double scale = 1 / (z.real() * ratio + z.imag());
  return {ratio * scale, -scale};
}

// The voltages transfer() carries: on the stack for any usual cascade.
class Slots {
 public:
  explicit Slots(int count) {
    if (count > static_cast<int>(local_.size())) {
      heap_.assign(static_cast<std::size_t>(count), Complex(0));
      data_ = heap_.data();
    } else {
      local_.fill(Complex(0));
      data_ = local_.data();
    }
  }
  Complex& operator[](int slot) { return data_[slot]; }

 private:
  std::array<Complex, 24> local_;
  std::vector<Complex> heap_;
  Complex* data_;
};

}  // namespace

void check_opamp_model(const OpAmpModel& model) {
  if (!(model.a0 > 0)) {
    throw AnalysisError("the op-amp's open-loop gain must be above zero, got " +
                        std::to_string(model.a0));
  }
  if (!(model.gbw_hz > 0)) {
    throw AnalysisError("the op-amp's gain-bandwidth product must be above zero, got " +
                        hertz_text(model.gbw_hz));
  }
}

AcResponse::AcResponse(const Circuit& circuit, const OpAmpModel& model)
    : type_(circuit.type),
      values_(circuit.values),
      part_names_(circuit.parts),
      input_(circuit.input),
      output_(circuit.output) {
  check_opamp_model(model);
  model_ = model;
  for (const CircuitPart& part : circuit.parts) capacitor_.push_back(part.kind == PartKind::Capacitor);
  admittance_.assign(circuit.parts.size(), 0);
  build_stages(circuit);
  set_values(circuit.values);
}

void AcResponse::set_values(std::span<const double> values) {
  check_part_values(part_names_, values);
  values_.assign(values.begin(), values.end());
  for (std::size_t i = 0; i < values_.size(); ++i) {
    admittance_[i] = capacitor_[i] ? values_[i] : 1 / values_[i];
  }
  fill_stages();
  find_sections();
}

void AcResponse::set_model(const OpAmpModel& model) {
  check_opamp_model(model);
  model_ = model;
  derive_stage_transfers();
}

std::string AcResponse::no_solution_text(double f_hz) {
  return "the circuit's equations have no unique solution at " + hertz_text(f_hz);
}

// The complex equations (a + j w a_s) x = r solved as the real system
// [a, -w a_s; w a_s, a] [Re x; Im x] = [Re r; Im r], which spares the LU the
// complex moduli of its pivot search.
template <int Size>
void AcResponse::solve_stage_sized(const Stage& stage, double f_hz, std::vector<Complex>& v) const {
  using Matrix = Eigen::Matrix<double, 2 * Size, 2 * Size>;
  using Vector = Eigen::Matrix<double, 2 * Size, 1>;
  const double omega = 2 * std::numbers::pi * f_hz;
  StageMatrix a;
  StageMatrix a_s;
  stage.with_opamps(model_.inverse_a0(), model_.inverse_gbw(), a, a_s);
  Matrix m;
  m.template topLeftCorner<Size, Size>() = a.topLeftCorner<Size, Size>();
  m.template bottomRightCorner<Size, Size>() = a.topLeftCorner<Size, Size>();
  m.template bottomLeftCorner<Size, Size>() = omega * a_s.topLeftCorner<Size, Size>();
  m.template topRightCorner<Size, Size>() = -omega * a_s.topLeftCorner<Size, Size>();
  Vector rhs = Vector::Zero();
  for (std::size_t j = 0; j < stage.known.size(); ++j) {
    const Complex known = v[stage.known[j]];
    if (known == Complex(0)) continue;
    for (int i = 0; i < Size; ++i) {
      const Complex term = Complex(stage.known_g(i, j), omega * stage.known_s(i, j)) * known;
      rhs(i) -= term.real();
      rhs(Size + i) -= term.imag();
    }
  }
  const Eigen::PartialPivLU<Matrix> lu(m);
  const Vector x = lu.solve(rhs);
  const bool solved = lu.matrixLU().diagonal().cwiseAbs().minCoeff() > 0 && x.allFinite();
  if (!solved) throw AnalysisError(no_solution_text(f_hz));
  for (int i = 0; i < Size; ++i) v[stage.unknowns[i]] = Complex(x(i), x(Size + i));
}

Complex AcResponse::nodal_transfer(double f_hz) const {
  std::size_t nodes = static_cast<std::size_t>(std::max(input_, output_)) + 1;
  for (const Stage& stage : stages_) {
    for (const int node : stage.unknowns) nodes = std::max(nodes, static_cast<std::size_t>(node) + 1);
    for (const int node : stage.known) nodes = std::max(nodes, static_cast<std::size_t>(node) + 1);
  }
  std::vector<Complex> v(nodes, Complex(0));
  v[input_] = 1;
  for (const Stage& stage : stages_) {
    switch (stage.unknowns.size()) {
      case 1:
        solve_stage_sized<1>(stage, f_hz, v);
        break;
      case 2:
        solve_stage_sized<2>(stage, f_hz, v);
        break;
      case 3:
        solve_stage_sized<3>(stage, f_hz, v);
        break;
      default:
        solve_stage_sized<kLargestStage>(stage, f_hz, v);
        break;
    }
  }
  return v[output_];
}

Complex AcResponse::transfer(double f_hz) const {
  const double omega = 2 * std::numbers::pi * f_hz;
  Slots v(slots_);
  v[input_slot_] = 1;
  for (const Stage& stage : stages_) {
    const Complex determinant = stage.transfer.determinant.at_j_omega(omega);
    if (determinant == Complex(0)) throw AnalysisError(no_solution_text(f_hz));
    const Complex inverse = reciprocal(determinant);
    for (std::size_t k = 0; k < stage.feeds.size(); ++k) {
      const Feed& feed = stage.feeds[k];
      v[feed.slot] += stage.transfer.numerators[k].at_j_omega(omega) * inverse * v[feed.from_slot];
    }
  }
  const Complex out = v[output_slot_];
  if (!(std::isfinite(out.real()) && std::isfinite(out.imag()))) {
    throw AnalysisError(no_solution_text(f_hz));
  }
  return out;
}

double AcResponse::gain_db(double f_hz) const {
  return 20 * std::log10(magnitude(transfer(f_hz)));
}

double AcResponse::phase_deg(double f_hz) const {
  return std::arg(transfer(f_hz)) * 180 / std::numbers::pi;
}

double AcResponse::dc_gain() const {
  return magnitude(transfer(0));
}

// Each stage's ratios at s -> infinity: the leading coefficients where the
// numerator's degree reaches the determinant's, else nothing passes.
double AcResponse::high_frequency_gain() const {
  std::vector<double> v(static_cast<std::size_t>(slots_), 0.0);
  v[input_slot_] = 1;
  for (const Stage& stage : stages_) {
    const StageTransfer& flat = std::isinf(model_.gbw_hz) ? stage.transfer : stage.flat;
    const int degree = flat.determinant.degree();
    if (degree < 0) throw AnalysisError(no_solution_text(INFINITY));
    for (std::size_t k = 0; k < stage.feeds.size(); ++k) {
      const Feed& feed = stage.feeds[k];
      const Polynomial& numerator = flat.numerators[k];
      if (numerator.degree() > degree) throw AnalysisError(no_solution_text(INFINITY));
      v[feed.slot] += numerator[degree] / flat.determinant[degree] * v[feed.from_slot];
    }
  }
  return std::fabs(v[output_slot_]);
}

double AcResponse::passband_gain() const {
  return type_ == FilterType::Lowpass ? dc_gain() : high_frequency_gain();
}

double AcResponse::f_3db_hz() const {
  const double pass = passband_gain();
  if (!(pass > 0 && std::isfinite(pass))) {
    throw AnalysisError(type_ == FilterType::Lowpass
                            ? "the circuit passes nothing at DC: it has no -3 dB point"
                            : "the circuit passes nothing at high frequency: it has no -3 dB point");
  }
  const auto ratio = [&](double f_hz) { return std::norm(transfer(f_hz)) / (pass * pass); };
  return half_power_frequency(ratio, type_, sections_);
}

std::vector<LevelCrossing> AcResponse::half_power_crossings() const {
  const double pass = passband_gain();
  if (!(pass > 0 && std::isfinite(pass))) return {};
  const auto ratio = [&](double f_hz) { return std::norm(transfer(f_hz)) / (pass * pass); };
  return zeld::half_power_crossings(ratio, sections_);
}

}  // namespace zeld
