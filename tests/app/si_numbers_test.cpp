// Numbers on the command line as engineers write them, and every option
// that takes a frequency or a resistance reading them alike: the suffixed
// value gives what its plain digits give, anything else trailing a number is
// refused naming the option.
#include "app/si_numbers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/app/shell_output.h"
#include "tests/terminal/tmux_session.h"

namespace zeld {
namespace {

// Each row hands its text and quantity to engineering_value, so the same spelling is judged by the
// quantity asked for: 4k7 gives 4700 as a frequency and as a resistance, while kohm is read for a
// resistance and refused for a frequency. Case counts between M and m: 1MHz is 1e6, 10mHz is 0.01.
TEST(SiNumbers, ReadsPrefixesUnitsAndThePointAsAPrefix) {
  const struct {
    const char* text;
    Quantity quantity;
    // Empty where the text must be refused; the row's `suffixed` is then not compared.
    std::optional<double> value;
    // True once a prefix or unit follows or splits the digits, even if the value stays the same,
    // as in "100 hz". An exponent alone does not count: "-2.5e-3" is false.
    bool suffixed;
  } cases[] = {
      {"10k", Quantity::Frequency, 1e4, true},
      {"1.5kHz", Quantity::Frequency, 1500, true},
      {"2.2 kHz", Quantity::Frequency, 2200, true},
      {"1MHz", Quantity::Frequency, 1e6, true},
      {"1M", Quantity::Frequency, 1e6, true},
      {"10mHz", Quantity::Frequency, 0.01, true},
      {"1e3Hz", Quantity::Frequency, 1000, true},
      {"100 hz", Quantity::Frequency, 100, true},
      {"4k7", Quantity::Frequency, 4700, true},
      {"1000", Quantity::Frequency, 1000, false},
      {"-2.5e-3", Quantity::Frequency, -2.5e-3, false},
      {"4k7", Quantity::Resistance, 4700, true},
      {"4R7", Quantity::Resistance, 4.7, true},
      {"1.8 kohm", Quantity::Resistance, 1800, true},
      {"10 K\xCE\xA9", Quantity::Resistance, 1e4, true},
      {"2M2", Quantity::Resistance, 2.2e6, true},
      {"100n", Quantity::Capacitance, 100e-9, true},
      {"2.2u", Quantity::Capacitance, 2.2e-6, true},
      {"47 pF", Quantity::Capacitance, 47e-12, true},
      {"4\xC2\xB5" "7F", Quantity::Capacitance, 4.7e-6, true},
      // Refused: a unit of another quantity, a letter that is no prefix, two
      // prefixes, a prefix after an exponent's point, nothing to read.
      {"10kohm", Quantity::Frequency, std::nullopt, false},
      {"10q", Quantity::Frequency, std::nullopt, false},
      {"10kk", Quantity::Frequency, std::nullopt, false},
      {"1e3k7", Quantity::Frequency, std::nullopt, false},
      {"MHz", Quantity::Frequency, std::nullopt, false},
      {"", Quantity::Frequency, std::nullopt, false},
      {"1.5.2k", Quantity::Frequency, std::nullopt, false},
  };
  for (const auto& c : cases) {
    // Starts false for each row, so a true from the row before cannot carry over.
    bool suffixed = false;
    const auto value = engineering_value(c.text, c.quantity, &suffixed);
    // An ASSERT, because both optionals are dereferenced below; a mismatch ends the whole test at
    // that row.
    ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
    if (!value) continue;
    // Allows a few units in the last place, since scaling 47 by a prefix need not round to the
    // same double as the literal 47e-12.
    EXPECT_DOUBLE_EQ(*value, *c.value) << c.text;
    EXPECT_EQ(suffixed, c.suffixed) << c.text;
  }
  EXPECT_EQ(plain_digits(4700), "4700");
  EXPECT_EQ(plain_digits(1e-7), "1e-07");
}

// `status` is the exit code, or -1 if the program could not be started or did not exit normally.
struct Ran {
  int status;
  std::string out;
};

// Standard error is merged into the text, so a refusal's message can be searched along with the
// exit code.
Ran zeld(const std::string& arguments) {
  const std::string command = (ZELD_RUN_PREFIX + testing::zeld_binary().string()) + " " + arguments + " 2>&1";
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  // A failed popen skips the loop. Reading to the end before pclose keeps the program from
  // blocking on a full pipe.
  for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, n);
  }
  // pclose gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512, which
  // WEXITSTATUS turns back into 2.
  const int status = pipe ? pclose(pipe) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// Three runs a row: the suffixed and plain spellings must print the same text, byte for byte, and
// the third must exit with 2 and name its option.
TEST(SiNumbers, EveryOptionOfAFrequencyOrResistanceReadsThemAlike) {
  const struct {
    const char* suffixed;
    const char* plain;
    const char* refused;
    const char* option;
  } cases[] = {
      {"analyze --order 2 --cutoff 10k", "analyze --order 2 --cutoff 10000",
       "analyze --order 2 --cutoff 10q", "--cutoff"},
      {"analyze --order 2 --cutoff 1.5kHz --tolerance 5", "analyze --order 2 --cutoff 1500 --tolerance 5",
       "analyze --order 2 --cutoff 1500Hzz --tolerance 5", "--cutoff"},
      {"analyze --order 2 --cutoff 1000 --gbw 1MHz", "analyze --order 2 --cutoff 1000 --gbw 1000000",
       "analyze --order 2 --cutoff 1000 --gbw 1Mq", "--gbw"},
      {"analyze --order 2 --cutoff 1000 --sweep 1k:10kHz:5",
       "analyze --order 2 --cutoff 1000 --sweep 1000:10000:5",
       "analyze --order 2 --cutoff 1000 --sweep 1k:10q:5", "--sweep"},
      {"analyze --order 2 --cutoff 1000 --spread 20 --pass 500Hz:1 --stop 5k:10",
       "analyze --order 2 --cutoff 1000 --spread 20 --pass 500:1 --stop 5000:10",
       "analyze --order 2 --cutoff 1000 --spread 20 --pass 500q:1", "--pass"},
      {"design --order 4 --cutoff 1k --resistance 4k7 --alignment bessel",
       "design --order 4 --cutoff 1000 --resistance 4700 --alignment bessel",
       "design --order 4 --cutoff 1000 --resistance 4k7x --alignment bessel", "--resistance"},
      {"design --cutoff 1k --stopband 3k --attenuation 40 --alignment butterworth",
       "design --cutoff 1000 --stopband 3000 --attenuation 40 --alignment butterworth",
       "design --cutoff 1000 --stopband 3kq --attenuation 40 --alignment butterworth",
       "--stopband"},
  };
  for (const auto& c : cases) {
    const Ran suffixed = zeld(c.suffixed);
    // Without this check, two runs failing with the same message would pass the comparison below.
    EXPECT_EQ(suffixed.status, 0) << c.suffixed << "\n" << suffixed.out;
    EXPECT_EQ(suffixed.out, zeld(c.plain).out) << c.suffixed;
    const Ran refused = zeld(c.refused);
    EXPECT_EQ(refused.status, 2) << c.refused;
    EXPECT_NE(refused.out.find(c.option), std::string::npos) << refused.out;
  }
  // What the parameter prompt reads stays read.
  EXPECT_EQ(zeld("design --order 2 --cutoff '1 000' --tolerance 5").out,
            zeld("design --order 2 --cutoff 1000 --tolerance 5").out);
  // The quotes keep the shell from taking & as its background operator. &H3E8 is hexadecimal: 3 *
  // 256 + 14 * 16 + 8 = 1000.
  EXPECT_EQ(zeld("design --order 2 --cutoff '&H3E8' --tolerance 5").out,
            zeld("design --order 2 --cutoff 1000 --tolerance 5").out);
}

}  // namespace
}  // namespace zeld
