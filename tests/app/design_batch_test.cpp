// `zeld design --batch`: each line answered as `zeld design --json` answers
// the same request, made one line; a bad line answered with its error and
// the run going on; the exit status.
#include "app/design_batch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zeld {
namespace {

namespace fs = std::filesystem;

const fs::path kZeld = fs::path(ZELD_BUILD_DIR) / "bin/zeld";

struct Ran {
  int status = -1;
  std::string out;
};

// The program with `arguments`, standard input from `input` (a file's path,
// or /dev/null): what it writes on standard output, or with `errors` on
// standard error alone.
Ran run(const std::string& arguments, const fs::path& input = "/dev/null", bool errors = false) {
  const std::string command = kZeld.string() + " " + arguments + " < '" + input.string() + "'" +
                              (errors ? " 2>&1 >/dev/null" : " 2>/dev/null");
  Ran result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.out.append(buffer, n);
  }
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class DesignBatch : public ::testing::Test {
 protected:
  fs::path file(const std::string& name) const {
    return fs::path(::testing::TempDir()) /
           ("zeld-batch-" + std::to_string(::getpid()) + "-" + name);
  }
  fs::path input_of(const std::vector<std::string>& lines) {
    const fs::path path = file("input.jsonl");
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << '\n';
    written_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const fs::path& path : written_) fs::remove(path);
  }
  std::vector<fs::path> written_;
};

struct Request {
  const char* line;       // the batch's request
  const char* arguments;  // the same request to `zeld design`
};

// Every order and tolerance class, the cutoff as the prompt reads it (a
// number, a text with an exponent, a blank, a hexadecimal), and every
// design option.
const Request kRequests[] = {
    {R"({"order":1,"cutoff":"1000","tolerance":"5"})", "--order 1 --cutoff 1000 --tolerance 5"},
    {R"({"order":2,"cutoff":1000,"tolerance":10})", "--order 2 --cutoff 1000 --tolerance 10"},
    {R"({"order":3,"cutoff":"3.3e4","tolerance":"1"})", "--order 3 --cutoff 3.3e4 --tolerance 1"},
    {R"({"order":2,"cutoff":"1 000"})", "--order 2 --cutoff '1 000'"},
    {R"({"order":1,"cutoff":"&H3E8","tolerance":"7"})", "--order 1 --cutoff '&H3E8' --tolerance 7"},
    {R"({"order":3,"cutoff":"47","tolerance":"5","json":true})",
     "--order 3 --cutoff 47 --tolerance 5"},
    {R"({"order":2,"cutoff":"2200","alignment":"butterworth"})",
     "--order 2 --cutoff 2200 --alignment butterworth"},
    {R"({"order":3,"cutoff":"1000","tolerance":"5","fit":"best"})",
     "--order 3 --cutoff 1000 --tolerance 5 --fit best"},
    {R"({"order":2,"cutoff":"1500","capacitors":"E12","resistance":"10000"})",
     "--order 2 --cutoff 1500 --capacitors E12 --resistance 10000"},
    {R"({"order":1,"cutoff":"500","resistance":4700})", "--order 1 --cutoff 500 --resistance 4700"},
    {R"({"order":2,"cutoff":"20000","gbw":1e6,"slew":"0.5"})",
     "--order 2 --cutoff 20000 --gbw 1e6 --slew 0.5"},
};

TEST_F(DesignBatch, AnswersEachLineAsTheSingleCommandAnswersItOnOneLine) {
  std::vector<std::string> lines;
  for (const Request& request : kRequests) lines.push_back(request.line);
  const Ran batch = run("design --batch", input_of(lines));
  EXPECT_EQ(batch.status, 0);
  const std::vector<std::string> answers = lines_of(batch.out);
  ASSERT_EQ(answers.size(), lines.size()) << batch.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Ran single = run(std::string("design --json ") + kRequests[i].arguments);
    ASSERT_EQ(single.status, 0) << kRequests[i].arguments;
    EXPECT_EQ(answers[i], json_line(single.out)) << lines[i];
  }
}

