// The cost of starting zeld, side by side with minimal programs that do the
// same visible work: `zeld --version` against a C++ program printing a line,
// `zeld design --json` against a program reading the four tables, the intro
// drawn in a terminal against an ncursesw program drawing 2000 cells, and the
// peak memory of `zeld design`. Prints each figure, its ratio and its goal;
// the exit status is 1 when a goal is missed.
//
// Instructions are counted with callgrind when valgrind is installed (the
// figures are then the same from run to run); otherwise the figure is the
// median wall time of many runs. The intro is also timed in any case: its
// wall time holds what instructions do not, the mapping of the libraries.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;
using Command = std::vector<std::string>;
using zeld::bench::bin_directory;
using zeld::bench::Clock;
using zeld::bench::seconds_since;

constexpr int kWallRuns = 100;

std::vector<char*> argv_of(const Command& command) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Runs the command with its output thrown away and standard error to
// `error_fd` (or thrown away too); returns its resource use.
rusage run_to_end(const Command& command, int error_fd = -1) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(error_fd >= 0 ? error_fd : null, 2);
    auto argv = argv_of(command);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "startup_bench: " << command[0] << " failed\n";
    std::exit(2);
  }
  return usage;
}

bool have_valgrind() {
  return ::access("/usr/bin/valgrind", X_OK) == 0;
}

