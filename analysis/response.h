// The AC response of a cascade's circuit by modified nodal analysis, and the
// figures drawn from it.
//
// A typical use, cheap to repeat for many value sets of one circuit:
//
//   AcResponse response(make_circuit(cascade, ValueSet::Chosen));
//   double f = response.f_3db_hz();        // throws AnalysisError
//   response.set_values(other_values);     // same circuit, new values
//   Figures figures = compute_figures(response, cascade.cutoff_hz);
#pragma once

#include <Eigen/Core>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/closed_form.h"
#include "analysis/half_power.h"
#include "analysis/polynomial.h"
#include "analysis/section.h"

namespace zeld {

// The op-amp as a voltage source at its output driven by its differential
// input through the gain A(s), with 1/A(s) = 1/a0 + s/(2 pi gbw_hz): a single
// pole at gbw_hz/a0. An infinite a0 drops the first term (an integrator), an
// infinite gbw_hz the second (a flat gain a0); both infinite is the ideal
// op-amp, which holds its inputs at the same voltage.
struct OpAmpModel {
  double a0 = std::numeric_limits<double>::infinity();
  double gbw_hz = std::numeric_limits<double>::infinity();

  bool is_ideal() const { return std::isinf(a0) && std::isinf(gbw_hz); }
  // The two terms of 1/A(s): 1/a0, and 1/(2 pi gbw_hz) per s; zero where
  // infinite.
  double inverse_a0() const { return std::isinf(a0) ? 0.0 : 1 / a0; }
  double inverse_gbw() const {
    return std::isinf(gbw_hz) ? 0.0 : 1 / (2 * std::numbers::pi * gbw_hz);
  }
};

// Throws AnalysisError unless a0 and gbw_hz are each above zero (infinity
// allowed) and not NaN.
void check_opamp_model(const OpAmpModel& model);

// The compiled nodal equations of one circuit; refill them with set_values()
// to analyse other values of the same circuit without building anything anew.
// Vin is 1 V at the input node; the transfer is the voltage at "out".
//
// Each op-amp output is an ideal voltage source in both models, so the
// current it delivers is free: its node's current balance gives way to the
// op-amp's own equation, (1/A) Vout - V+ + V- = 0. The equations then fall
// apart into stages, one per op-amp with the nodes around its inputs, each
// fed only by the voltages of the stages before it. A stage's equations are
// A(s) x = -K(s) k, with entries of degree at most 1 in s, and at most 4
// unknowns (a Sallen-Key stage with a gain divider has 4, a multiple-feedback
// stage 3); a cascade may have any number of stages.
//
// nodal_transfer() solves them at one frequency after the other by Eigen's LU
// decomposition with partial pivoting. transfer(), which everything else
// uses, reads the same equations differently: whenever the values change,
// Eigen's determinants of A(s) and, by Cramer's rule, of A(s) with a column
// replaced by one of K(s) give each node a stage passes on as a ratio of
// polynomials in s, and a frequency then costs a few polynomial evaluations.
// Both give the closed forms of the sections, transfer() within 1e-14 of |H|
// however deep in the stop band. The nodal solution's round-off reaches about
// 1e-11 of |H| in the pass band with a single-pole op-amp and 1e-10 at
// -120 dB, and grows beyond, where the output is the small difference of much
// larger node voltages.
//
// The sections are those of each stage with ideal op-amps: the closed forms
// of closed_form.h where a stage has one of their shapes, else the roots of
// det A(s), the denominator of the stage's transfer (one real root: a real
// pole; two: a pair, f0 = sqrt(d0/d2)/(2 pi), Q = sqrt(d0 d2)/d1).
class AcResponse {
 public:
  explicit AcResponse(const Circuit& circuit, const OpAmpModel& model = {});

  // One value per part of the circuit, in its order. Throws AnalysisError
  // for a value that makes no circuit; the previous values then stay.
  void set_values(std::span<const double> values);
  // Other op-amps for the same circuit and values: only what they change is
  // derived anew. Throws AnalysisError as the constructor does; the previous
  // model then stays.
  void set_model(const OpAmpModel& model);

