#include "analysis/response.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <string>

#include "analysis/analysis_error.h"

namespace zeld {
namespace {

using Complex = std::complex<double>;

std::string hertz_text(double f_hz) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g Hz", f_hz);
  return text;
}

double clamped_to_search_range(double f_hz) {
  return std::fmin(std::fmax(f_hz, kLowestSearchHz), kHighestSearchHz);
}

// Brent's method for a root of g in [a, b], where g(a) and g(b) differ in
// sign, to an absolute tolerance `tolerance` in the argument, or until
// |g| <= `residual`.
template <typename Function>
double brent_root(Function g, double a, double b, double ga, double gb, double tolerance,
                  double residual) {
  double c = a;
  double gc = ga;
  double d = b - a;
  double e = d;
  for (int iteration = 0; iteration < 200; ++iteration) {
    if ((gb > 0) == (gc > 0)) {
      c = a;
      gc = ga;
      d = e = b - a;
    }
    if (std::fabs(gc) < std::fabs(gb)) {
      a = b;
      b = c;
      c = a;
      ga = gb;
      gb = gc;
      gc = ga;
    }
    const double tol = 2 * std::numeric_limits<double>::epsilon() * std::fabs(b) + tolerance / 2;
    const double half = (c - b) / 2;
    if (std::fabs(half) <= tol || std::fabs(gb) <= residual) return b;
    if (std::fabs(e) >= tol && std::fabs(ga) > std::fabs(gb)) {
      const double s = gb / ga;
      double p;
      double q;
      if (a == c) {  // secant
        p = 2 * half * s;
        q = 1 - s;
      } else {  // inverse quadratic interpolation
        const double r = gb / gc;
        const double t = ga / gc;
        p = s * (2 * half * t * (t - r) - (b - a) * (r - 1));
        q = (t - 1) * (r - 1) * (s - 1);
      }
      if (p > 0) {
        q = -q;
      } else {
        p = -p;
      }
      if (2 * p < std::fmin(3 * half * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = half;
        e = d;
      }
    } else {
      d = half;
      e = d;
    }
    a = b;
    ga = gb;
    b += std::fabs(d) > tol ? d : (half > 0 ? tol : -tol);
    gb = g(b);
  }
  return b;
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

// Groups of nodes joined by union-find.
class NodeGroups {
 public:
  explicit NodeGroups(std::size_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  int root(int node) {
    while (parent_[node] != node) node = parent_[node] = parent_[parent_[node]];
    return node;
  }
  void join(int a, int b) { parent_[root(a)] = root(b); }

 private:
  std::vector<int> parent_;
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

std::vector<Section> filter_sections(FilterOrder order, const PartValues& v) {
  check_part_values(order, v);
  constexpr double two_pi = 2 * std::numbers::pi;
  const auto real_pole = [&](double r, double c) {
    return Section{SectionKind::Real, 1 / (two_pi * r * c), std::nullopt};
  };
  const auto pair = [&](double ra, double rb, double c_ground, double c_feedback) {
    const double root = std::sqrt(ra * rb * c_ground * c_feedback);
    return Section{SectionKind::Pair, 1 / (two_pi * root), root / (c_ground * (ra + rb))};
  };
  switch (order) {
    case FilterOrder::First:
      return {real_pole(v.r[1], v.c[1])};
    case FilterOrder::Second:
      return {pair(v.r[1], v.r[2], v.c[1], v.c[2])};
    case FilterOrder::Third:
      break;
  }
  return {real_pole(v.r[1], v.c[1]), pair(v.r[3], v.r[4], v.c[3], v.c[2])};
}

AcResponse::AcResponse(const Circuit& circuit, const OpAmpModel& model)
    : order_(circuit.order),
      values_(circuit.values),
      input_(circuit.input),
      output_(circuit.output) {
  check_opamp_model(model);
  model_ = model;
  if (circuit.nodes.size() > kMaxNodes) throw AnalysisError("the circuit is too large to analyse");
  for (const CircuitPart& part : circuit.parts) {
    parts_.push_back({part.kind == PartKind::Capacitor, part.index, 0});
  }
  build_stages(circuit);
  set_values(circuit.values);
}

// A node whose voltage the equations do not solve for where they meet it:
// ground, the input, or another stage's op-amp output.
void AcResponse::build_stages(const Circuit& circuit) {
  const std::size_t count = circuit.nodes.size();
  std::vector<bool> driven(count, false);
  driven[0] = driven[input_] = true;
  for (const CircuitOpAmp& opamp : circuit.opamps) driven[opamp.output] = true;
  // A part joins the two nodes whose current balances it enters; an op-amp
  // joins its inputs and its output.
  NodeGroups groups(count);
  for (const CircuitPart& part : circuit.parts) {
    if (!driven[part.node_a] && !driven[part.node_b]) groups.join(part.node_a, part.node_b);
  }
  for (const CircuitOpAmp& opamp : circuit.opamps) {
    for (const int node : {opamp.non_inverting, opamp.inverting}) {
      if (node != 0 && node != input_) groups.join(node, opamp.output);
    }
  }
  // One stage per group, in the order the op-amps come: each feeds the next.
  std::vector<int> stage_of(count, -1);
  const auto stage_for = [&](int node) {
    const int root = groups.root(node);
    if (stage_of[root] < 0) {
      stage_of[root] = static_cast<int>(stages_.size());
      stages_.emplace_back();
    }
    return stage_of[root];
  };
  std::vector<int> row_of(count, -1);
  const auto add_unknown = [&](int node) {
    Stage& stage = stages_[stage_for(node)];
    row_of[node] = static_cast<int>(stage.unknowns.size());
    stage.unknowns.push_back(node);
  };
  for (const CircuitOpAmp& opamp : circuit.opamps) add_unknown(opamp.output);
  for (std::size_t node = 1; node < count; ++node) {
    if (!driven[node]) add_unknown(static_cast<int>(node));
  }
  // Current balances of the undriven nodes.
  for (std::size_t p = 0; p < circuit.parts.size(); ++p) {
    const CircuitPart& part = circuit.parts[p];
    for (const auto& [own, other] :
         {std::pair{part.node_a, part.node_b}, std::pair{part.node_b, part.node_a}}) {
      if (driven[own]) continue;
      auto& entries = stages_[stage_of[groups.root(own)]].entries;
      entries.push_back({row_of[own], own, Coefficient::Admittance, static_cast<int>(p), 1.0});
      entries.push_back({row_of[own], other, Coefficient::Admittance, static_cast<int>(p), -1.0});
    }
  }
  // Each op-amp's equation in place of its output's current balance.
  for (const CircuitOpAmp& opamp : circuit.opamps) {
    auto& entries = stages_[stage_of[groups.root(opamp.output)]].entries;
    const int row = row_of[opamp.output];
    entries.push_back({row, opamp.output, Coefficient::InverseGain, 0, 0});
    entries.push_back({row, opamp.non_inverting, Coefficient::MinusOne, 0, 0});
    entries.push_back({row, opamp.inverting, Coefficient::One, 0, 0});
  }
  for (Stage& stage : stages_) {
    for (const Entry& entry : stage.entries) {
      const bool listed =
          std::find(stage.unknowns.begin(), stage.unknowns.end(), entry.node) !=
              stage.unknowns.end() ||
          std::find(stage.known.begin(), stage.known.end(), entry.node) != stage.known.end();
      if (!listed) stage.known.push_back(entry.node);
    }
    if (stage.unknowns.size() > kLargestStage || stage.known.size() > kLargestStage) {
      throw AnalysisError("the circuit is too large to analyse");
    }
    // The nodes later stages or the transfer read: the op-amp outputs and "out".
    for (std::size_t row = 0; row < stage.unknowns.size(); ++row) {
      const int node = stage.unknowns[row];
      if (!driven[node] && node != output_) continue;
      for (std::size_t column = 0; column < stage.known.size(); ++column) {
        if (stage.known[column] == 0) continue;  // ground adds nothing
        stage.feeds.push_back(
            {node, static_cast<int>(row), stage.known[column], static_cast<int>(column), {}});
      }
    }
  }
  // Each stage may only lean on the stages before it.
  for (std::size_t i = 0; i < stages_.size(); ++i) {
    for (const int node : stages_[i].known) {
      if (node != 0 && node != input_ && stage_of[groups.root(node)] >= static_cast<int>(i)) {
        throw AnalysisError("the circuit feeds an op-amp stage back into an earlier one");
      }
    }
  }
}

void AcResponse::set_values(const PartValues& values) {
  check_part_values(order_, values);
  values_ = values;
  for (PartAdmittance& part : parts_) {
    part.value = part.capacitor ? values.c[part.index] : 1 / values.r[part.index];
  }
  fill_stages();
}

void AcResponse::set_opamp_model(const OpAmpModel& model) {
  check_opamp_model(model);
  model_ = model;
  fill_stages();
}

void AcResponse::fill_stages() {
  // 1/A(s) = 1/a0 + s/(2 pi gbw): zero for the ideal op-amp.
  const double inverse_a0 = std::isinf(model_.a0) ? 0.0 : 1 / model_.a0;
  const double inverse_gbw =
      std::isinf(model_.gbw_hz) ? 0.0 : 1 / (2 * std::numbers::pi * model_.gbw_hz);
  for (Stage& stage : stages_) {
    stage.a.setZero();
    stage.a_s.setZero();
    stage.known_g.setZero();
    stage.known_s.setZero();
    for (const Entry& entry : stage.entries) {
      const auto unknown = std::find(stage.unknowns.begin(), stage.unknowns.end(), entry.node);
      const bool is_unknown = unknown != stage.unknowns.end();
      const auto column =
          is_unknown
              ? unknown - stage.unknowns.begin()
              : std::find(stage.known.begin(), stage.known.end(), entry.node) - stage.known.begin();
      StageMatrix& constant = is_unknown ? stage.a : stage.known_g;
      StageMatrix& per_s = is_unknown ? stage.a_s : stage.known_s;
      switch (entry.coefficient) {
        case Coefficient::Admittance: {
          const PartAdmittance& part = parts_[entry.part];
          (part.capacitor ? per_s : constant)(entry.row, column) += entry.sign * part.value;
          break;
        }
        case Coefficient::One:
          constant(entry.row, column) += 1;
          break;
        case Coefficient::MinusOne:
          constant(entry.row, column) -= 1;
          break;
        case Coefficient::InverseGain:
          constant(entry.row, column) += inverse_a0;
          per_s(entry.row, column) += inverse_gbw;
          break;
      }
    }
    switch (stage.unknowns.size()) {
      case 1:
        derive_stage_transfer<1>(stage);
        break;
      case 2:
        derive_stage_transfer<2>(stage);
        break;
      case 3:
        derive_stage_transfer<3>(stage);
        break;
      default:
        derive_stage_transfer<kLargestStage>(stage);
        break;
    }
  }
}

// Cramer's rule on A(s) x = -K(s) k: the unknown of `row` is
// det(A(s) with column `row` replaced by -K(s) k) / det A(s), and that
// determinant is linear in k, one numerator per known node.
template <int Size>
void AcResponse::derive_stage_transfer(Stage& stage) {
  using Matrix = Eigen::Matrix<Polynomial, Size, Size>;
  Matrix a;
  for (int i = 0; i < Size; ++i) {
    for (int j = 0; j < Size; ++j) a(i, j) = Polynomial::linear(stage.a(i, j), stage.a_s(i, j));
  }
  stage.determinant = a.determinant();
  for (Feed& feed : stage.feeds) {
    Matrix replaced = a;
    for (int i = 0; i < Size; ++i) {
      replaced(i, feed.row) =
          -Polynomial::linear(stage.known_g(i, feed.column), stage.known_s(i, feed.column));
    }
    feed.numerator = replaced.determinant();
  }
}

Complex AcResponse::transfer(double f_hz) const {
  const double omega = 2 * std::numbers::pi * f_hz;
  NodeVoltages v{};
  v[input_] = 1;
  for (const Stage& stage : stages_) {
    const Complex determinant = stage.determinant.at_j_omega(omega);
    if (determinant == Complex(0)) {
      throw AnalysisError("the circuit's equations have no unique solution at " + hertz_text(f_hz));
    }
    const Complex inverse = reciprocal(determinant);
    for (const Feed& feed : stage.feeds) {
      v[feed.node] += feed.numerator.at_j_omega(omega) * inverse * v[feed.from];
    }
  }
  const Complex out = v[output_];
  if (!(std::isfinite(out.real()) && std::isfinite(out.imag()))) {
    throw AnalysisError("the circuit's equations have no unique solution at " + hertz_text(f_hz));
  }
  return out;
}

double AcResponse::gain_db(double f_hz) const {
  return 20 * std::log10(std::abs(transfer(f_hz)));
}

double AcResponse::phase_deg(double f_hz) const {
  return std::arg(transfer(f_hz)) * 180 / std::numbers::pi;
}

double AcResponse::dc_gain() const {
  return std::abs(transfer(0));
}

double AcResponse::f_3db_hz() const {
  const double dc = dc_gain();
  if (!(dc > 0 && std::isfinite(dc))) {
    throw AnalysisError("the circuit passes nothing at DC: it has no -3 dB point");
  }
  // ln(|H|^2 / (|H(0)|^2 / 2)) against ln f: above zero below the -3 dB point,
  // below zero beyond it, and nearly straight there.
  const auto excess = [&](double log_f) {
    const double power = std::norm(transfer(std::exp(log_f))) / (dc * dc);
    return power > 0 ? std::log(2 * power) : -1e300;
  };
  double lowest_f0 = kHighestSearchHz;
  for (const Section& section : filter_sections(order_, values_)) {
    lowest_f0 = std::fmin(lowest_f0, section.f0_hz);
  }
  const double lowest = std::log(kLowestSearchHz);
  const double highest = std::log(kHighestSearchHz);
  const double step = std::log(2.0);
  const std::string no_point = "the response has no -3 dB point between " +
                               hertz_text(kLowestSearchHz) + " and " + hertz_text(kHighestSearchHz);
  double low = std::log(clamped_to_search_range(lowest_f0 / 2));
  double g_low = excess(low);
  while (!(g_low > 0)) {  // already past it: look lower
    if (low <= lowest) throw AnalysisError(no_point);
    low = std::fmax(low - step, lowest);
    g_low = excess(low);
  }
  double high = low;
  double g_high = g_low;
  while (g_high > 0) {
    if (high >= highest) throw AnalysisError(no_point);
    low = high;
    g_low = g_high;
    high = std::fmin(high + step, highest);
    g_high = excess(high);
  }
  // The slope of the excess there is -1 for one real pole and steeper for
  // more, so a residual of 1e-12 leaves ln f off by 1e-12 at most.
  return std::exp(brent_root(excess, low, high, g_low, g_high, 1e-11, 1e-12));
}

Figures compute_figures(const AcResponse& response, double cutoff_hz) {
  if (!(std::isfinite(cutoff_hz) && cutoff_hz > 0)) {
    throw AnalysisError("the cutoff must be a positive finite frequency, got " +
                        hertz_text(cutoff_hz));
  }
  Figures figures;
  figures.cutoff_hz = cutoff_hz;
  figures.dc_gain_db = 20 * std::log10(response.dc_gain());
  figures.f_3db_hz = response.f_3db_hz();
  figures.deviation_pct = (figures.f_3db_hz - cutoff_hz) / cutoff_hz * 100;
  figures.gain_2x_db = response.gain_db(2 * cutoff_hz);
  figures.gain_10x_db = response.gain_db(10 * cutoff_hz);
  figures.gain_100x_db = response.gain_db(100 * cutoff_hz);
  figures.sections = filter_sections(response.order(), response.values());
  return figures;
}

}  // namespace zeld
