#include "tolerance/allocation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <queue>
#include <set>

#include "analysis/analysis_error.h"
#include "analysis/shared_jobs.h"
#include "tolerance/sensitivity.h"
#include "tolerance/yield_sampling.h"

namespace zeld {
namespace {

using Assignment = std::vector<int>;  // a class index per part, 0 the loosest

// How sure the screen must be of a miss before it gives an assignment up.
constexpr double kScreeningZ = 4;
// The best-first search proves its result the cheapest; it stops after this
// many assignments tried (its time) or held in wait (its memory), and then
// the sensitivities guide a search of its own that ends in at most three
// steps a part.
constexpr int kMostTried = 10000;
constexpr std::size_t kMostHeld = 200000;

const std::array<ToleranceClass, 4>& classes_of(const CircuitPart& part) {
  return part.kind == PartKind::Resistor ? kResistorClasses : kCapacitorClasses;
}

class Search {
 public:
  Search(const Circuit& circuit, const OpAmpModel& model, double cutoff_hz, const Mask& mask,
         const SampleDeviations& samples, int needed, int threads)
      : circuit_(circuit),
        model_(model),
        cutoff_hz_(cutoff_hz),
        mask_(mask),
        samples_(samples),
        needed_(needed),
        threads_(threads) {}

  int cost(const Assignment& a) const {
    int total = 0;
    for (std::size_t p = 0; p < a.size(); ++p) total += classes_of(circuit_.parts[p])[a[p]].cost;
    return total;
  }

  std::vector<double> tolerances(const Assignment& a) const {
    std::vector<double> pct;
    for (std::size_t p = 0; p < a.size(); ++p) {
      pct.push_back(classes_of(circuit_.parts[p])[a[p]].tolerance_pct);
    }
    return pct;
  }

  // Whether the assignment reaches the yield: screened on one thread,
  // giving up as soon as the failures so far make the miss certain at four
  // standard deviations; the first that passes the screen is counted on every
  // sample before it is taken.
  bool passes_screen(const Assignment& a) const {
    return samples_
        .count_passing(circuit_, model_, cutoff_hz_, mask_, tolerances(a), 1,
                       samples_.samples() - needed_, kScreeningZ)
        .has_value();
  }
  bool reaches(const Assignment& a) const {
    return samples_
        .count_passing(circuit_, model_, cutoff_hz_, mask_, tolerances(a), 1,
                       samples_.samples() - needed_)
        .has_value();
  }

  // Best first: the cheapest untried assignment next, in batches that the
  // threads share; the search ends once nothing untried is cheaper than the
  // cheapest that reached the yield, or at its bounds, with `lower_bound`
  // the cost below which no untried assignment lies.
  std::optional<Assignment> cheapest(bool& proven, int& lower_bound, int& tried) {
    using Entry = std::pair<int, Assignment>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    std::set<Assignment> seen;
    const Assignment loosest(circuit_.parts.size(), 0);
    queue.push({cost(loosest), loosest});
    seen.insert(loosest);
    std::optional<Entry> best;
    const int batch_size = std::max(1, 6 * threads_);
    proven = true;
    tried = 0;
    while (!queue.empty() && (!best || queue.top() < *best)) {
      if (tried >= kMostTried || seen.size() > kMostHeld) {
        proven = false;
        lower_bound = queue.top().first;
        break;
      }
      std::vector<Entry> batch;
      while (!queue.empty() && static_cast<int>(batch.size()) < batch_size &&
             (!best || queue.top() < *best)) {
        batch.push_back(queue.top());
        queue.pop();
      }
      tried += static_cast<int>(batch.size());
      std::vector<char> reached(batch.size(), 0);
      share_jobs(static_cast<int>(batch.size()), threads_, [&](int k) {
        reached[k] = passes_screen(batch[k].second) && reaches(batch[k].second);
      });
      for (std::size_t k = 0; k < batch.size(); ++k) {
        if (reached[k]) {
          if (!best || batch[k] < *best) best = batch[k];
          continue;
        }
        for (std::size_t p = 0; p < batch[k].second.size(); ++p) {
          Assignment tighter = batch[k].second;
          if (++tighter[p] >= static_cast<int>(classes_of(circuit_.parts[p]).size())) continue;
          if (seen.insert(tighter).second) queue.push({cost(tighter), tighter});
        }
      }
    }
    if (!best) return std::nullopt;
    return best->second;
  }