// The instructions the command executes, from its start in the dynamic
// loader to its exit, as callgrind counts them.
double instructions(const Command& command) {
  Command counted{"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"};
  counted.insert(counted.end(), command.begin(), command.end());
  std::string log = (fs::temp_directory_path() / "startup_bench_XXXXXX").string();
  const int fd = ::mkstemp(log.data());
  run_to_end(counted, fd);
  ::close(fd);
  std::ifstream report(log);
  std::string line;
  double collected = 0;
  while (std::getline(report, line)) {
    const auto at = line.find("Collected : ");
    if (at != std::string::npos) collected = std::stod(line.substr(at + 12));
  }
  fs::remove(log);
  return collected;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median times of two commands over many runs, taken in turn so that a
// change in the machine's load falls on both alike.
template <typename Measure>
std::pair<double, double> medians_in_turn(const Command& first, const Command& second,
                                          Measure measure) {
  std::vector<double> first_times;
  std::vector<double> second_times;
  for (int run = 0; run < kWallRuns; ++run) {
    first_times.push_back(measure(first));
    second_times.push_back(measure(second));
  }
  return {median(first_times), median(second_times)};
}

double wall_seconds(const Command& command) {
  const auto start = Clock::now();
  run_to_end(command);
  return seconds_since(start);
}

// True while the process sleeps in a call that waits for input: a read of
// standard input, or poll, select and their variants, as /proc shows its
// current system call.
bool waits_for_input(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string first_argument;
  if (!(stat >> number >> first_argument)) return false;
  if (number == 0) return first_argument == "0x0";
  constexpr long kWaits[] = {7 /* poll */, 23 /* select */, 270 /* pselect6 */, 271 /* ppoll */};
  return std::find(std::begin(kWaits), std::end(kWaits), number) != std::end(kWaits);
}

// Starts the command in an 80x30 terminal, reads all it writes, and calls
// `at_wait` with its process id and the time since its start once it waits
// for its first key; then ends it.
template <typename AtWait>
void run_until_first_wait(const Command& command, AtWait at_wait) {
  winsize size{};
  size.ws_row = 30;
  size.ws_col = 80;
  int terminal = -1;
  const auto start = Clock::now();
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (child == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    auto argv = argv_of(command);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  char buffer[65536];
  bool waited = false;
  while (!waited && seconds_since(start) < 60) {
    pollfd output{terminal, POLLIN, 0};
    if (::poll(&output, 1, 0) > 0) {
      if (::read(terminal, buffer, sizeof buffer) <= 0) break;
      continue;
    }
    if (waits_for_input(child)) {
      at_wait(child, seconds_since(start));
      waited = true;
    }
  }
  ::kill(child, SIGTERM);
  while (::read(terminal, buffer, sizeof buffer) > 0) {
  }
  ::close(terminal);
  ::waitpid(child, nullptr, 0);
  if (!waited) {
    std::cerr << "startup_bench: " << command[0] << " never waited for a key\n";
    std::exit(2);
  }
}

double seconds_to_first_wait(const Command& command) {
  double elapsed = 0;
  run_until_first_wait(command, [&](pid_t, double seconds) { elapsed = seconds; });
  return elapsed;
}

// The instructions the command executes in a terminal until it waits for its
// first key: callgrind dumps its count at that moment.
double instructions_to_first_wait(const Command& command) {
  const fs::path out = fs::temp_directory_path() / ("startup_bench_" + std::to_string(::getpid()));
  Command counted{"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + out.string()};
  counted.insert(counted.end(), command.begin(), command.end());
  double collected = 0;
  run_until_first_wait(counted, [&](pid_t pid, double) {
    const std::string dump =
        "/usr/bin/callgrind_control -d " + std::to_string(pid) + " >/dev/null 2>&1";
    if (std::system(dump.c_str()) != 0) return;
    std::ifstream report(out.string() + ".1");
    std::string line;
    while (std::getline(report, line)) {
      if (line.rfind("totals: ", 0) == 0) collected = std::stod(line.substr(8));
    }
  });
  for (const char* suffix : {"", ".1"}) fs::remove(out.string() + suffix);
  if (collected == 0) {
    std::cerr << "startup_bench: no instruction count for " << command[0] << "\n";
    std::exit(2);
  }
  return collected;
}

bool all_met = true;

void print_ratio(const std::string& what, double zeld, double reference, const char* unit,
                 double scale, double goal) {
  const double ratio = zeld / reference;
  const bool met = ratio <= goal;
  all_met = all_met && met;
  char line[200];
  std::snprintf(line, sizeof line, "%-50s %9.3f %-5s %9.3f %-5s %5.2f x   goal <= %.1f x  %s",
                what.c_str(), zeld * scale, unit, reference * scale, unit, ratio, goal,
                met ? "met" : "MISSED");
  std::cout << line << '\n';
}

void print_amount(const std::string& what, double amount, const char* unit, double goal) {
  const bool met = amount <= goal;
  all_met = all_met && met;
  char line[200];
  std::snprintf(line, sizeof line, "%-50s %9.3f %-5s %24s goal <= %.1f %s  %s", what.c_str(),
                amount, unit, "", goal, unit, met ? "met" : "MISSED");
  std::cout << line << '\n';
}

}  // namespace

int main() {
  const fs::path bin = bin_directory();
  const std::string zeld = (bin / "zeld").string();
  const std::string tables = (bin / ".." / "share" / "zeld").lexically_normal().string();
  const Command version{zeld, "--version"};
  const Command design{zeld,   "design",      "--order", "3",     "--cutoff",
                       "1000", "--tolerance", "5",       "--json"};
  const Command reference_version{(bin / "reference_version").string()};
  const Command reference_tables{(bin / "reference_tables").string(), tables};

  std::cout << std::string(56, ' ') << "zeld       reference\n";
  if (have_valgrind()) {
    print_ratio("zeld --version, instructions", instructions(version),
                instructions(reference_version), "M", 1e-6, 1.5);
    print_ratio("zeld design --order 3 ... --json, instructions", instructions(design),
                instructions(reference_tables), "M", 1e-6, 1.5);
  } else {
    const auto [version_time, reference_version_time] =
        medians_in_turn(version, reference_version, wall_seconds);
    print_ratio("zeld --version, median wall time", version_time, reference_version_time, "ms", 1e3,
                1.5);
    const auto [design_time, reference_tables_time] =
        medians_in_turn(design, reference_tables, wall_seconds);
    print_ratio("zeld design --order 3 ... --json, median wall time", design_time,
                reference_tables_time, "ms", 1e3, 1.5);
  }
  const Command intro{zeld};
  const Command reference_intro{(bin / "reference_intro").string()};
  if (have_valgrind()) {
    print_ratio("start to the intro drawn in a pty, instructions",
                instructions_to_first_wait(intro), instructions_to_first_wait(reference_intro), "M",
                1e-6, 1.3);
  }
  const auto [intro_time, reference_intro_time] =
      medians_in_turn(intro, reference_intro, seconds_to_first_wait);
  print_ratio("start to the intro drawn in a pty, median time", intro_time, reference_intro_time,
              "ms", 1e3, 1.3);
  const rusage used = run_to_end(design);
  print_amount("zeld design --order 3 ... --json, peak memory",
               static_cast<double>(used.ru_maxrss) / 1024.0, "MB", 6.0);
  const Command text_design(design.begin(), design.end() - 1);
  print_amount("zeld design --order 3 ..., peak memory",
               static_cast<double>(run_to_end(text_design).ru_maxrss) / 1024.0, "MB", 6.0);
  return all_met ? 0 : 1;
}
