// Every file the commands write, as the built program writes it: whole or
// not at all on a full disk (the file-size limit stands in for it), one whole
// netlist from racing writers, and nothing left behind by a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/shell_output.h"
#include "design/table_fixture.h"

namespace zeld {
namespace {

namespace fs = std::filesystem;
using testing::output_of;
using testing::read_bytes;
using testing::ScratchDirectory;
using testing::write_bytes;

const std::string kZeld = std::string(ZELD_BUILD_DIR) + "/bin/zeld";

std::set<std::string> names_in(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct Outcome {
  int status;
  std::string err;
};

// Runs a zeld command line in `directory` under a file-size limit of 512
// bytes, SIGXFSZ ignored so that a write past it fails as on a full disk.
Outcome on_full_disk(const fs::path& directory, const std::string& arguments) {
  const std::string err =
      output_of("cd '" + directory.string() + "' && trap '' XFSZ && ulimit -f 1 && '" + kZeld +
                "' " + arguments + " 2>&1 >/dev/null; echo \"status $?\"");
  const auto at = err.rfind("status ");
  return {std::stoi(err.substr(at + 7)), err.substr(0, at)};
}

TEST(OutputFiles, EveryWriterFailsOnAFullDiskWithTheOldFileWholeAndNothingBesideIt) {
  struct Case {
    const char* file;
    const char* arguments;
  };
  const Case cases[] = {
      {"lowpass.cir", "spice --order 3 --cutoff 1000 -o lowpass.cir"},
      {"screen.png", "design --order 2 --cutoff 1000 --png screen.png"},
      {"plot.png", "analyze --order 2 --cutoff 1000 --plot-file plot.png"},
      {"plot.svg", "analyze --order 2 --cutoff 1000 --plot-file plot.svg"},
  };
  for (const Case& c : cases) {
    ScratchDirectory directory;
    write_bytes(directory / c.file, "old");
    const Outcome run = on_full_disk(directory.path(), c.arguments);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_EQ(run.err, std::string("zeld: cannot write ") + c.file + ": File too large\n")
        << c.arguments;
    EXPECT_EQ(read_bytes(directory / c.file), "old") << c.arguments;
    EXPECT_EQ(names_in(directory.path()), std::set<std::string>{c.file}) << c.arguments;
  }
}

// A project that cannot be written whole takes away what the run made: its
// files and the directories it made for them, never what was there before.
// The 511-byte project file fits under the limit, the schematic does not; a
// longer name fails the project file itself.
TEST(OutputFiles, AKicadProjectOnAFullDiskLeavesNothingTheRunMade) {
  struct Case {
    const char* output;
    const char* name;
    const char* failing_file;
    std::set<std::string> left;  // in the scratch directory after the run
  };
  const Case cases[] = {
      {"new/deeper", "filter", "new/deeper/filter.kicad_sch", {"old"}},
      {"new/deeper",
       "filter_with_a_longer_name",
       "new/deeper/filter_with_a_longer_name.kicad_pro",
       {"old"}},
      {"old", "filter", "old/filter.kicad_sch", {"old"}},
      {"old/new", "filter", "old/new/filter.kicad_sch", {"old"}},
  };
  for (const Case& c : cases) {
    ScratchDirectory directory;
    fs::create_directory(directory / "old");
    write_bytes(directory / "old" / "keep.txt", "kept");
    const Outcome run =
        on_full_disk(directory.path(), std::string("kicad --order 2 --cutoff 1000 -o ") + c.output +
                                           " --name " + c.name);
    EXPECT_EQ(run.status, 1) << c.output;
    EXPECT_EQ(run.err, std::string("zeld: cannot write ") + c.failing_file + ": File too large\n");
    EXPECT_EQ(names_in(directory.path()), c.left) << c.output;
    EXPECT_EQ(names_in(directory / "old"), std::set<std::string>{"keep.txt"}) << c.output;
  }
}

// A project written before stays whole: no file of it is replaced unless
// every file of the new one could be written.
TEST(OutputFiles, AKicadProjectOnAFullDiskKeepsTheProjectThatWasThere) {
  ScratchDirectory directory;
  fs::create_directory(directory / "old");
  const std::set<std::string> project = {"filter.kicad_pro", "filter.kicad_sch", "filter.net"};
  for (const std::string& name : project) write_bytes(directory / "old" / name, "was " + name);
  const Outcome run = on_full_disk(directory.path(), "kicad --order 2 --cutoff 1000 -o old");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zeld: cannot write old/filter.kicad_sch: File too large\n");
  EXPECT_EQ(names_in(directory / "old"), project);
  for (const std::string& name : project) {
    EXPECT_EQ(read_bytes(directory / "old" / name), "was " + name);
  }
}

// /dev/stdout as an output file is standard output itself: what the shell
// sent there before and after stays, a pipe works, and a batch's picture
// goes between its answers.
TEST(OutputFiles, ADescriptorPathIsWrittenIntoTheDescriptor) {
  ScratchDirectory directory;
  const std::string z = "'" + kZeld + "' ";
  const std::string netlist = output_of(z + "spice --order 2 --cutoff 1000");
  const std::string in = "cd '" + directory.path().string() + "' && ";
  EXPECT_EQ(output_of(in + "echo keep > log && " + z +
                      "spice --order 2 --cutoff 1000 -o /dev/stdout >> log; echo $?; cat log"),
            "0\nkeep\n" + netlist);
  EXPECT_EQ(output_of(in + "{ echo '* header'; " + z +
                      "spice --order 2 --cutoff 1000 -o /dev/stdout; echo '* footer'; } > g.cir; "
                      "cat g.cir"),
            "* header\n" + netlist + "* footer\n");
  EXPECT_EQ(output_of(z + "spice --order 2 --cutoff 1000 -o /dev/stdout | cat"), netlist);
  const std::string answers = output_of(
      in + "echo '{\"order\":2,\"cutoff\":\"1000\",\"png\":\"/dev/stdout\"}' | " + z +
      "design --batch | cat");
  EXPECT_EQ(answers.substr(0, 4), "\x89PNG");
  EXPECT_EQ(answers.back(), '\n');
  EXPECT_NE(answers.find("IEND\xae\x42\x60\x82{\"order\":2"), std::string::npos);
  EXPECT_EQ(names_in(directory.path()), (std::set<std::string>{"g.cir", "log"}));
}

// Past the file-size limit, without the shell's help, a write fails with the
// program's own line and status 1, and a project leaves nothing it made.
TEST(OutputFiles, TheFileSizeLimitIsAFailedWriteWithItsLine) {
  ScratchDirectory directory;
  const std::string err = output_of("cd '" + directory.path().string() + "' && ulimit -f 1 && '" +
                                    kZeld +
                                    "' schematic --order 10 --cutoff 1000 --alignment butterworth "
                                    "-o s.svg 2>&1; echo \"status $?\"; '" +
                                    kZeld +
                                    "' kicad --order 10 --cutoff 1000 --alignment butterworth -o "
                                    "a/b 2>&1; echo \"status $?\"");
  EXPECT_EQ(err,
            "zeld: cannot write s.svg: File too large\nstatus 1\n"
            "zeld: cannot write a/b/filter.kicad_sch: File too large\nstatus 1\n");
  EXPECT_TRUE(names_in(directory.path()).empty());
}

// The peak memory, in kilobytes, of a zeld command line run to its end.
long peak_kilobytes(const std::string& arguments) {
  const pid_t child = ::fork();
  if (child == 0) {
    // A sanitizer build holds freed memory back for a while: not here, where
    // the memory in use is what is measured.
    const std::string command = "ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0 "
                                "exec '" + kZeld + "' " + arguments + " > /dev/null";
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arguments;
  return usage.ru_maxrss;
}

// A sweep is written as it is made: a long one costs no more memory than a
// short one, as CSV and as JSON.
TEST(OutputFiles, ALongSweepIsWrittenInTheMemoryOfAShortOne) {
  for (const auto& [format, points] : {std::pair{"", 500000}, std::pair{" --json", 200000}}) {
    const std::string sweep = "analyze --order 4 --cutoff 1000" + std::string(format) +
                              " --sweep 1:100000:";
    const long short_sweep = peak_kilobytes(sweep + "1000");
    const long long_sweep = peak_kilobytes(sweep + std::to_string(points));
    EXPECT_LT(long_sweep - short_sweep, 8000) << format;
  }
}

// A standard output that cannot be written is said once, by every command.
TEST(OutputFiles, AFullStandardOutputIsSaidOnce) {
  for (const char* command : {"bom --order 8 --cutoff 1000 --alignment butterworth",
                              "spice --order 2 --cutoff 1000", "design --order 2 --cutoff 1000",
                              "analyze --order 3 --cutoff 1000", "--version"}) {
    EXPECT_EQ(output_of("'" + kZeld + "' " + command + " 2>&1 >/dev/full; echo \"status $?\""),
              "zeld: cannot write to standard output\nstatus 1\n")
        << command;
  }
}

// An op-amp missing from a long table is named with a few of the table's
// parts, not all of them.
TEST(OutputFiles, AnUnknownOpAmpOfALongTableIsOneShortLine) {
  ScratchDirectory directory;
  std::string table = "name\tgbw_hz\ta0\tslew_v_per_us\tsupply_min_v\tsupply_max_v\tsource\n";
  for (int k = 0; k < 30000; ++k) table += "P" + std::to_string(k) + "\t1e6\t1e5\t1\t5\t30\tx\n";
  write_bytes(directory / "big.tsv", table);
  const std::string err = output_of("'" + kZeld + "' analyze --order 2 --cutoff 1000 --opamp NONE " +
                                    "--opamp-table '" + (directory / "big.tsv").string() + "' 2>&1");
  EXPECT_LT(err.size(), 400u) << err;
  EXPECT_NE(err.find("P0, P1, "), std::string::npos) << err;
  EXPECT_NE(err.find(" and 29988 more)"), std::string::npos) << err;
}

// Two runs into one folder take turns: the project is always one run's.
TEST(OutputFiles, KicadRunsIntoOneFolderLeaveOneRunsProject) {
  ScratchDirectory directory;
  const std::string z = "'" + kZeld + "' ";
  const std::string in = "cd '" + directory.path().string() + "' && ";
  for (int round = 0; round < 12; ++round) {
    output_of(in + "rm -rf p; " + z + "kicad --order 8 --cutoff 1000 --alignment butterworth -o p & " +
              z + "kicad --order 3 --cutoff 1000 --alignment bessel -o p & wait");
    const std::string net = read_bytes(directory / "p" / "filter.net");
    const std::string sheet = read_bytes(directory / "p" / "filter.kicad_sch");
    // Eight resistors of the fourth-order stages against five of the Bessel's.
    const bool eighth = net.find("(ref \"R8\")") != std::string::npos;
    EXPECT_EQ(sheet.find("\"Reference\" \"R8\"") != std::string::npos, eighth) << round;
  }
}

TEST(OutputFiles, SixWritersRacingOnOneNetlistLeaveOneWholeNetlist) {
  ScratchDirectory directory;
  const fs::path netlist = directory / "lowpass.cir";
  std::string script;
  for (int writer = 0; writer < 6; ++writer) {
    script += "(i=0; while [ $i -lt 30 ]; do '" + kZeld + "' spice --order " +
              std::to_string(writer % 3 + 1) + " --cutoff " + std::to_string(1000 + writer) +
              " -o '" + netlist.string() + "' || echo failed; i=$((i+1)); done) & ";
  }
  EXPECT_EQ(output_of(script + "wait"), "");
  const std::string written = read_bytes(netlist);
  std::set<std::string> whole;
  for (int writer = 0; writer < 6; ++writer) {
    whole.insert(output_of("'" + kZeld + "' spice --order " + std::to_string(writer % 3 + 1) +
                           " --cutoff " + std::to_string(1000 + writer)));
  }
  EXPECT_EQ(whole.count(written), 1u) << written;
  EXPECT_EQ(names_in(directory.path()), std::set<std::string>{"lowpass.cir"});
}

TEST(OutputFiles, ASignalWhileALargePlotIsMadeLeavesTheOldFileAndNothingBesideIt) {
  ScratchDirectory directory;
  const fs::path plot = directory / "big.png";
  write_bytes(plot, "old");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::execl(kZeld.c_str(), "zeld", "analyze", "--order", "3", "--cutoff", "1000", "--spread",
              "2000", "--plot-file", plot.c_str(), "--plot-size", "6000x6000", nullptr);
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(read_bytes(plot), "old");
    EXPECT_EQ(names_in(directory.path()), std::set<std::string>{"big.png"});
  }
}

}  // namespace
}  // namespace zeld