// The one line a refused `zeld design` writes on standard error.
std::string refusal_of(const std::string& arguments) {
  std::string line = run("design " + arguments, "/dev/null", true).out;
  if (line.starts_with("zeld: ")) line.erase(0, 6);
  if (line.ends_with("\n")) line.pop_back();
  return line;
}

std::string error_line(const std::string& reason) {
  std::string escaped;
  for (const char c : reason) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "{\"error\":\"" + escaped + "\"}";
}

TEST_F(DesignBatch, AnswersABadLineWithItsErrorAndGoesOn) {
  struct Bad {
    const char* line;
    const char* error;      // a line that is no request
    const char* arguments;  // or the command line refused with the same reason
  };
  const Bad bad[] = {
      {"not json", "not a JSON object", nullptr},
      {"", "not a JSON object", nullptr},
      {R"([1,2])", "not a JSON object", nullptr},
      {R"({"order":2,"cutoff":null})", R"("cutoff": must be a text, a number or true)", nullptr},
      {R"({"order":2,"cutoff":"1000","json":false})", R"("json": a flag is given as true)",
       nullptr},
      {R"({"order":2,"cutoff":"1000","png":"-"})",
       "design: --png - would write into the batch's answers", nullptr},
      {R"({"order":2,"cutoff":"1000","batch":true})", "design: unknown option '--batch'", nullptr},
      {R"({"cutoff":"1000"})", nullptr, "--cutoff 1000"},
      {R"({"order":2.5,"cutoff":"1000"})", nullptr, "--order 2.5 --cutoff 1000"},
      {R"({"order":2,"cutoff":"1000","fit":"closest"})", nullptr,
       "--order 2 --cutoff 1000 --fit closest"},
      {R"({"order":2,"cutoff":"1000","colour":"red"})", nullptr,
       "--order 2 --cutoff 1000 --colour red"},
      {R"({"order":2,"cutoff":"0"})", nullptr, "--order 2 --cutoff 0"},
      {R"({"order":2,"cutoff":"1000","resistance":"5"})", nullptr,
       "--order 2 --cutoff 1000 --resistance 5"},
      // Numbers beyond a double, nesting, values of the wrong type, a flag's
      // value that would read as an option of its own, the help.
      {R"({"order":2,"cutoff":1e400})", "a number beyond the range of a double", nullptr},
      {R"([1e999])", "a number beyond the range of a double", nullptr},
      {R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[)", "not a JSON object of plain values", nullptr},
      {R"({"order":2,"cutoff":{"a":1}})", R"("cutoff": must be a text, a number or true)", nullptr},
      {R"({"order":2,"cutoff":{"a":[1]}})", "not a JSON object of plain values", nullptr},
      {R"({"order":2,"cutoff":"1000","json":"--png=inj.png"})", R"("json": a flag is given as true)",
       nullptr},
      {R"({"order":2,"cutoff":true})", R"("cutoff": takes a text or a number, not true)", nullptr},
      {R"({"help":true})", R"("help": a batch line is a request; zeld design --help lists the options)",
       nullptr},
      {R"({"order":2,"cutoff":"1000","gain":-5,"alignment":"butterworth"})", nullptr,
       "--order 2 --cutoff 1000 --gain=-5 --alignment butterworth"},
  };
  std::vector<std::string> lines;
  for (const Bad& line : bad) lines.push_back(line.line);
  lines.push_back(kRequests[0].line);  // still designed after them
  const Ran batch = run("design --batch", input_of(lines));
  EXPECT_EQ(batch.status, 2);
  const std::vector<std::string> answers = lines_of(batch.out);
  ASSERT_EQ(answers.size(), lines.size()) << batch.out;
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    const std::string reason = bad[i].error ? bad[i].error : refusal_of(bad[i].arguments);
    EXPECT_FALSE(reason.empty()) << bad[i].line;
    EXPECT_EQ(answers[i], error_line(reason)) << bad[i].line;
  }
  EXPECT_EQ(answers.back(),
            json_line(run(std::string("design --json ") + kRequests[0].arguments).out));
}