  // Vout/Vin at f_hz (0 is DC). Throws AnalysisError when the equations have
  // no unique solution there.
  std::complex<double> transfer(double f_hz) const;
  // The same by the nodal solution at f_hz, the reference transfer() is held
  // to. Throws AnalysisError likewise.
  std::complex<double> nodal_transfer(double f_hz) const;
  double gain_db(double f_hz) const;
  // In degrees, in (-180, 180].
  double phase_deg(double f_hz) const;
  // |Vout/Vin| at DC.
  double dc_gain() const;
  // |Vout/Vin| in the pass band: at DC for a low-pass; for a high-pass its
  // limit at high frequency with the op-amps' DC gain but not their
  // bandwidth, which would take every high-pass back down near gbw_hz.
  double passband_gain() const;

  // The -3 dB point: where |H| = passband_gain()/sqrt(2), the lowest such
  // above DC for a low-pass, the highest below infinity for a high-pass
  // (see half_power_frequency). Throws AnalysisError when the circuit passes
  // nothing in its pass band or no such point lies in the search range.
  double f_3db_hz() const;
  // Every frequency where |H| crosses passband_gain()/sqrt(2), from a
  // sixteenth of the lowest section's f0 to sixteen times the highest, in
  // ascending f. Throws AnalysisError as f_3db_hz() does.
  std::vector<LevelCrossing> half_power_crossings() const;

  // One section per stage, in the order of the op-amps (see above).
  const std::vector<Section>& sections() const { return sections_; }
  // det A(s) of each stage with ideal op-amps: the denominator of its
  // transfer, whose roots sections_of_denominator() reads.
  std::vector<Polynomial> ideal_denominators() const;
  // The natural frequencies of each stage with the op-amps of the model: the
  // roots of its det A(s) (sections_of_denominator()), the stage's own
  // section and those its op-amp adds, in ascending f0. With ideal op-amps
  // they are the sections' own.
  std::vector<std::vector<Section>> natural_sections() const;
  // Each stage's transfer from its input to its output, numerator(s) /
  // denominator(s), with the model's op-amps, in the order the signal
  // passes: for a cascade whose stages each take one signal, the filter's
  // input or the stage before's output, the last one's output being "out".
  // Throws AnalysisError for any other circuit.
  struct StageRatio {
    Polynomial numerator;
    Polynomial denominator;
  };
  std::vector<StageRatio> stage_ratios() const;

  FilterType type() const { return type_; }
  const std::vector<double>& values() const { return values_; }
  const OpAmpModel& model() const { return model_; }

 private:
  enum class Coefficient { Admittance, One, MinusOne };
  // One term of a stage's equations: `coefficient` times the voltage of
  // `node`, in equation `row` of the stage, at `column` of the unknowns (or,
  // with `known`, of the known nodes).
  struct Entry {
    int row;
    int node;
    bool known;
    int column;
    Coefficient coefficient;
    int part;     // for Admittance: index into the parts
    double sign;  // for Admittance: +1 on the diagonal, -1 off it
  };
  // The largest stage Eigen has a closed-form determinant for.
  static constexpr int kLargestStage = Polynomial::kMaxDegree;
  using StageMatrix = Eigen::Matrix<double, kLargestStage, kLargestStage>;
  // How a node the stage passes on follows one of its known nodes: its
  // voltage is numerator(s) / det A(s) times that of `from`; both are slots
  // of the voltages transfer() carries.
  struct Feed {
    int slot;
    int row;  // of the node among the unknowns
    int from_slot;
    int column;  // of `from` among the known nodes
  };
  // det A(s) and a numerator per feed for one op-amp model.
  struct StageTransfer {
    Polynomial determinant;
    std::vector<Polynomial> numerators;
  };
  // The equations of one stage, A(s) x = -K(s) k with A(s) = a + s a_s and
  // K(s) = known_g + s known_s, where x holds the voltages of `unknowns` and k
  // those of `known`: nodes that ground, the input or earlier stages set.
  // The op-amps' 1/A(s) sits on the diagonal at `opamp_rows`, apart.
  struct Stage {
    std::vector<int> unknowns;  // one per equation
    std::vector<int> known;
    std::vector<int> opamp_rows;
    std::vector<Entry> entries;
    StageMatrix a, a_s, known_g, known_s;  // s stands for j 2 pi f
    std::vector<Feed> feeds;               // op-amp outputs and "out", from all but ground
    StageTransfer transfer;                // with the model's op-amps
    StageTransfer flat;                    // without their bandwidth: a high-pass's pass band
    Polynomial ideal_determinant;          // with ideal op-amps: the section
    std::optional<ClosedFormStage> closed_form;

