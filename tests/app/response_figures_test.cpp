// The figures of a response that is not monotone, as the commands report
// them, against the chosen netlist solved independently and scanned densely:
// the -3 dB point the first crossing from the pass band, the dips past it,
// a rippling pass band's edge where it leaves the band for good; the GBW an
// op-amp needs at every multiple above the figure; both commands alike.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/analysis/netlist_solver.h"
#include "tests/app/shell_output.h"
#include "tests/terminal/tmux_session.h"

namespace zeld {
namespace {

std::string zeld(const std::string& arguments) {
  return testing::output_of((ZELD_RUN_PREFIX + testing::zeld_binary().string()) + " " + arguments + " 2>/dev/null");
}

nlohmann::json json_of(const std::string& arguments) {
  return nlohmann::json::parse(zeld(arguments + " --json"));
}

bool has_warning(const nlohmann::json& json, const std::string& code) {
  for (const auto& warning : json["warnings"]) {
    if (warning["code"] == code) return true;
  }
  return false;
}

// The chosen netlist's magnitude, scanned at many points a decade over 1e-4
// to 1e4 times the cutoff, every crossing of a level refined by bisection.
class DenseScan {
 public:
  DenseScan(const std::string& netlist, double cutoff_hz, bool lowpass)
      : solver_(nearer_ideal(netlist)), lowpass_(lowpass) {
    constexpr int kPoints = 40000;
    for (int i = 0; i <= kPoints; ++i) {
      log_f_.push_back(std::log(cutoff_hz) + std::log(1e4) * (2.0 * i / kPoints - 1));
      db_.push_back(db_at(log_f_.back()));
    }
    // The pass band's gain far beyond the scan: a Chebyshev's gain still
    // moves by 1e-6 dB at 1e-4 of its cutoff.
    pass_db_ = db_at(std::log(cutoff_hz) + (lowpass ? -1 : 1) * std::log(1e9));
  }

  // The netlist's op-amp of gain 1e9 made one of 1e15: a shallow dip's
  // crossing moves by a relative 1e-5 with the difference.
  static std::string nearer_ideal(std::string netlist) {
    const std::string gain = "inp inn 1000000000\n";
    const auto at = netlist.find(gain);
    if (at != std::string::npos) netlist.replace(at, gain.size(), "inp inn 1e15\n");
    return netlist;
  }

  double db_at(double log_f) const {
    return 20 * std::log10(std::abs(solver_.voltage("out", std::exp(log_f))));
  }
  double pass_db() const { return pass_db_; }

  // Every crossing of `level_db`, ascending.
  std::vector<double> crossings(double level_db) const {
    std::vector<double> found;
    for (std::size_t i = 1; i < db_.size(); ++i) {
      if ((db_[i - 1] > level_db) == (db_[i] > level_db)) continue;
      double a = log_f_[i - 1];
      double b = log_f_[i];
      for (int k = 0; k < 60; ++k) {
        const double m = (a + b) / 2;
        ((db_at(m) > level_db) == (db_[i - 1] > level_db) ? a : b) = m;
      }
      found.push_back(std::exp((a + b) / 2));
    }
    return found;
  }
  // The first crossing of the half-power level from the pass band.
  double documented_3db() const {
    const auto all = crossings(pass_db_ - 10 * std::log10(2.0));
    return lowpass_ ? all.front() : all.back();
  }
  bool dips() const { return crossings(pass_db_ - 10 * std::log10(2.0)).size() > 1; }
  // Where the gain leaves the band from the highest passband gain down by
  // `ripple_db` for good.
  double passband_edge(double ripple_db) const {
    std::size_t highest = 0;
    for (std::size_t i = 1; i < db_.size(); ++i) {
      if (db_[i] > db_[highest]) highest = i;
    }
    // The peak refined by golden sections: its height sets the band.
    double a = log_f_[highest == 0 ? 0 : highest - 1];
    double b = log_f_[std::min(highest + 1, db_.size() - 1)];
    for (int k = 0; k < 100; ++k) {
      const double x1 = b - 0.618 * (b - a);
      const double x2 = a + 0.618 * (b - a);
      (db_at(x1) > db_at(x2) ? b : a) = db_at(x1) > db_at(x2) ? x2 : x1;
    }
    const double top = std::fmax(pass_db_, db_at((a + b) / 2));
    const auto all = crossings(top - ripple_db);
    return lowpass_ ? all.back() : all.front();
  }

