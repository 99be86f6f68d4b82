// Option values the built program refuses as the command line is read: empty
// ones, ones past their bounds, ones whose qualifying option is missing, and
// a picture for a terminal. Each refusal is one line and status 2.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/shell_output.h"

namespace zeld {
namespace {

using testing::output_of;

const std::string kZeld = std::string(ZELD_BUILD_DIR) + "/bin/zeld";

struct Refusal {
  const char* arguments;
  const char* message;  // the one line on standard error
};

TEST(OptionRefusals, EachIsOneLineAndStatusTwoWithOrWithoutTheOptionItQualifies) {
  const Refusal refusals[] = {
      {"analyze --order 2 --cutoff 1000 --cap-tolerance 1000",
       "zeld: analyze: --cap-tolerance must be a number from 0 up to 100"},
      {"analyze --order 2 --cutoff 1000 --threads -5",
       "zeld: analyze: --threads must be a whole number from 0 to 1024"},
      {"analyze --order 2 --cutoff 1000 --spread 10 --threads 5000",
       "zeld: analyze: --threads must be a whole number from 0 to 1024"},
      {"analyze --order 2 --cutoff 1000 --spread ''",
       "zeld: analyze: --spread must be a whole number from 1 to 10000000"},
      {"analyze --order 2 --cutoff 1000 --spread 100000000",
       "zeld: analyze: --spread must be a whole number from 1 to 10000000"},
      {"analyze --order 2 --cutoff 1000 --seed ''",
       "zeld: analyze: --seed must be a whole number from 0 to 18446744073709551615"},
      {"analyze --order 2 --cutoff 1000 --seed 99999999999999999999999",
       "zeld: analyze: --seed must be a whole number from 0 to 18446744073709551615"},
      {"analyze --order 2 --cutoff 1000 --seed -1",
       "zeld: analyze: --seed must be a whole number from 0 to 18446744073709551615"},
      {"analyze --order 2 --cutoff 1000 --gbw ''",
       "zeld: analyze: --gbw must be a number from 0.001 to 1e+15"},
      {"analyze --order 2 --cutoff 1000 --gbw 4.9e-324",
       "zeld: analyze: --gbw must be a number from 0.001 to 1e+15"},
      {"spice --order 2 --cutoff 1000 --a0 1e300",
       "zeld: spice: --a0 must be a number from 1 to 1e+15"},
      {"analyze --order 2 --cutoff 1000 --sweep 1e-300:1e300:1000000",
       "zeld: --sweep takes FROM:TO[:POINTS], 1e-6 <= FROM < TO <= 1e12 in hertz and 2 to "
       "1000000 points, not \"1e-300:1e300:1000000\""},
      {"analyze --order 2 --cutoff 1000 --plot-size ''",
       "zeld: analyze: --plot-size must not be empty"},
      {"design --order 2 --cutoff 1000 --resistance ''",
       "zeld: design: --resistance must not be empty"},
      {"design --order 2 --cutoff 1000 --png ''", "zeld: design: --png must not be empty"},
      {"spice --order 2 --cutoff 1000 -o ''", "zeld: spice: --output must not be empty"},
      {"design --order 4 --cutoff 1000 --supply 0",
       "zeld: design: --supply must be the split supply's volts, above 0 and up to 1000: 15, "
       "+-15, 15V"},
      {"analyze --order 4 --cutoff 1000 --supply 12mV",
       "zeld: analyze: --supply must be the split supply's volts, above 0 and up to 1000: 15, "
       "+-15, 15V"},
  };
  for (const Refusal& refusal : refusals) {
    const std::string err =
        output_of("'" + kZeld + "' " + refusal.arguments + " 2>&1 >/dev/null; echo \"status $?\"");
    EXPECT_EQ(err, std::string(refusal.message) + "\nstatus 2\n") << refusal.arguments;
  }
  // The bounds themselves are taken.
  EXPECT_EQ(output_of("'" + kZeld +
                      "' analyze --order 1 --cutoff 1000 --spread 3 --threads 1024 "
                      "--seed 18446744073709551615 --cap-tolerance 0 --sweep 1e-6:1e12:2 "
                      "--gbw 1e15 --a0 1 >/dev/null 2>&1; echo $?"),
            "0\n");
}

// Memory the system does not give is told as such, not by an exception's
// name; the sanitizers reserve more address space than the limit for
// themselves, so only the plain build runs this.
TEST(OptionRefusals, TheSupplyIsReadAsEngineersWriteIt) {
  for (const char* written : {"12", "+-12", "'\xC2\xB1""12 V'", "12V", "+/-12"}) {
    const std::string out =
        output_of("'" + kZeld + "' design --order 4 --cutoff 1000 --supply " + written);
    EXPECT_NE(out.find("\n  Supply    +-12 V\n"), std::string::npos) << written << "\n" << out;
  }
}

TEST(OptionRefusals, OutOfMemoryIsToldInOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers need more address space than the limit";
#endif
  EXPECT_EQ(output_of("ulimit -v 130000 && '" + kZeld +
                      "' analyze --order 1 --cutoff 1000 --spread 10000000 --threads 2 "
                      "2>&1 >/dev/null; echo \"status $?\""),
            "zeld: out of memory\nstatus 1\n");
}

TEST(OptionRefusals, APictureForStandardOutputIsRefusedOntoATerminal) {
  int terminal = -1;
  int err_pipe[2];
  ASSERT_EQ(::pipe(err_pipe), 0);
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(err_pipe[1], STDERR_FILENO);
    ::execl(kZeld.c_str(), "zeld", "design", "--order", "2", "--cutoff", "1000", "--png", "-",
            nullptr);
    ::_exit(127);
  }
  ::close(err_pipe[1]);
  std::string shown;
  char buffer[4096];
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
  std::string err;
  for (ssize_t n; (n = ::read(err_pipe[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(terminal);
  ::close(err_pipe[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(err, "zeld: refusing to write a PNG to a terminal; redirect standard output\n");
  EXPECT_EQ(shown, "");
  // Redirected, the picture is written.
  EXPECT_EQ(output_of("'" + kZeld + "' design --order 2 --cutoff 1000 --png - | head -c 4 | od -c")
                .substr(0, 23),
            "0000000 211   P   N   G");
}

}  // namespace
}  // namespace zeld
