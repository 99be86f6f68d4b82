// The stages of AcResponse: how the circuit's equations fall apart, their
// coefficients for the present values, each stage's transfer as ratios of
// polynomials in s derived from them, and its section.
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/analysis_error.h"
#include "analysis/node_groups.h"
#include "analysis/response.h"
#include "arithmetic/double_math.h"

namespace zeld {
namespace {

int index_in(const std::vector<int>& list, int value) {
  return static_cast<int>(std::find(list.begin(), list.end(), value) - list.begin());
}

constexpr double kTwoPi = 2 * std::numbers::pi;

}  // namespace

std::vector<Section> sections_of_denominator(const Polynomial& d) {
  const int degree = d.degree();
  std::vector<Section> sections;
  if (degree == 1) {
    sections.push_back({SectionKind::Real, std::fabs(d[0] / d[1]) / kTwoPi, std::nullopt});
  } else if (degree == 2) {
    // d2 s^2 + d1 s + d0 = d2 (s^2 + s w0/Q + w0^2).
    const double w0_squared = d[0] / d[2];
    const double q = std::sqrt(std::fabs(d[0] * d[2])) / std::fabs(d[1]);
    sections.push_back({SectionKind::Pair, std::sqrt(std::fabs(w0_squared)) / kTwoPi, q});
  } else if (degree > 2) {
    Eigen::MatrixXd companion = Eigen::MatrixXd::Zero(degree, degree);
    for (int k = 0; k < degree; ++k) companion(0, k) = -d[degree - 1 - k] / d[degree];
    for (int k = 1; k < degree; ++k) companion(k, k - 1) = 1;
    const Eigen::VectorXcd roots = companion.eigenvalues();
    for (int k = 0; k < degree; ++k) {
      const std::complex<double> root = roots(k);
      const double w0 = magnitude(root);
      if (std::fabs(root.imag()) <= 1e-9 * w0) {
        sections.push_back({SectionKind::Real, w0 / kTwoPi, std::nullopt});
      } else if (root.imag() > 0) {  // one of each conjugate pair
        sections.push_back({SectionKind::Pair, w0 / kTwoPi, w0 / (2 * std::fabs(root.real()))});
      }
    }
    std::sort(sections.begin(), sections.end(),
              [](const Section& a, const Section& b) { return a.f0_hz < b.f0_hz; });
  }
  return sections;
}

// A node whose voltage the equations do not solve for where they meet it:
// ground, the input, or another stage's op-amp output.
void AcResponse::build_stages(const Circuit& circuit) {
  const std::size_t count = circuit.nodes.size();
  const std::vector<bool> driven = driven_nodes(circuit);
  // A part joins the two nodes whose current balances it enters; an op-amp
  // joins its inputs and its output, but for an input another stage drives
  // (a gain stage fed straight from the stage before).
  NodeGroups groups = NodeGroups::of_parts(circuit, driven);
  for (const CircuitOpAmp& opamp : circuit.opamps) {
    for (const int node : {opamp.non_inverting, opamp.inverting}) {
      if (!driven[node]) groups.join(node, opamp.output);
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
  if (driven[output_] && row_of[output_] < 0) {
    throw AnalysisError("the circuit's output is not an op-amp's or a node the parts reach");
  }
  const auto stage_of_node = [&](int node) -> Stage& {
    return stages_[stage_of[groups.root(node)]];
  };
  // Current balances of the undriven nodes.
  for (std::size_t p = 0; p < circuit.parts.size(); ++p) {
    const CircuitPart& part = circuit.parts[p];
    for (const auto& [own, other] :
         {std::pair{part.node_a, part.node_b}, std::pair{part.node_b, part.node_a}}) {
      if (driven[own]) continue;
      auto& entries = stage_of_node(own).entries;
      entries.push_back(
          {row_of[own], own, false, 0, Coefficient::Admittance, static_cast<int>(p), 1.0});
      entries.push_back(
          {row_of[own], other, false, 0, Coefficient::Admittance, static_cast<int>(p), -1.0});
    }
  }
  // Each op-amp's equation in place of its output's current balance; its
  // 1/A(s) on the diagonal is added per model.
  for (const CircuitOpAmp& opamp : circuit.opamps) {
    Stage& stage = stage_of_node(opamp.output);
    const int row = row_of[opamp.output];
    stage.opamp_rows.push_back(row);
    stage.entries.push_back({row, opamp.non_inverting, false, 0, Coefficient::MinusOne, 0, 0});
    stage.entries.push_back({row, opamp.inverting, false, 0, Coefficient::One, 0, 0});
  }
  // The voltages transfer() carries: the input's, then every node a stage
  // passes on.
  std::vector<int> slot_of(count, -1);
  slot_of[input_] = 0;
  slots_ = 1;
  const auto slot_for = [&](int node) {
    if (slot_of[node] < 0) slot_of[node] = slots_++;
    return slot_of[node];
  };
  for (Stage& stage : stages_) {
    for (Entry& entry : stage.entries) {
      const int unknown = index_in(stage.unknowns, entry.node);
      entry.known = unknown == static_cast<int>(stage.unknowns.size());
      if (entry.known &&
          index_in(stage.known, entry.node) == static_cast<int>(stage.known.size())) {
        stage.known.push_back(entry.node);
      }
      entry.column = entry.known ? index_in(stage.known, entry.node) : unknown;
    }
    if (stage.unknowns.size() > kLargestStage || stage.known.size() > kLargestStage) {
      throw AnalysisError("an op-amp stage of the circuit is too large to analyse");
    }
    // The nodes later stages or the transfer read: the op-amp outputs and "out".
    for (std::size_t row = 0; row < stage.unknowns.size(); ++row) {
      const int node = stage.unknowns[row];
      if (!driven[node] && node != output_) continue;
      for (std::size_t column = 0; column < stage.known.size(); ++column) {
        const int from = stage.known[column];
        if (from == 0) continue;  // ground adds nothing
        stage.feeds.push_back(
            {slot_for(node), static_cast<int>(row), slot_for(from), static_cast<int>(column)});
      }
    }
  }
  input_slot_ = slot_of[input_];
  output_slot_ = slot_for(output_);
  // Each stage may only lean on the stages before it.
  for (std::size_t i = 0; i < stages_.size(); ++i) {
    for (const int node : stages_[i].known) {
      if (node != 0 && node != input_ && stage_of[groups.root(node)] >= static_cast<int>(i)) {
        throw AnalysisError("the circuit feeds an op-amp stage back into an earlier one");
      }
    }
  }
  // The stages of a closed form: one op-amp each.
  for (const CircuitOpAmp& opamp : circuit.opamps) {
    Stage& stage = stage_of_node(opamp.output);
    if (stage.opamp_rows.size() == 1) stage.closed_form = closed_form_of(circuit, opamp);
  }
}

void AcResponse::fill_stages() {
  for (Stage& stage : stages_) {
    stage.a.setZero();
    stage.a_s.setZero();
    stage.known_g.setZero();
    stage.known_s.setZero();
    for (const Entry& entry : stage.entries) {
      StageMatrix& constant = entry.known ? stage.known_g : stage.a;
      StageMatrix& per_s = entry.known ? stage.known_s : stage.a_s;
      switch (entry.coefficient) {
        case Coefficient::Admittance:
          (capacitor_[entry.part] ? per_s : constant)(entry.row, entry.column) +=
              entry.sign * admittance_[entry.part];
          break;
        case Coefficient::One:
          constant(entry.row, entry.column) += 1;
          break;
        case Coefficient::MinusOne:
          constant(entry.row, entry.column) -= 1;
          break;
      }
    }
  }
  derive_stage_transfers();
}

void AcResponse::derive_stage_transfers() {
  const double inverse_a0 = model_.inverse_a0();
  const double inverse_gbw = model_.inverse_gbw();
  for (Stage& stage : stages_) {
    derive_transfer(stage, inverse_a0, inverse_gbw, stage.transfer);
    // A high-pass's pass band lies below the op-amps' bandwidth limit.
    if (type_ == FilterType::Highpass && inverse_gbw != 0) {
      derive_transfer(stage, inverse_a0, 0, stage.flat);
    }
    if (!stage.closed_form) {
      if (model_.is_ideal()) {
        stage.ideal_determinant = stage.transfer.determinant;
      } else {
        StageTransfer ideal;
        derive_transfer(stage, 0, 0, ideal);
        stage.ideal_determinant = ideal.determinant;
      }
    }
  }
}

void AcResponse::derive_transfer(const Stage& stage, double inverse_a0, double inverse_gbw,
                                 StageTransfer& transfer) {
  switch (stage.unknowns.size()) {
    case 1:
      derive_stage_transfer<1>(stage, inverse_a0, inverse_gbw, transfer);
      break;
    case 2:
      derive_stage_transfer<2>(stage, inverse_a0, inverse_gbw, transfer);
      break;
    case 3:
      derive_stage_transfer<3>(stage, inverse_a0, inverse_gbw, transfer);
      break;
    default:
      derive_stage_transfer<kLargestStage>(stage, inverse_a0, inverse_gbw, transfer);
      break;
  }
}

// Cramer's rule on A(s) x = -K(s) k: the unknown of `row` is
// det(A(s) with column `row` replaced by -K(s) k) / det A(s), and that
// determinant is linear in k, one numerator per known node.
template <int Size>
void AcResponse::derive_stage_transfer(const Stage& stage, double inverse_a0, double inverse_gbw,
                                       StageTransfer& transfer) {
  using Matrix = Eigen::Matrix<Polynomial, Size, Size>;
  StageMatrix constant;
  StageMatrix per_s;
  stage.with_opamps(inverse_a0, inverse_gbw, constant, per_s);
  Matrix a;
  for (int i = 0; i < Size; ++i) {
    for (int j = 0; j < Size; ++j) a(i, j) = Polynomial::linear(constant(i, j), per_s(i, j));
  }
  transfer.determinant = a.determinant();
  transfer.numerators.resize(stage.feeds.size());
  for (std::size_t k = 0; k < stage.feeds.size(); ++k) {
    const Feed& feed = stage.feeds[k];
    Matrix replaced = a;
    for (int i = 0; i < Size; ++i) {
      replaced(i, feed.row) =
          -Polynomial::linear(stage.known_g(i, feed.column), stage.known_s(i, feed.column));
    }
    transfer.numerators[k] = replaced.determinant();
  }
}

std::vector<Polynomial> AcResponse::ideal_denominators() const {
  std::vector<Polynomial> denominators;
  for (const Stage& stage : stages_) {
    StageTransfer ideal;
    derive_transfer(stage, 0, 0, ideal);
    denominators.push_back(ideal.determinant);
  }
  return denominators;
}

std::vector<std::vector<Section>> AcResponse::natural_sections() const {
  std::vector<std::vector<Section>> natural;
  for (const Stage& stage : stages_) {
    std::vector<Section> sections;
    for (const Section& section : sections_of_denominator(stage.transfer.determinant)) {
      if (section.kind == SectionKind::Real || *section.q >= 0.5) {
        sections.push_back(section);
        continue;
      }
      // Overdamped: s^2 + s w0/Q + w0^2 has two real roots, w0 (1/2Q +-
      // sqrt(1/4Q^2 - 1)), the smaller one taken as w0^2 over the larger.
      const double half = 1 / (2 * *section.q);
      const double larger = section.f0_hz * (half + std::sqrt(half * half - 1));
      sections.push_back({SectionKind::Real, section.f0_hz * section.f0_hz / larger, std::nullopt});
      sections.push_back({SectionKind::Real, larger, std::nullopt});
    }
    std::sort(sections.begin(), sections.end(),
              [](const Section& a, const Section& b) { return a.f0_hz < b.f0_hz; });
    natural.push_back(sections);
  }
  return natural;
}

std::vector<AcResponse::StageRatio> AcResponse::stage_ratios() const {
  std::vector<StageRatio> ratios;
  int signal_slot = input_slot_;
  for (const Stage& stage : stages_) {
    // The one node the stage passes on from the signal, fed by it alone.
    const Feed* chained = nullptr;
    for (const Feed& feed : stage.feeds) {
      if (feed.from_slot != signal_slot || (chained != nullptr && chained->slot != feed.slot)) {
        throw AnalysisError("the circuit is not a chain of stages each fed by the one before");
      }
      chained = &feed;
    }
    if (chained == nullptr) {
      throw AnalysisError("the circuit is not a chain of stages each fed by the one before");
    }
    const std::size_t k = static_cast<std::size_t>(chained - stage.feeds.data());
    ratios.push_back({stage.transfer.numerators[k], stage.transfer.determinant});
    signal_slot = chained->slot;
  }
  if (signal_slot != output_slot_) {
    throw AnalysisError("the circuit's output is not its last stage's");
  }
  return ratios;
}

void AcResponse::find_sections() {
  sections_.clear();
  for (const Stage& stage : stages_) {
    if (stage.closed_form) {
      sections_.push_back(closed_form_section(*stage.closed_form, values_));
      continue;
    }
    for (const Section& section : sections_of_denominator(stage.ideal_determinant)) {
      sections_.push_back(section);
    }
  }
}

}  // namespace zeld
