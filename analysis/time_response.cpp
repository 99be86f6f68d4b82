#include "analysis/time_response.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/MatrixFunctions>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/analysis_error.h"
#include "analysis/level_scan.h"
#include "analysis/root_search.h"
#include "arithmetic/double_math.h"

namespace zeld {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// The phase's central difference: f (1 -+ kDelayStep).
constexpr double kDelayStep = 1e-5;
constexpr int kDelayPoints = 200;
// Samples: enough a period of the fastest ringing, and a bound on them all.
constexpr int kSamplesPerPeriod = 16;
constexpr int kLeastSamples = 1500;
constexpr int kMostSamples = 400000;
// The response is followed for this many time constants of its slowest pole.
constexpr double kTimeConstants = 40;

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

// The chained stages in state space, time in units of 1/omega_n.
struct StateSpace {
  Matrix a;
  Vector b;
  Eigen::RowVectorXd c;
  double d = 1;
  double omega_n = 1;
};

// One stage's ratio, s scaled by omega_n, in controllable canonical form,
// appended to the chain.
void append_stage(StateSpace& chain, const AcResponse::StageRatio& ratio, double omega_n) {
  const int m = ratio.denominator.degree();
  if (m < 0 || ratio.numerator.degree() > m) {
    throw AnalysisError("a stage's transfer has more zeros than poles");
  }
  std::vector<double> num(static_cast<std::size_t>(m) + 1, 0.0);
  std::vector<double> den(static_cast<std::size_t>(m) + 1, 0.0);
  double scale = 1;
  for (int k = 0; k <= m; ++k) {
    num[k] = ratio.numerator[k] * scale;
    den[k] = ratio.denominator[k] * scale;
    scale *= omega_n;
  }
  const double lead = den[m];
  for (int k = 0; k <= m; ++k) {
    num[k] /= lead;
    den[k] /= lead;
  }
  const double d = num[m];
  Matrix a = Matrix::Zero(m, m);
  Vector b = Vector::Zero(m);
  Eigen::RowVectorXd c(m);
  for (int i = 0; i + 1 < m; ++i) a(i, i + 1) = 1;
  for (int k = 0; k < m; ++k) {
    if (m > 0) a(m - 1, k) = -den[k];
    c(k) = num[k] - d * den[k];
  }
  if (m > 0) b(m - 1) = 1;
  // u of this stage = y of the chain so far.
  const Eigen::Index n = chain.a.rows();
  Matrix joined = Matrix::Zero(n + m, n + m);
  joined.topLeftCorner(n, n) = chain.a;
  joined.bottomLeftCorner(m, n) = b * chain.c;
  joined.bottomRightCorner(m, m) = a;
  Vector input(n + m);
  input << chain.b, b * chain.d;
  Eigen::RowVectorXd output(n + m);
  output << d * chain.c, c;
  chain.a = joined;
  chain.b = input;
  chain.c = output;
  chain.d = d * chain.d;
}

StateSpace state_space(const AcResponse& response) {
  StateSpace chain;
  double lowest = 0;
  double highest = 0;
  for (const Section& section : response.sections()) {
    if (!(section.f0_hz > 0)) continue;
    lowest = lowest > 0 ? std::min(lowest, section.f0_hz) : section.f0_hz;
    highest = std::max(highest, section.f0_hz);
  }
  chain.omega_n = kTwoPi * (lowest > 0 ? std::sqrt(lowest * highest) : 1);
  chain.a = Matrix::Zero(0, 0);
  chain.b = Vector::Zero(0);
  chain.c = Eigen::RowVectorXd::Zero(0);
  for (const auto& ratio : response.stage_ratios()) append_stage(chain, ratio, chain.omega_n);
  return chain;
}

// exp(A t) and the integral of exp(A tau) B over [0, t]: the blocks of one
// exponential of the system bordered by its input.
struct Step {
  Matrix phi;
  Vector gamma;
};
Step step_over(const StateSpace& chain, double t) {
  const Eigen::Index n = chain.a.rows();
  Matrix bordered = Matrix::Zero(n + 1, n + 1);
  bordered.topLeftCorner(n, n) = chain.a * t;
  bordered.topRightCorner(n, 1) = chain.b * t;
  const Matrix e = bordered.exp();
  return {e.topLeftCorner(n, n), e.topRightCorner(n, 1)};
}

struct Samples {
  double dt = 0;                // normalised
  std::vector<Vector> states;   // x at each sample
  std::vector<double> outputs;  // y at each sample
};

// The step (or, with `impulse`, the impulse) response at k dt.
Samples sample(const StateSpace& chain, bool impulse, double dt, int count) {
  const Step step = step_over(chain, dt);
  Samples samples;
  samples.dt = dt;
  Vector x = impulse ? chain.b : Vector::Zero(chain.a.rows());
  for (int k = 0; k < count; ++k) {
    samples.states.push_back(x);
    samples.outputs.push_back(impulse ? chain.c.dot(x) : chain.c.dot(x) + chain.d);
    x = impulse ? Vector(step.phi * x) : Vector(step.phi * x + step.gamma);
  }
  return samples;
}

// The output `tau` after sample k, exactly.
double output_after(const StateSpace& chain, const Samples& samples, bool impulse, int k,
                    double tau) {
  if (tau <= 0) return samples.outputs[static_cast<std::size_t>(k)];
  const Step step = step_over(chain, tau);
  const Vector& x = samples.states[static_cast<std::size_t>(k)];
  return impulse ? chain.c.dot(step.phi * x) : chain.c.dot(step.phi * x + step.gamma) + chain.d;
}

// Where, between samples k and k + 1, the output crosses `level`: Brent's
// method on the exact propagation from sample k.
double crossing(const StateSpace& chain, const Samples& samples, bool impulse, int k,
                double level) {
  const auto excess = [&](double tau) {
    return output_after(chain, samples, impulse, k, tau) - level;
  };
  const double before = samples.outputs[static_cast<std::size_t>(k)] - level;
  const double after = samples.outputs[static_cast<std::size_t>(k) + 1] - level;
  const double tau =
      brent_root(excess, 0, samples.dt, before, after, 1e-15 * samples.dt * (k + 1), 0);
  return k * samples.dt + tau;
}

// The extreme of sign `sign` (the output's, times sign, largest) about
// sample k, by golden section over the samples either side.
std::pair<double, double> extreme(const StateSpace& chain, const Samples& samples, bool impulse,
                                  int k, double sign) {
  const int from = std::max(0, k - 1);
  const int last = static_cast<int>(samples.outputs.size()) - 1;
  const double span = (std::min(k + 1, last) - from) * samples.dt;
  const auto value_at = [&](double t) {
    const int base = std::min(static_cast<int>(t / samples.dt), last);
    return sign * output_after(chain, samples, impulse, base, t - base * samples.dt);
  };
  const double low = from * samples.dt;
  const double high = low + span;
  const auto [t, negative] =
      lowest_point([&](double time) { return -value_at(time); }, low, high, 1e-10 * high);
  // The sample itself where nothing between beats it.
  const double at_sample = sign * samples.outputs[static_cast<std::size_t>(k)];
  if (at_sample >= -negative) return {k * samples.dt, sign * at_sample};
  return {t, -sign * negative};
}

// The sampling of a chain: its slowest decay and fastest ringing.
std::pair<double, int> sampling(const StateSpace& chain) {
  const Eigen::VectorXcd poles = chain.a.eigenvalues();
  double slowest = std::numeric_limits<double>::infinity();
  double fastest_ringing = 0;
  for (Eigen::Index i = 0; i < poles.size(); ++i) {
    const double decay = -poles(i).real();
    if (!(decay > 0)) throw AnalysisError("the circuit's response does not settle");
    slowest = std::min(slowest, decay);
    fastest_ringing = std::max(fastest_ringing, std::fabs(poles(i).imag()));
  }
  if (poles.size() == 0) slowest = 1;
  const double duration = kTimeConstants / slowest;
  double dt = duration / kLeastSamples;
  if (fastest_ringing > 0) dt = std::min(dt, kTwoPi / fastest_ringing / kSamplesPerPeriod);
  dt = std::max(dt, duration / kMostSamples);
  // The step a power of two: the same on every machine, whatever the last
  // bits of the poles it comes from.
  int exponent = 0;
  std::frexp(dt, &exponent);
  dt = std::ldexp(1.0, exponent - 1);
  const int count = static_cast<int>(std::min<double>(kMostSamples, std::ceil(duration / dt)));
  return {dt, count + 1};
}

}  // namespace