 private:
  testing::NetlistSolver solver_;
  bool lowpass_;
  std::vector<double> log_f_;
  std::vector<double> db_;
  double pass_db_ = 0;
};

struct FigureCase {
  const char* arguments;
  double cutoff_hz;
  bool lowpass;
  std::optional<double> ripple_db;
};

const FigureCase kFigureCases[] = {
    // The chosen parts dip below -3 dB well inside the pass band.
    {"--cutoff 1.83 --order 9 --tolerance 5 --alignment chebyshev --ripple 2.98 --topology mfb "
     "--capacitors E6",
     1.83, true, 2.98},
    {"--cutoff 2778 --order 9 --tolerance 5 --alignment chebyshev --ripple 2.8", 2778, true, 2.8},
    // A high-pass whose last trough dips 0.008 dB below the level.
    {"--cutoff 177700 --order 9 --tolerance 1 --type highpass --alignment chebyshev --ripple 3 "
     "--topology mfb --capacitors E12",
     177700, false, 3.0},
    {"--cutoff 125200 --order 5 --tolerance 5 --alignment chebyshev --ripple 3 --topology mfb "
     "--fit best",
     125200, true, 3.0},
    {"--order 10 --cutoff 1000 --alignment chebyshev --ripple 0.5 --tolerance 1", 1000, true, 0.5},
    {"--alignment chebyshev --ripple 3 --order 5 --cutoff 1000 --tolerance 1", 1000, true, 3.0},
    {"--order 8 --cutoff 630.957 --type highpass --alignment chebyshev --ripple 0.5 --tolerance 1",
     630.957, false, 0.5},
    // Monotone: one crossing, no dip.
    {"--order 6 --cutoff 20 --type highpass --alignment butterworth --tolerance 1", 20, false,
     std::nullopt},
    {"--order 4 --cutoff 47240 --alignment bessel --topology mfb --gain 7.65 --tolerance 1",
     47240, true, std::nullopt},
};

TEST(ResponseFigures, TheFirstCrossingFromThePassBandTheDipsAndTheEdgeAgainstADenseScan) {
  for (const FigureCase& c : kFigureCases) {
    const std::string arguments = c.arguments;
    const DenseScan scan(zeld("spice " + arguments), c.cutoff_hz, c.lowpass);
    const nlohmann::json analyzed = json_of("analyze " + arguments);
    const auto& chosen = analyzed["chosen"];
    EXPECT_NEAR(chosen["f_3db_hz"].get<double>() / scan.documented_3db(), 1, 1e-6) << arguments;
    EXPECT_EQ(has_warning(analyzed, "passband-dips"), scan.dips()) << arguments;
    const nlohmann::json designed = json_of("design " + arguments);
    const auto& fit = designed["response"].contains("best") ? designed["response"]["best"]
                                                             : designed["response"]["nearest"];
    EXPECT_NEAR(fit["f_3db_hz"].get<double>() / scan.documented_3db(), 1, 1e-6) << arguments;
    EXPECT_EQ(has_warning(designed, "passband-dips"), scan.dips()) << arguments;
    if (c.ripple_db) {
      const double edge = scan.passband_edge(*c.ripple_db);
      EXPECT_NEAR(chosen["passband_edge_hz"].get<double>() / edge, 1, 1e-6) << arguments;
      EXPECT_NEAR(fit["passband_edge_hz"].get<double>() / edge, 1, 1e-6) << arguments;
      // Both commands miss the request by the same figure.
      EXPECT_NEAR(fit["deviation_pct"].get<double>(), chosen["deviation_pct"].get<double>(), 1e-6)
          << arguments;
    }
  }
}

// With no op-amp given, the figure is the least GBW above which every GBW
// keeps the chosen values' -3 dB point within 1 % of its place with ideal
// op-amps.
TEST(ResponseFigures, EveryGbwAboveTheRequiredOneKeepsThePointWithinOnePercent) {
  for (const char* arguments :
       {"--cutoff 1579 --order 2 --tolerance 1 --alignment bessel --gain 27.54",
        "--cutoff 120.2 --order 8 --tolerance 1 --type highpass --alignment butterworth "
        "--topology mfb",
        "--cutoff 200.1 --order 10 --tolerance 1 --type highpass --alignment chebyshev --ripple "
        "0.071 --topology mfb"}) {
    const nlohmann::json ideal = json_of(std::string("analyze ") + arguments);
    const double required = ideal["required_gbw_hz"].get<double>();
    const double ideal_3db = ideal["chosen"]["f_3db_hz"].get<double>();
    for (const double multiple : {1.0001, 1.1, 1.5, 2.0, 3.0, 4.0, 6.0, 10.0}) {
      char gbw[40];
      std::snprintf(gbw, sizeof gbw, " --gbw %.9g", required * multiple);
      const nlohmann::json real = json_of(std::string("analyze ") + arguments + gbw);
      const double moved = real["chosen"]["f_3db_hz"].get<double>() / ideal_3db - 1;
      EXPECT_LE(std::fabs(moved), 0.01) << arguments << gbw;
    }
    // Just below the figure it moves by more.
    char below[40];
    std::snprintf(below, sizeof below, " --gbw %.9g", required * 0.999);
    const nlohmann::json slow = json_of(std::string("analyze ") + arguments + below);
    EXPECT_GT(std::fabs(slow["chosen"]["f_3db_hz"].get<double>() / ideal_3db - 1),
              0.01)
        << arguments;
  }
}

TEST(ResponseFigures, ACompensatedDesignIsReportedWithItsOpAmp) {
  // design and analyze agree on the compensated circuit with its op-amp.
  const std::string arguments =
      "--cutoff 47240 --order 4 --tolerance 1 --alignment bessel --topology mfb --gain 7.65 "
      "--gbw 3.03e6 --compensate";
  const nlohmann::json designed = json_of("design " + arguments);
  const nlohmann::json analyzed = json_of("analyze " + arguments);
  EXPECT_NEAR(designed["response"]["ideal"]["deviation_pct"].get<double>(),
              analyzed["ideal"]["deviation_pct"].get<double>(), 1e-9);
  EXPECT_NEAR(designed["response"]["nearest"]["deviation_pct"].get<double>(),
              analyzed["nearest"]["deviation_pct"].get<double>(), 1e-9);
  EXPECT_NEAR(designed["response"]["best"]["deviation_pct"].get<double>(),
              analyzed["chosen"]["deviation_pct"].get<double>(), 1e-9);
  // The GBW the compensated circuit needs is measured with the op-amp it was
  // made for: TL072 passes where its parts reach the cutoff.
  const nlohmann::json tl072 = json_of(
      "analyze --order 4 --cutoff 100000 --alignment butterworth --tolerance 1 --opamp TL072 "
      "--compensate --capacitors E12");
  EXPECT_TRUE(tl072["opamp"]["gbw_ok"].get<bool>());
  EXPECT_FALSE(has_warning(tl072, "gbw"));
  // Uncompensated, a stage whose own need fails says so.
  const nlohmann::json plain = json_of(
      "analyze --order 4 --cutoff 100000 --alignment butterworth --tolerance 1 --opamp TL072 "
      "--capacitors E12");
  EXPECT_TRUE(has_warning(plain, "stage-gbw"));
}

TEST(ResponseFigures, SmallCases) {
  // A point on the search range's edge is found.
  EXPECT_NE(zeld("design --order 4 --cutoff 1e-6 --alignment butterworth").find("Cutoff"),
            std::string::npos);
  // One pole has no ripple to report.
  const nlohmann::json first =
      json_of("analyze --alignment chebyshev --ripple 1 --order 1 --cutoff 1000 --tolerance 1");
  EXPECT_FALSE(first["chosen"].contains("ripple_db"));
  // Parts no filter is built with.
  EXPECT_TRUE(has_warning(json_of("analyze --order 10 --alignment chebyshev --ripple 3 --type "
                                  "highpass --topology mfb --gain 100 --cutoff 1e8"),
                          "value-impractical"));
  // A Chebyshev whose nearest values ripple far more than asked; the best
  // fit on the whole response keeps it within what the class allows.
  EXPECT_TRUE(has_warning(json_of("analyze --order 10 --cutoff 1000 --alignment chebyshev "
                                  "--ripple 0.5 --tolerance 1 --fit nearest"),
                          "ripple-exceeded"));
  EXPECT_FALSE(has_warning(
      json_of("analyze --order 10 --cutoff 1000 --alignment chebyshev --ripple 0.5 --tolerance 1"),
      "ripple-exceeded"));
  EXPECT_FALSE(has_warning(
      json_of("analyze --order 4 --cutoff 1000 --alignment chebyshev --ripple 0.5 --tolerance 1 "
              "--fit best --capacitors E24"),
      "ripple-exceeded"));
}

TEST(ResponseFigures, AHighPassYieldIsMirrored) {
  const nlohmann::json yield = json_of(
      "analyze --order 2 --cutoff 1000 --type highpass --alignment butterworth --tolerance 1 "
      "--spread 1000 --pass 5000:0.5 --stop 100:20 --threads 1");
  EXPECT_GT(yield["yield"]["fraction"].get<double>(), 0.95) << yield["yield"].dump();
  // A pass band from 1 Hz up is a high-pass's to ask for.
  EXPECT_EQ(zeld("analyze --order 2 --cutoff 10000 --type highpass --alignment butterworth "
                 "--tolerance 1 --spread 100 --pass 1:1 --threads 1 --json")
                .empty(),
            false);
}

}  // namespace
}  // namespace zeld
