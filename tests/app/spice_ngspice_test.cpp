// The exported netlists run through ngspice agree with ZELD's own analysis.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "analysis/noise.h"
#include "app/analyze_command.h"
#include "app/design_request.h"
#include "tests/app/shell_output.h"

namespace zeld {
namespace {

using testing::output_of;

double measure(const std::string& log, const std::string& name) {
  std::smatch match;
  const std::regex line("(^|\\n)" + name + "\\s*=\\s*([-+0-9.eE]+)");
  if (!std::regex_search(log, match, line)) {
    ADD_FAILURE() << name << " missing from ngspice's output:\n" << log;
    return 0;
  }
  return std::stod(match[2]);
}

// The design's netlist written to `file` and run through ngspice, beside
// `zeld analyze --json`'s figures of the chosen values.
struct Checked {
  nlohmann::json chosen;
  std::string log;
};

void netlist_and_analysis(const DesignRequest& design, const OpAmpOptions& opamp,
                          const std::filesystem::path& file, Checked& checked) {
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(run_spice_command({design, opamp, false, file}, out, err), 0) << err.str();
  AnalyzeRequest analyze;
  analyze.design = design;
  analyze.design.json = true;
  analyze.opamp = opamp;
  ASSERT_EQ(run_analyze_command(analyze, out, err), 0) << err.str();
  checked.chosen = nlohmann::json::parse(out.str())["chosen"];
  checked.log = output_of("ngspice -b '" + file.string() + "' 2>/dev/null");
}

TEST(SpiceNetlist, NgspiceAgreesWithTheAnalysis) {
  ASSERT_FALSE(output_of("command -v ngspice").empty())
      << "ngspice is needed for this test (Debian package ngspice)";
  const std::filesystem::path data = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";
  // A name of this process's own: other runs of the suite may check at once.
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                     ("zeld-check-" + std::to_string(::getpid()) + ".cir");
  for (const int order : {1, 2, 3}) {
    for (const char* cutoff : {"3.3", "1000", "47000"}) {
      for (const char* tolerance : {"1", "5", "10"}) {
        for (const bool single_pole : {false, true}) {
          DesignRequest design;
          design.order = order;
          design.cutoff = cutoff;
          design.tolerance = tolerance;
          design.data_directory = data;
          OpAmpOptions opamp;
          if (single_pole) {
            opamp.gbw_hz = 1e6;
            opamp.a0 = 2e5;
          }
          Checked checked;
          ASSERT_NO_FATAL_FAILURE(netlist_and_analysis(design, opamp, file, checked));
          const auto& [chosen, log] = checked;
          const std::string where = std::to_string(order) + "/" + cutoff + "/" + tolerance +
                                    (single_pole ? " single-pole" : " ideal");
          const double f_3db = chosen["f_3db_hz"];
          EXPECT_NEAR(measure(log, "f_3db") / f_3db, 1, 1e-3) << where;
          EXPECT_NEAR(measure(log, "gain_10x"), chosen["gain_db"]["10x"].get<double>(), 0.01)
              << where;
        }
      }
    }
  }
  std::filesystem::remove(file);
}

// Designs on the cascade alone: both types, multiple-feedback stages, gain
// and a tenth order; ngspice's measures of the netlist against the analysis.
TEST(SpiceNetlist, NgspiceAgreesOnCascadeDesigns) {
  ASSERT_FALSE(output_of("command -v ngspice").empty())
      << "ngspice is needed for this test (Debian package ngspice)";
  struct Design {
    int order;
    Alignment alignment;
    FilterType type;
    Topology topology;
    double gain;
  };
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                     ("zeld-cascade-check-" + std::to_string(::getpid()) + ".cir");
  for (const Design& d :
       {Design{5, Alignment::Chebyshev, FilterType::Highpass, Topology::SallenKey, 1},
        Design{4, Alignment::Bessel, FilterType::Lowpass, Topology::Mfb, 10},
        Design{10, Alignment::Butterworth, FilterType::Lowpass, Topology::SallenKey, 4},
        Design{7, Alignment::Bessel, FilterType::Highpass, Topology::Mfb, 3}}) {
    for (const bool single_pole : {false, true}) {
      DesignRequest design;
      design.order = d.order;
      design.cutoff = "2000";
      design.tolerance = "5";
      design.data_directory = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";
      design.choice.alignment = d.alignment;
      design.alignment_given = true;
      design.choice.type = d.type;
      design.choice.topology = d.topology;
      design.choice.gain = d.gain;
      OpAmpOptions opamp;
      if (single_pole) {
        opamp.gbw_hz = 1e8;
        opamp.a0 = 2e5;
      }
      Checked checked;
      ASSERT_NO_FATAL_FAILURE(netlist_and_analysis(design, opamp, file, checked));
      const auto& [chosen, log] = checked;
      const bool low = d.type == FilterType::Lowpass;
      SCOPED_TRACE(::testing::Message() << "order " << d.order << (low ? " low" : " high")
                                        << "-pass" << (single_pole ? ", single-pole" : ""));
      EXPECT_NEAR(measure(log, "f_3db") / chosen["f_3db_hz"].get<double>(), 1, 1e-3);
      EXPECT_NEAR(measure(log, low ? "gain_2x" : "gain_0p5x"),
                  chosen["gain_db"][low ? "2x" : "0.5x"].get<double>(), 0.01);
    }
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace zeld

namespace zeld {
namespace {

// ngspice's .noise on ZELD's own netlist: the resistors' thermal noise at
// the output (its op-amps are noiseless sources) against ZELD's noise at the
// same temperature, 27 degrees, point by point.
TEST(SpiceNetlist, NgspiceFindsTheResistorsNoiseZeldFinds) {
  ASSERT_FALSE(output_of("command -v ngspice").empty()) << "ngspice is needed for this test";
  const std::filesystem::path data = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                     ("zeld-noise-" + std::to_string(::getpid()) + ".cir");
  struct Case {
    Alignment alignment;
    FilterType type;
    Topology topology;
    int order;
    double gain;
  };
  for (const Case& c : {Case{Alignment::Butterworth, FilterType::Lowpass, Topology::SallenKey, 4, 1},
                        Case{Alignment::Chebyshev, FilterType::Highpass, Topology::Mfb, 5, 3.3},
                        Case{Alignment::Bessel, FilterType::Lowpass, Topology::SallenKey, 6, 10}}) {
    DesignRequest design;
    design.order = c.order;
    design.cutoff = "1000";
    design.tolerance = "1";
    design.data_directory = data;
    design.choice.alignment = c.alignment;
    design.alignment_given = true;
    design.choice.type = c.type;
    design.choice.topology = c.topology;
    design.choice.gain = c.gain;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(run_spice_command({design, {}, false, std::nullopt}, out, err), 0) << err.str();
    // The measures and the saved vector aside, a noise sweep printed.
    std::istringstream netlist(out.str());
    std::ofstream written(file);
    for (std::string line; std::getline(netlist, line);) {
      if (line.starts_with(".meas") || line.starts_with(".save")) continue;
      if (line == ".end") {
        written << ".noise v(out) Vin dec 4 30 30000\n.control\nrun\nsetplot noise1\n"
                   "print onoise_spectrum\n.endc\n";
      }
      written << line << '\n';
    }
    written.close();
    const std::string log = output_of("ngspice -b '" + file.string() + "' 2>/dev/null");
    // ZELD's density at ngspice's points, from its own circuit.
    std::istringstream rows(log);
    int compared = 0;
    DesignOutcome outcome;
    ASSERT_EQ(design_for_request(design, outcome, err), 0);
    const Circuit circuit = make_circuit(outcome.cascade, ValueSet::Chosen);
    NoiseSources sources;
    sources.temperature_c = 27;
    for (std::string row; std::getline(rows, row);) {
      std::istringstream fields(row);
      int index = 0;
      double f = 0;
      double density = 0;
      if (!(fields >> index >> f >> density) || !(f > 0)) continue;
      const double zeld_density = output_noise_density(circuit, OpAmpModel{}, sources, f);
      EXPECT_NEAR(20 * std::log10(zeld_density / density), 0, 1e-3) << c.order << " at " << f;
      ++compared;
    }
    EXPECT_GE(compared, 12) << log;
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace zeld