    // a and a_s with the op-amps' 1/A(s) = inverse_a0 + s inverse_gbw added
    // on the diagonal at opamp_rows.
    void with_opamps(double inverse_a0, double inverse_gbw, StageMatrix& constant,
                     StageMatrix& per_s) const {
      constant = a;
      per_s = a_s;
      for (const int row : opamp_rows) {
        constant(row, row) += inverse_a0;
        per_s(row, row) += inverse_gbw;
      }
    }
  };

  static std::string no_solution_text(double f_hz);
  void build_stages(const Circuit& circuit);
  void fill_stages();
  // Each stage's transfer with the model's op-amps, from its filled matrices
  // (1/A(s) = 1/a0 + s/(2 pi gbw): zero for the ideal op-amp).
  void derive_stage_transfers();
  void find_sections();
  template <int Size>
  static void derive_stage_transfer(const Stage& stage, double inverse_a0, double inverse_gbw,
                                    StageTransfer& transfer);
  static void derive_transfer(const Stage& stage, double inverse_a0, double inverse_gbw,
                              StageTransfer& transfer);
  template <int Size>
  void solve_stage_sized(const Stage& stage, double f_hz,
                         std::vector<std::complex<double>>& v) const;
  double high_frequency_gain() const;

  FilterType type_ = FilterType::Lowpass;
  std::vector<double> values_;
  std::vector<CircuitPart> part_names_;
  std::vector<bool> capacitor_;
  std::vector<double> admittance_;  // 1/R or C per part
  OpAmpModel model_;
  int input_ = 1;
  int output_ = 0;
  int slots_ = 1;
  int input_slot_ = 0;
  int output_slot_ = 0;
  std::vector<Stage> stages_;
  std::vector<Section> sections_;
};

// The sections of a denominator with real coefficients, in ascending f0: one
// real root a real pole; a quadratic a pair, f0 = sqrt(d0/d2)/(2 pi),
// Q = sqrt(d0 d2)/|d1|; higher degrees by the eigenvalues of the companion
// matrix, each complex pair of roots a pair, each real root a real pole.
std::vector<Section> sections_of_denominator(const Polynomial& denominator);

// The gains of a response at three multiples of the cutoff, beyond the
// pass band: 2, 10 and 100 times it for a low-pass, 1/2, 1/10 and 1/100 for
// a high-pass.
struct StopbandGain {
  double multiple;  // of the cutoff: 2 or 0.5, and so on
  double gain_db;
};

// The figures of one value set against the requested cutoff.
// With op-amps other than ideal, the sections of the figures are the
// circuit's own natural frequencies up to this multiple of the cutoff, those
// the op-amps add included.
inline constexpr double kSectionsUpToCutoffs = 100;

struct Figures {
  FilterType type = FilterType::Lowpass;
  double cutoff_hz = 0;
  double passband_gain_db = 0;  // at DC (low-pass) or at high frequency (high-pass)
  double f_3db_hz = 0;
  // (f_3db - cutoff) / cutoff in per cent; a rippling response's from its
  // passband edge, which its cutoff names.
  double deviation_pct = 0;
  std::vector<StopbandGain> stopband;
  std::vector<Section> sections;
  // A Chebyshev response's: where the gain last leaves the ripple band on the
  // way to the stop band, and the ripple the gain shows in the pass band
  // (none for a single pole, which has no ripple).
  std::optional<double> passband_edge_hz;
  std::optional<double> ripple_db;
  // Where the response, past its -3 dB point, rises back above that level
  // before it falls for good: the band below the level from the -3 dB point
  // to where it rises back, and the lowest point of that dip (its gain
  // against the pass band's).
  struct Dip {
    double from_hz = 0;
    double to_hz = 0;
    double lowest_hz = 0;
    double lowest_db = 0;
  };
  std::optional<Dip> dip;
};

// Throws AnalysisError as AcResponse does, and for a cutoff that is not a
// positive finite frequency. With `ripple_db`, the ripple band the
// response's pass band is asked to keep to, also the passband edge and the
// ripple found.
Figures compute_figures(const AcResponse& response, double cutoff_hz,
                        std::optional<double> ripple_db = std::nullopt);

// The figures of one value set of a cascade against its own cutoff.
Figures circuit_figures(const Cascade& cascade, ValueSet set, const OpAmpModel& model = {});

}  // namespace zeld