  // Where the best-first search stops short: from the loosest classes, the
  // part that steers the filter most per unit of cost is tightened a class
  // at a time until the yield is reached, then each tightened part, the
  // least steering first, loosened back as far as the yield allows.
  // `weights` holds each part's largest sensitivity.
  Assignment guided(const std::vector<double>& weights, const Assignment& tightest) const {
    const std::size_t n = circuit_.parts.size();
    Assignment a(n, 0);
    const auto full_reach = [&](const Assignment& trial) {
      return passes_screen(trial) && samples_
                                         .count_passing(circuit_, model_, cutoff_hz_, mask_,
                                                        tolerances(trial), threads_,
                                                        samples_.samples() - needed_)
                                         .has_value();
    };
    while (!full_reach(a)) {
      std::optional<std::size_t> pick;
      double pick_gain = -1;
      for (std::size_t p = 0; p < n; ++p) {
        const auto& classes = classes_of(circuit_.parts[p]);
        if (a[p] + 1 >= static_cast<int>(classes.size())) continue;
        const double narrowing = classes[a[p]].tolerance_pct - classes[a[p] + 1].tolerance_pct;
        const double dearer = classes[a[p] + 1].cost - classes[a[p]].cost;
        const double gain = (weights[p] + 1e-12) * narrowing / dearer;
        if (gain > pick_gain) {
          pick_gain = gain;
          pick = p;
        }
      }
      if (!pick) return tightest;
      ++a[*pick];
    }
    std::vector<std::size_t> order(n);
    for (std::size_t p = 0; p < n; ++p) order[p] = p;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return weights[x] < weights[y]; });
    for (const std::size_t p : order) {
      while (a[p] > 0) {
        Assignment looser = a;
        --looser[p];
        if (!full_reach(looser)) break;
        a = looser;
      }
    }
    return a;
  }

 private:
  const Circuit& circuit_;
  const OpAmpModel& model_;
  double cutoff_hz_;
  const Mask& mask_;
  const SampleDeviations& samples_;
  int needed_;
  int threads_;
};

}  // namespace

Allocation allocate_tolerances(const Circuit& circuit, const OpAmpModel& model, double cutoff_hz,
                               const Mask& mask, const YieldRequest& request, double target) {
  if (!(target > 0 && target <= 1)) {
    throw AnalysisError("--target-yield takes a percentage above 0, at most 100");
  }
  check_mask(mask, cutoff_hz);
  YieldRequest sampling = request;
  sampling.tolerance_pct.assign(circuit.parts.size(), 0);
  const SampleDeviations samples(circuit, sampling);
  const int needed = static_cast<int>(std::ceil(target * samples.samples() - 1e-9));
  const int threads = spread_threads(request.threads, 1 << 20);
  Search search(circuit, model, cutoff_hz, mask, samples, needed, threads);

  Assignment tightest;
  for (const CircuitPart& part : circuit.parts) {
    tightest.push_back(static_cast<int>(classes_of(part).size()) - 1);
  }
  const int tightest_passed = samples.count_passing(circuit, model, cutoff_hz, mask,
                                                    search.tolerances(tightest), request.threads);
  if (tightest_passed < needed) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "no tolerance classes reach a yield of %g %%: the tightest reach %.4g %%",
                  target * 100, 100.0 * tightest_passed / samples.samples());
    throw UnreachableTarget(text);
  }
  Allocation allocation;
  int lower_bound = 0;
  Assignment best = search.cheapest(allocation.proven_cheapest, lower_bound, allocation.tried)
                        .value_or(tightest);
  if (!allocation.proven_cheapest) {
    // The search's own best so far against the guided one: the cheaper.
    const Sensitivities s = compute_sensitivities(circuit, model);
    std::vector<double> weights(circuit.parts.size(), 0);
    for (std::size_t p = 0; p < weights.size(); ++p) {
      weights[p] = std::fabs(s.f_3db[p]);
      for (const StageSensitivity& stage : s.stages) {
        weights[p] = std::max(weights[p], std::fabs(stage.f0[p]));
        if (!stage.q.empty()) weights[p] = std::max(weights[p], std::fabs(stage.q[p]));
      }
    }
    const Assignment guided = search.guided(weights, tightest);
    if (search.cost(guided) < search.cost(best)) best = guided;
    allocation.cost_lower_bound = std::min(lower_bound, search.cost(best));
  }
  allocation.cost = search.cost(best);
  allocation.tolerance_pct = search.tolerances(best);
  for (std::size_t p = 0; p < best.size(); ++p) {
    allocation.parts.push_back(circuit.parts[p].designator);
    allocation.tight.push_back(best[p] > 0);
  }
  allocation.yield = wilson_yield(samples.count_passing(circuit, model, cutoff_hz, mask,
                                                        allocation.tolerance_pct, request.threads),
                                  samples.samples());
  return allocation;
}

}  // namespace zeld