// A line past 1 MiB is answered unread and the next still designed; an
// output that fails ends the run with its line and status 1, and so does an
// input that cannot be read.
TEST_F(DesignBatch, BoundsItsLinesAndStopsOnAFailedOutputOrInput) {
  const fs::path input = input_of({std::string(3 << 20, ' '), kRequests[0].line});
  const Ran long_line = run("design --batch", input);
  EXPECT_EQ(long_line.status, 2);
  const std::vector<std::string> answers = lines_of(long_line.out);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], error_line("a line longer than 1 MiB"));
  EXPECT_EQ(answers[1],
            json_line(run(std::string("design --json ") + kRequests[0].arguments).out));
  const std::vector<std::string> many(50, kRequests[0].line);
  // The redirections are the test's own: what follows them is a comment.
  const Ran full =
      run("design --batch 2>&1 >/dev/full < '" + input_of(many).string() + "'; exit $? #");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.out, "zeld: cannot write to standard output\n");
  const Ran directory = run("design --batch 2>&1 >/dev/null < '" +
                            fs::temp_directory_path().string() + "'; exit $? #");
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.out, "zeld: cannot read the batch's requests: Is a directory\n");
  const Ran closed = run("design --batch 2>&1 >/dev/null <&-; exit $? #");
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.out, "zeld: cannot read the batch's requests: Bad file descriptor\n");
}

TEST_F(DesignBatch, WritesTheRequestedPictureAsTheSingleCommandDoes) {
  const fs::path batch_png = file("batch.png");
  const fs::path single_png = file("single.png");
  written_.insert(written_.end(), {batch_png, single_png});
  const std::string request = R"({"order":3,"cutoff":"1000","png":")" + batch_png.string() + "\"}";
  const Ran batch = run("design --batch", input_of({request}));
  EXPECT_EQ(batch.status, 0) << batch.out;
  ASSERT_EQ(run("design --order 3 --cutoff 1000 --json --png '" + single_png.string() + "'").status,
            0);
  std::ifstream a(batch_png, std::ios::binary);
  std::ifstream b(single_png, std::ios::binary);
  const std::string batch_bytes((std::istreambuf_iterator<char>(a)), {});
  const std::string single_bytes((std::istreambuf_iterator<char>(b)), {});
  EXPECT_FALSE(batch_bytes.empty());
  EXPECT_EQ(batch_bytes, single_bytes);
}

TEST_F(DesignBatch, TakesNoOtherDesignOptionAndAnEmptyInputDesignsNothing) {
  EXPECT_EQ(run("design --batch --order 2").status, 2);
  const Ran empty = run("design --batch");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
}

// A program that writes one request and waits for its answer before the next
// gets it while the batch's input is still open.
TEST_F(DesignBatch, AnswersEachRequestBeforeTheNextArrives) {
  int to_zeld[2];
  int from_zeld[2];
  ASSERT_EQ(::pipe(to_zeld), 0);
  ASSERT_EQ(::pipe(from_zeld), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(to_zeld[0], STDIN_FILENO);
    ::dup2(from_zeld[1], STDOUT_FILENO);
    for (const int fd : {to_zeld[0], to_zeld[1], from_zeld[0], from_zeld[1]}) ::close(fd);
    ::execl(kZeld.c_str(), "zeld", "design", "--batch", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(to_zeld[0]);
  ::close(from_zeld[1]);
  const std::string request = std::string(kRequests[0].line) + "\n";
  ASSERT_EQ(::write(to_zeld[1], request.data(), request.size()),
            static_cast<ssize_t>(request.size()));
  pollfd answer{from_zeld[0], POLLIN, 0};
  const bool answered = ::poll(&answer, 1, 10000) == 1;
  ::close(to_zeld[1]);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(from_zeld[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  ::close(from_zeld[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(answered) << "no answer while the input stayed open";
  EXPECT_EQ(got, json_line(run(std::string("design --json ") + kRequests[0].arguments).out) + "\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(JsonLine, DropsTheLayoutButKeepsEveryBlankAndEscapeInsideTexts) {
  EXPECT_EQ(json_line("{\n  \"a b\": \"x \\\"y\\\" z\\\\\",\n  \"c\": [\n    1,\n    2\n  ]\n}\n"),
            R"({"a b":"x \"y\" z\\","c":[1,2]})");
}

}  // namespace
}  // namespace zeld
