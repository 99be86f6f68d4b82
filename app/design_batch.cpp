#include "app/design_batch.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "app/ascii_output.h"
#include "app/command_line_errors.h"
#include "app/command_status.h"
#include "app/design_choice_cli.h"
#include "app/design_command.h"
#include "files/record_file.h"

namespace zeld {
namespace {

using nlohmann::json;

// A line longer than this is refused unread: a request is a few hundred
// bytes.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;
// A request is an object of plain values: nothing nests deeper.
constexpr int kDeepestNesting = 1;

// The refusal a command wrote, without its "zeld: " and its line end.
std::string reason_of(std::string written) {
  if (written.starts_with("zeld: ")) written.erase(0, 6);
  while (!written.empty() && written.back() == '\n') written.pop_back();
  return written.empty() ? "the design failed" : written;
}

// Any text, its bytes that are not UTF-8 replaced.
std::string safe_dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string error_line(const std::string& reason) {
  return safe_dump(json{{"error", reason}});
}

// The members of a request line in their order. Throws
// std::invalid_argument with the reason for a line that is no JSON object of
// plain values.
std::vector<std::pair<std::string, json>> request_members(const std::string& line) {
  json parsed;
  try {
    const json::parser_callback_t shallow = [](int depth, json::parse_event_t event, json&) {
      if (depth > kDeepestNesting &&
          (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start)) {
        throw std::invalid_argument("not a JSON object of plain values");
      }
      return true;
    };
    parsed = json::parse(line, shallow);
  } catch (const json::out_of_range&) {
    throw std::invalid_argument("a number beyond the range of a double");
  } catch (const json::exception&) {
    throw std::invalid_argument("not a JSON object");
  }
  if (!parsed.is_object()) throw std::invalid_argument("not a JSON object");
  std::vector<std::pair<std::string, json>> members;
  for (const auto& [key, value] : parsed.items()) members.emplace_back(key, value);
  return members;
}

// The arguments of the members: a flag's true as the flag alone, a value
// after its option, or joined to it (--gain=-5) where it starts like an
// option, so that no value is read as an option of its own.
std::vector<std::string> arguments_of(const std::vector<std::pair<std::string, json>>& members) {
  std::vector<std::string> arguments{"design"};
  for (const auto& [key, value] : members) {
    const std::string option = "--" + key;
    std::string text;
    if (value.is_boolean()) {
      if (!value.get<bool>())
        throw std::invalid_argument("\"" + key + "\": a flag is given as true");
      arguments.push_back(option);
      continue;
    }
    if (value.is_string()) {
      text = value.get<std::string>();
    } else if (value.is_number()) {
      text = value.dump();
    } else {
      throw std::invalid_argument("\"" + key + "\": must be a text, a number or true");
    }
    if (text.starts_with("-")) {
      arguments.push_back(option + "=" + text);
    } else {
      arguments.insert(arguments.end(), {option, text});
    }
  }
  return arguments;
}

// CLI11 2.1's App::clear() leaves the order in which options were parsed,
// which then grows with every line: this clears it too, through the member
// a derived class may name.
class ParserReset : public CLI::App {
 public:
  static void clear(CLI::App& app) {
    app.clear();
    (app.*&ParserReset::parse_order_).clear();
    for (CLI::App* sub : app.get_subcommands({})) clear(*sub);
  }
};

// The design command as the command line has it, set up once and left as
// new before each line: nothing one line leaves in the parser reaches the
// next.
class BatchLines {
 public:
  explicit BatchLines(std::filesystem::path data_directory)
      : data_directory_(std::move(data_directory)) {
    design_ = program_.add_subcommand("design");
    add_design_options(*design_, request_, png_);
  }

