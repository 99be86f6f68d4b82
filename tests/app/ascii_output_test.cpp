// Output for a locale that is not UTF-8: every character beyond ASCII
// spelled in ASCII, JSON escaping them, pictures untouched; every command's
// output under LC_ALL=C below 128.
#include "app/ascii_output.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/app/shell_output.h"
#include "tests/terminal/tmux_session.h"

namespace zeld {
namespace {

TEST(AsciiOutput, SpellsEachCharacterInAsciiEvenSplitOverWrites) {
  EXPECT_EQ(ascii_text("910 \xCE\xA9, .13 \xC2\xB5" "F, 45\xC2\xB0, \xE2\x88\x92" "3 dB"),
            "910 ohm, .13 uF, 45deg, -3 dB");
  EXPECT_EQ(ascii_text("\xE2\x94\x80\xE2\x94\x82\xE2\x94\x8C \xE2\x98\x83 \xFF"), "-|+ ? ?");
  std::ostringstream target;
  AsciiOutput ascii(target.rdbuf());
  std::ostream out(&ascii);
  out << "R1 1.8 K\xCE";  // the omega's first byte in one write
  out << "\xA9\n";
  out.flush();
  EXPECT_EQ(target.str(), "R1 1.8 Kohm\n");
  EXPECT_TRUE(writes_ascii(out));
  EXPECT_FALSE(writes_ascii(target));
  // A picture passes untouched, after the text before it.
  out << "x";
  const std::string png("\x89PNG\xC2\xB5\xCE\xA9", 8);
  EXPECT_TRUE(write_binary(out, png));
  EXPECT_EQ(target.str(), "R1 1.8 Kohm\nx" + png);
}

TEST(AsciiOutput, JsonEscapesWhatIsNotAscii) {
  EXPECT_EQ(escaped_json(R"({"unit":"K)" "\xCE\xA9" R"("})"), R"({"unit":"K\u03a9"})");
  EXPECT_EQ(escaped_json("\"\xF0\x9F\x98\x80\""), R"("\ud83d\ude00")");
  EXPECT_EQ(nlohmann::json::parse(escaped_json("\"\xC2\xB5\"")).get<std::string>(), "\xC2\xB5");
}

TEST(AsciiOutput, EveryCommandWritesAsciiInTheCLocale) {
  const std::string zeld = "env -u LANGUAGE LC_ALL=C LANG=C " + (ZELD_RUN_PREFIX + testing::zeld_binary().string());
  for (const char* command : {
           "design --order 2 --cutoff 1000 --tolerance 5",
           "design --order 2 --cutoff 1000 --tolerance 5 --json",
           "design --order 4 --cutoff 1000 --alignment bessel",
           "design --order 4 --cutoff 1000 --alignment chebyshev --ripple 1 --json",
           "analyze --order 3 --cutoff 1000 --tolerance 5",
           "analyze --order 4 --cutoff 1000 --alignment butterworth --json",
           "analyze --order 2 --cutoff 1000 --sweep 10:1e4:5",
           "spice --order 2 --cutoff 1000",
           "schematic --order 3 --cutoff 1000 --alignment butterworth",
           "bom --order 4 --cutoff 1000 --alignment butterworth",
           "--help",
           "design --help",
           "analyze --help",
           "kicad --help",
           "design --order 2 --cutoff 10q",
       }) {
    const std::string out = testing::output_of(zeld + " " + command + " 2>&1");
    EXPECT_FALSE(out.empty()) << command;
    for (const char c : out) {
      ASSERT_LT(static_cast<unsigned char>(c), 128) << command << "\n" << out;
    }
    if (std::string(command).find("--json") != std::string::npos) {
      EXPECT_TRUE(nlohmann::json::accept(out)) << command;
    }
  }
  const std::string batch = testing::output_of(
      "echo '{\"order\":2,\"cutoff\":\"1000\"}' | " + zeld + " design --batch");
  for (const char c : batch) ASSERT_LT(static_cast<unsigned char>(c), 128) << batch;
  EXPECT_EQ(nlohmann::json::parse(batch)["parts"][0]["unit"], "\xCE\xA9");
  // The picture is the same bytes in any locale.
  EXPECT_EQ(testing::output_of(zeld + " design --order 2 --cutoff 1000 --png -"),
            testing::output_of((ZELD_RUN_PREFIX + testing::zeld_binary().string()) +
                               " design --order 2 --cutoff 1000 --png -"));
}

}  // namespace
}  // namespace zeld
