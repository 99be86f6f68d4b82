// The stages of AcResponse: how the circuit's equations fall apart, their
// coefficients for the present values, and each stage's transfer as ratios of
// polynomials in s derived from them.
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "analysis/analysis_error.h"
#include "analysis/response.h"

namespace zeld {
namespace {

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

}  // namespace zeld