double group_delay_s(const AcResponse& response, double f_hz) {
  const double f1 = f_hz * (1 - kDelayStep);
  const double f2 = f_hz * (1 + kDelayStep);
  const std::complex<double> ratio = quotient(response.transfer(f2), response.transfer(f1));
  return -argument(ratio) / (kTwoPi * (f2 - f1));
}

GroupDelayFigures group_delay_figures(const AcResponse& response, double f_3db_hz) {
  GroupDelayFigures figures;
  const bool lowpass = response.type() == FilterType::Lowpass;
  figures.reference_hz = lowpass ? f_3db_hz / 100 : f_3db_hz * 100;
  figures.delay_s = group_delay_s(response, figures.reference_hz);
  figures.largest_s = figures.least_s = figures.delay_s;
  for (int i = 1; i <= kDelayPoints; ++i) {
    const double f = figures.reference_hz *
                     std::pow(f_3db_hz / figures.reference_hz, static_cast<double>(i) / kDelayPoints);
    const double delay = group_delay_s(response, f);
    figures.largest_s = std::max(figures.largest_s, delay);
    figures.least_s = std::min(figures.least_s, delay);
  }
  return figures;
}

TimeFigures time_figures(const AcResponse& response) {
  const StateSpace chain = state_space(response);
  const auto [dt, count] = sampling(chain);
  TimeFigures figures;
  StepFigures& step = figures.step;
  const Samples samples = sample(chain, false, dt, count);
  step.initial = chain.d;
  step.final = chain.a.rows() > 0 ? chain.d - chain.c.dot(chain.a.partialPivLu().solve(chain.b))
                                  : chain.d;
  const double size = std::fabs(step.final - step.initial);
  const double toward = step.final >= step.initial ? 1 : -1;
  const std::vector<double>& y = samples.outputs;
  // The peak: the output farthest from zero; the overshoot: beyond the final
  // value, away from the start.
  std::size_t peak = 0;
  std::size_t beyond = 0;
  for (std::size_t k = 1; k < y.size(); ++k) {
    if (std::fabs(y[k]) > std::fabs(y[peak])) peak = k;
    if (toward * (y[k] - step.final) > toward * (y[beyond] - step.final)) beyond = k;
  }
  const auto [peak_t, peak_value] =
      peak == 0 ? std::pair{0.0, y[0]}
                : extreme(chain, samples, false, static_cast<int>(peak), y[peak] >= 0 ? 1 : -1);
  step.peak = peak_value;
  step.peak_s = peak_t / chain.omega_n;
  if (size > 0 && toward * (y[beyond] - step.final) > 0 && beyond > 0) {
    const double over = extreme(chain, samples, false, static_cast<int>(beyond), toward).second;
    step.overshoot_pct = std::max(0.0, toward * (over - step.final) / size * 100);
  }
  // From 10 % to 90 % of the way, where the output starts at 0.
  if (size > 0 && std::fabs(step.initial) <= 1e-9 * size) {
    std::optional<double> at10, at90;
    for (std::size_t k = 0; k + 1 < y.size() && !at90; ++k) {
      for (const double share : {0.1, 0.9}) {
        std::optional<double>& at = share < 0.5 ? at10 : at90;
        const double level = step.initial + share * (step.final - step.initial);
        if (!at && (y[k] - level) * (y[k + 1] - level) <= 0 && y[k] != y[k + 1]) {
          at = crossing(chain, samples, false, static_cast<int>(k), level);
        }
      }
    }
    if (at10 && at90) step.rise_s = (*at90 - *at10) / chain.omega_n;
  }
  // Settling: the last time the output is outside the band about its final
  // value.
  for (const auto& [share, settled] :
       {std::pair{0.01, &step.settling_1pct_s}, std::pair{0.001, &step.settling_01pct_s}}) {
    const double band = share * size;
    std::size_t last = y.size();
    for (std::size_t k = y.size(); k-- > 0;) {
      if (std::fabs(y[k] - step.final) > band) {
        last = k;
        break;
      }
    }
    if (last == y.size()) {
      *settled = 0;
    } else if (last + 1 == y.size()) {
      throw AnalysisError("the circuit's step response does not settle within its sampling");
    } else {
      const double level = step.final + (y[last] > step.final ? band : -band);
      *settled = crossing(chain, samples, false, static_cast<int>(last), level) / chain.omega_n;
    }
  }
  // The impulse response: volts per volt-second, so the chain's per unit of
  // normalised time times omega_n.
  const Samples impulse = sample(chain, true, dt, count);
  std::size_t top = 0;
  for (std::size_t k = 1; k < impulse.outputs.size(); ++k) {
    if (std::fabs(impulse.outputs[k]) > std::fabs(impulse.outputs[top])) top = k;
  }
  const auto [top_t, top_value] =
      top == 0 ? std::pair{0.0, impulse.outputs[0]}
               : extreme(chain, impulse, true, static_cast<int>(top),
                         impulse.outputs[top] >= 0 ? 1 : -1);
  figures.impulse.peak = top_value * chain.omega_n;
  figures.impulse.peak_s = top_t / chain.omega_n;
  return figures;
}

std::vector<double> step_response(const AcResponse& response, const std::vector<double>& times) {
  const StateSpace chain = state_space(response);
  std::vector<double> values;
  Vector x = Vector::Zero(chain.a.rows());
  double now = 0;
  for (const double t : times) {
    const double ahead = t * chain.omega_n - now;
    if (ahead > 0) {
      const Step step = step_over(chain, ahead);
      x = step.phi * x + step.gamma;
      now += ahead;
    }
    values.push_back(chain.c.dot(x) + chain.d);
  }
  return values;
}

}  // namespace zeld