  // The request `line` asks for; false, with the reason in `refusal`, for a
  // line the command line would refuse.
  bool read(const std::string& line, DesignRequest& request, std::string& refusal) {
    request_ = DesignRequest{};
    png_.clear();
    ParserReset::clear(program_);
    std::vector<std::string> arguments;
    try {
      const auto members = request_members(line);
      // Each value as its option takes it: true for a flag, a text or a
      // number for the rest.
      for (const auto& [key, value] : members) {
        if (key == "help") {
          throw std::invalid_argument(
              "\"help\": a batch line is a request; zeld design --help lists the options");
        }
        const CLI::Option* option = design_->get_option_no_throw("--" + key);
        if (option == nullptr || key.empty()) continue;  // the parser names it
        const bool flag = option->get_items_expected_max() == 0;
        if (flag && !value.is_boolean()) {
          throw std::invalid_argument("\"" + key + "\": a flag is given as true");
        }
        if (!flag && value.is_boolean()) {
          throw std::invalid_argument("\"" + key + "\": takes a text or a number, not true");
        }
      }
      arguments = arguments_of(members);
    } catch (const std::invalid_argument& invalid) {
      refusal = invalid.what();
      return false;
    }
    // The parser takes the arguments last first.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
      program_.parse(reversed);
    } catch (const CLI::ParseError& error) {
      refusal = reason_of(command_line_error(program_, error, arguments));
      return false;
    }
    if (png_ == "-") {
      refusal = "design: --png - would write into the batch's answers";
      return false;
    }
    request = request_;
    request.json = true;
    request.data_directory = data_directory_;
    if (!png_.empty()) request.png = png_;
    return true;
  }

 private:
  std::filesystem::path data_directory_;
  CLI::App program_{"", "zeld"};
  CLI::App* design_ = nullptr;
  DesignRequest request_;
  std::string png_;
};

enum class LineRead { Line, TooLong, End };

// The next line of `in` without its line end, at most kLongestLine bytes: a
// longer one is skipped to its end unkept.
LineRead read_line(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  bool any = false;
  bool too_long = false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      if (!any) return LineRead::End;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (line.size() >= kLongestLine) {
      too_long = true;
      line.clear();
      line.shrink_to_fit();
      continue;
    }
    if (!too_long) line += static_cast<char>(c);
  }
  return too_long ? LineRead::TooLong : LineRead::Line;
}

}  // namespace

std::vector<std::string> batch_arguments(const std::string& line) {
  return arguments_of(request_members(line));
}

std::string json_line(const std::string& json_text) {
  std::string line;
  line.reserve(json_text.size());
  bool in_string = false;
  bool escaped = false;
  for (const char c : json_text) {
    if (in_string) {
      line += c;
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
      line += c;
    } else if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
      line += c;
    }
  }
  return line;
}

int run_design_batch(std::istream& in, std::ostream& out, std::ostream& err,
                     const std::filesystem::path& data_directory) {
  // Each table is read once for the whole run.
  const KeptRecordFiles tables;
  BatchLines lines(data_directory);
  bool all_designed = true;
  std::ostringstream designed;
  std::ostringstream refused;
  DesignRequest request;
  std::string line;
  for (LineRead read; (read = read_line(in, line)) != LineRead::End;) {
    std::string answer;
    try {
      std::string refusal = "a line longer than 1 MiB";
      if (read == LineRead::Line && lines.read(line, request, refusal)) {
        designed.str({});
        refused.str({});
        if (run_design_command(request, designed, refused) == 0) {
          answer = json_line(designed.str());
        } else {
          refusal = reason_of(refused.str());
        }
      }
      if (answer.empty()) answer = error_line(refusal);
    } catch (const std::exception& failure) {
      answer = error_line(std::string("the design failed: ") + failure.what());
    }
    if (answer.starts_with("{\"error\"")) all_designed = false;
    out << json_for(out, std::move(answer)) << '\n';
    // Each answer goes out before the batch waits for more: a program may
    // wait for it before it writes the next request.
    if (in.rdbuf()->in_avail() <= 0) out.flush();
    if (!out) break;
  }
  if (const int failed = flushed_status(out, err)) return failed;
  if (in.bad() || (&in == &std::cin && std::ferror(stdin))) {
    err << "zeld: cannot read the batch's requests: " << std::strerror(errno) << '\n';
    return 1;
  }
  return all_designed ? 0 : 2;
}

}  // namespace zeld
