// The designs ZELD makes by default beyond the classic circuits: capacitors
// first at each stage's own impedance, a best fit on the whole response, and
// the stage warnings where a design needs them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/design_command.h"

namespace zeld {
namespace {

const std::filesystem::path kTables = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";

struct Request {
  Alignment alignment = Alignment::Butterworth;
  FilterType type = FilterType::Lowpass;
  Topology topology = Topology::SallenKey;
  int order = 4;
  double gain = 1;
  std::string cutoff = "1000";
  std::optional<double> ripple_db = std::nullopt;
  GainStages placement = GainStages::Auto;
};

nlohmann::json designed(const Request& r, void (*change)(DesignRequest&) = nullptr) {
  DesignRequest request;
  request.order = r.order;
  request.cutoff = r.cutoff;
  request.tolerance = "1";
  request.data_directory = kTables;
  request.json = true;
  request.choice.alignment = r.alignment;
  request.alignment_given = true;
  request.choice.type = r.type;
  request.choice.topology = r.topology;
  request.choice.gain = r.gain;
  request.ripple_db = r.ripple_db;
  request.choice.gain_stages = r.placement;
  if (change != nullptr) change(request);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_design_command(request, out, err), 0) << err.str();
  return nlohmann::json::parse(out.str());
}

bool warned_of(const nlohmann::json& json, const std::string& code, const std::string& part = "") {
  for (const auto& warning : json["warnings"]) {
    if (warning["code"] == code && (part.empty() || warning["part"] == part)) return true;
  }
  return false;
}

TEST(PracticalDesign, OrdinaryRequestsGetBuildablePartsTheCutoffAndNoWarning) {
  using A = Alignment;
  using T = FilterType;
  using P = Topology;
  std::vector<Request> requests;
  for (const A alignment : {A::Butterworth, A::Bessel}) {
    for (const T type : {T::Lowpass, T::Highpass}) {
      for (const P topology : {P::SallenKey, P::Mfb}) {
        for (const int order : {2, 5, 6}) {
          // The Butterworth designs on the classic circuits keep their sizing.
          if (alignment == A::Butterworth && type == T::Lowpass && topology == P::SallenKey &&
              order == 2) {
            continue;
          }
          for (const char* cutoff : {"20", "1000", "50000"}) {
            requests.push_back({alignment, type, topology, order, order == 5 ? 3.3 : 1, cutoff});
          }
        }
      }
    }
  }
  requests.push_back({A::Chebyshev, T::Lowpass, P::SallenKey, 4, 1, "2000", 0.5});
  requests.push_back({A::Chebyshev, T::Highpass, P::SallenKey, 5, 2, "300", 0.5});
  for (const Request& r : requests) {
    const nlohmann::json json = designed(r);
    const std::string what = std::to_string(r.order) + " " + std::string(name_of(r.type)) + " " +
                             std::string(name_of(r.topology)) + " " + r.cutoff;
    EXPECT_EQ(json["fit"], "best") << what;
    EXPECT_EQ(json["capacitors"], "E12") << what;
    EXPECT_EQ(json["impedance"], "per stage") << what;
    EXPECT_TRUE(json["resistance_ohms"].is_null()) << what;
    for (const auto& part : json["parts"]) {
      const double value = part["chosen"];
      const bool resistor = part["label"].get<std::string>()[0] == 'R';
      EXPECT_TRUE(resistor ? value >= 1e3 && value <= 1e6 : value >= 100e-12 && value <= 10e-6)
          << what << " " << part["label"] << " " << value;
    }
    EXPECT_TRUE(json["warnings"].empty()) << what << " " << json["warnings"].dump();
    EXPECT_LE(std::fabs(json["response"]["best"]["deviation_pct"].get<double>()), 1) << what;
  }
}

TEST(PracticalDesign, TheStageWarningsNameWhatNeedsThem) {
  struct Case {
    Request request;
    const char* code;
    const char* part;
  };
  const std::vector<Case> cases{
      // A 3 dB Chebyshev's last pair: Q 22.9, its capacitors 2098:1 at least.
      {{Alignment::Chebyshev, FilterType::Lowpass, Topology::SallenKey, 8, 1, "1000", 3},
       "q-high", "IC4"},
      {{Alignment::Chebyshev, FilterType::Lowpass, Topology::SallenKey, 8, 1, "1000", 3},
       "capacitor-ratio", "C8"},
      // The whole gain of 100 in one Sallen-Key pair, asked for.
      {{Alignment::Butterworth, FilterType::Lowpass, Topology::SallenKey, 2, 100, "1000",
        std::nullopt, GainStages::First},
       "gain-sensitive", "C1"},
      {{Alignment::Butterworth, FilterType::Lowpass, Topology::SallenKey, 2, 100, "1000",
        std::nullopt, GainStages::First},
       "resistor-spread", "R3"},
      // A unity-gain Sallen-Key high-pass of Q 11.5: its resistors 4 Q^2 apart.
      {{Alignment::Chebyshev, FilterType::Highpass, Topology::SallenKey, 8, 1, "630.957", 0.5},
       "resistor-spread", "R11"},
  };
  for (const Case& c : cases) {
    const nlohmann::json json = designed(c.request);
    EXPECT_TRUE(warned_of(json, c.code, c.part)) << c.code << " " << json["warnings"].dump();
  }
  // Left to itself, the gain of 100 goes to a stage of its own: Q stays put.
  const nlohmann::json apart =
      designed({Alignment::Butterworth, FilterType::Lowpass, Topology::SallenKey, 2, 100});
  EXPECT_EQ(apart["gain_stages"], "separate");
  EXPECT_TRUE(apart["warnings"].empty()) << apart["warnings"].dump();
  // Low Q and one op-amp's worth of gain: none of them.
  const nlohmann::json plain = designed({Alignment::Bessel, FilterType::Highpass,
                                         Topology::SallenKey, 4, 2, "5000"});
  for (const char* code : {"q-high", "capacitor-ratio", "gain-sensitive", "resistor-spread"}) {
    EXPECT_FALSE(warned_of(plain, code)) << code;
  }
}

TEST(PracticalDesign, ALevelOrTheTableKeepsTheOldSizingAndASeriesIsKept) {
  const Request request{Alignment::Butterworth, FilterType::Highpass, Topology::Mfb, 4};
  const nlohmann::json level =
      designed(request, [](DesignRequest& r) { r.resistance = "4700"; });
  EXPECT_EQ(level["capacitors"], "table");
  EXPECT_EQ(level["impedance"], "level");
  EXPECT_EQ(level["resistance_ohms"], 4700);
  const nlohmann::json table = designed(request, [](DesignRequest& r) {
    r.choice.capacitors = CapacitorSeries::None;
    r.capacitors_given = true;
    r.choice.fit = Fit::Nearest;
    r.fit_given = true;
  });
  EXPECT_EQ(table["fit"], "nearest");
  EXPECT_EQ(table["resistance_ohms"], 1750);
  const nlohmann::json e6 = designed(request, [](DesignRequest& r) {
    r.choice.capacitors = CapacitorSeries::E6;
    r.capacitors_given = true;
  });
  EXPECT_EQ(e6["impedance"], "per stage");
  const std::vector<double> e6_mantissas{1.0, 1.5, 2.2, 3.3, 4.7, 6.8};
  for (const auto& part : e6["parts"]) {
    if (part["label"].get<std::string>()[0] != 'C') continue;
    const double value = part["chosen"];
    const double mantissa = value / std::pow(10.0, std::floor(std::log10(value) + 1e-9));
    bool in_series = false;
    for (const double m : e6_mantissas) in_series = in_series || std::fabs(mantissa - m) < 1e-4;
    EXPECT_TRUE(in_series) << part["label"] << " " << value;
  }
}

TEST(PracticalDesign, TheReviewsCasesAreBuiltAsAnEngineerWould) {
  // A 20 Hz high-pass: film capacitors, not six 4.7 uF ones, on the cutoff.
  const nlohmann::json subsonic = designed(
      {Alignment::Butterworth, FilterType::Highpass, Topology::SallenKey, 6, 1, "20"});
  for (const auto& part : subsonic["parts"]) {
    if (part["label"].get<std::string>()[0] == 'C') {
      EXPECT_LE(part["chosen"].get<double>(), 1e-6);
    }
  }
  EXPECT_LE(std::fabs(subsonic["response"]["best"]["deviation_pct"].get<double>()), 0.5);
  // An 8th-order 0.5 dB Chebyshev high-pass: the edge on the cutoff and the
  // ripple within what the 1 % class allows, where aiming at the -3 dB point
  // alone let it reach 3.7 dB.
  const nlohmann::json chebyshev = designed(
      {Alignment::Chebyshev, FilterType::Highpass, Topology::SallenKey, 8, 1, "630.957", 0.5});
  EXPECT_FALSE(warned_of(chebyshev, "ripple-exceeded")) << chebyshev["warnings"].dump();
  EXPECT_FALSE(warned_of(chebyshev, "misses-request"));
}

}  // namespace
}  // namespace zeld
