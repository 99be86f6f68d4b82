#include "app/design_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/classic_cascade.h"
#include "app/analyze_command.h"
#include "app/ascii_output.h"
#include "app/cascade_report.h"
#include "app/command_status.h"
#include "app/design_outcome_output.h"
#include "app/design_request.h"
#include "opamp/opamp_choice.h"
#include "app/design_warnings_output.h"
#include "app/screens.h"
#include "design/design_constants.h"
#include "design/design_equations.h"
#include "design/value_selection.h"
#include "files/output_file.h"
#include "modules/module_parts.h"
#include "report/schematic.h"
#include "report/value_report.h"

namespace zeld {
namespace {

// `--png -`: the picture goes to standard output in place of the report.
const std::filesystem::path kStandardOutput = "-";

// Stands in for the keyboard at the report's closing prompt: hands the screen
// as the user sees it at that wait (the line end after the answer scrolls it)
// to the task of the moment, and answers with ENTER.
class ClosingPromptFrontend : public Frontend {
 public:
  using Task = std::function<void(const Console&)>;
  void at_closing_prompt(Task task) { task_ = std::move(task); }
  Key read_key(const Console& screen) override {
    if (screen.mode() == ScreenMode::Graphics && task_) std::exchange(task_, nullptr)(screen);
    return Key{KeyKind::Enter, 0};
  }
  void beep() override {}

 private:
  Task task_;
};

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The blanks before a line at depth `depth` of dump(2)'s layout.
std::string indent(int depth) {
  return std::string(2 * static_cast<std::size_t>(depth), ' ');
}

// `text` as a JSON string, as nlohmann's dump writes it (its escapes, its
// replacement of bytes that are not UTF-8), without building a JSON value
// for each: the batch writes thousands.
std::string json_string(const std::string& text) {
  bool plain = true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\') {
      plain = false;
      break;
    }
  }
  if (!plain) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// Members given as names and values already in JSON, laid out as dump(2) does.
std::string json_object(const std::vector<std::pair<std::string, std::string>>& members,
                        int depth) {
  std::string text = "{\n";
  for (std::size_t i = 0; i < members.size(); ++i) {
    text += indent(depth + 1) + json_string(members[i].first) + ": " + members[i].second;
    text += i + 1 < members.size() ? ",\n" : "\n";
  }
  return text + indent(depth) + "}";
}

std::string json_array(const std::vector<std::string>& items, int depth) {
  if (items.empty()) return "[]";
  std::string text = "[\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += indent(depth + 1) + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  }
  return text + indent(depth) + "]";
}

// A member's value laid out by dump(2) one level in.
std::string nested_json(const nlohmann::ordered_json& value) {
  std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string shifted;
  for (const char c : text) {
    shifted += c;
    if (c == '\n') shifted += indent(1);
  }
  return shifted;
}

// The members of `fields` as design_json() members, laid out one level in.
void append_members(const nlohmann::ordered_json& fields,
                    std::vector<std::pair<std::string, std::string>>& members) {
  for (const auto& [key, value] : fields.items()) members.emplace_back(key, nested_json(value));
}

// The design on a classic circuit as JSON: the order, cutoff, tolerance and
// table, then `leading`, the parts (each with its stage where `cascade` is
// given), then `trailing`.
std::string design_json(FilterOrder order, const DesignSheet& sheet,
                        const std::vector<ShownValue>& shown, const nlohmann::ordered_json& leading,
                        const Cascade* cascade, const nlohmann::ordered_json& trailing) {
  std::vector<std::string> parts;
  const std::vector<CascadePart> values = sheet_parts(order, sheet);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string& label = values[i].designator;
    std::vector<std::pair<std::string, std::string>> part{{"label", json_string(label)}};
    if (cascade) part.emplace_back("stage", std::to_string(cascade->part(label)->stage));
    // The sheet's single-precision values, written as such.
    part.emplace_back("ideal", json_number(static_cast<float>(values[i].ideal)));
    part.emplace_back("chosen", json_number(static_cast<float>(values[i].chosen)));
    if (i < shown.size()) {
      part.emplace_back("text", json_string(shown[i].text));
      part.emplace_back("unit", json_string(shown[i].unit));
    }
    parts.push_back(json_object(part, 2));
  }
  std::vector<std::pair<std::string, std::string>> members{
      {"order", std::to_string(static_cast<int>(order))},
      {"cutoff_hz", json_number(sheet.cutoff_hz)},
      {"tolerance_pct", json_number(sheet.tolerance_pct)},
      {"resistor_table", json_string(resistor_table_name(sheet.tolerance_pct))}};
  append_members(leading, members);
  members.emplace_back("parts", json_array(parts, 1));
  append_members(trailing, members);
  return json_object(members, 0);
}

// What a design on a classic circuit other than the classic one writes
// before its parts, as the cascade designs do: the filter's description, the
// choice and the stages; and after them its response.
void add_outcome_fields(const DesignOutcome& outcome, nlohmann::ordered_json& leading,
                        nlohmann::ordered_json& trailing) {
  add_filter_fields(outcome, leading);
  nlohmann::ordered_json design = nlohmann::ordered_json::object();
  add_design_fields(outcome, design);
  for (const auto& [key, value] : design.items()) {
    (key == "response" ? trailing : leading)[key] = value;
  }
  leading["stages"] = stages_json(outcome.cascade);
}

// A design on the cascade alone: its report or its JSON.
int run_cascade_design(const DesignRequest& request, const ResolvedRequest& resolved,
                       const GivenOpAmp& opamp, std::ostream& out, std::ostream& err) {
  if (request.png) {
    err << "zeld: --png draws the classic circuits' PC screen; this design has none\n";
    return 2;
  }
  const int status = status_of_work(
      [&] {
        DesignOutcome outcome = design_of(resolved, request.data_directory);
        GivenOpAmp given = opamp;
        std::string choice;
        if (asks_for_opamp_choice(request.opamp)) {
          choose_opamp(outcome.cascade, opamp_request_for(resolved, request.opamp),
                       request.data_directory, given, choice);
        }
        std::vector<DesignWarning> warnings =
            cascade_design_warnings(outcome, request.data_directory, !request.resistance.empty());
        add_cascade_opamp_warnings(outcome.cascade, given, warnings);
        if (request.json) {
          auto json = nlohmann::ordered_json::parse(cascade_report_json(outcome));
          if (!choice.empty()) json["opamp_choice"] = choice;
          json["warnings"] = warnings_json(warnings);
          out << json_for(out, json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace))
              << '\n';
        } else {
          std::vector<std::string> lines = cascade_report_lines(outcome);
          // Why the op-amp is the one it is, beside the line naming the design.
          if (!choice.empty()) lines.insert(lines.begin() + 2, "  Op-amp    " + choice);
          for (const std::string& line : lines) out << line << '\n';
          write_warning_lines(warnings, out);
        }
        return 0;
      },
      err);
  return status ? status : flushed_status(out, err);
}

// The warnings of a design the command made: its values, the miss of its
// chosen values with the given op-amp, and that op-amp's shortfalls.
std::vector<DesignWarning> scripted_design_warnings(FilterOrder order, const DesignSheet& sheet,
                                                    const std::filesystem::path& data_directory,
                                                    const GivenOpAmp& opamp, bool resistance_given,
                                                    double choice_level) {
  const Circuit chosen = make_circuit(classic_cascade(order, sheet), ValueSet::Chosen);
  const OpAmpNeeds needs =
      opamp.given() ? opamp_needs(chosen, opamp, sheet.cutoff_hz) : OpAmpNeeds{};
  double f_3db_hz = sheet.cutoff_hz;  // no -3 dB point to miss the request by
  try {
    f_3db_hz = AcResponse(chosen, opamp.model).f_3db_hz();
  } catch (const AnalysisError&) {
  }
  std::vector<DesignWarning> warnings =
      design_warnings(order, sheet, data_directory, f_3db_hz,
                      resistor_class_pct(sheet.tolerance_pct), needs, opamp);
  if (resistance_given) {
    add_resistance_warning(choice_level, kMinimumCapacitance, sheet_parts(order, sheet), warnings);
  }
  return warnings;
}

}  // namespace

std::string json_number(float value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  const double widened = value;
  const auto written =
      widened == std::trunc(widened) && std::fabs(widened) < 9.0e15
          ? std::to_chars(text, text + sizeof text, static_cast<std::int64_t>(widened))
          : std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

int read_design_request(const DesignRequest& request, FilterOrder& order, PassState& state,
                        std::ostream& err) {
  const int order_number = request.order.value_or(0);
  // The sheet holds the classic circuits alone; the designs on the cascade
  // alone come from design_for_request().
  if (request.ripple_db || request.stopband_hz || request.attenuation_db || request.compensate ||
      !request.choice.on_classic_circuit(std::clamp(order_number, 1, 3))) {
    err << "zeld: this command takes the designs of the classic circuits only (low-pass, unity "
           "gain, Sallen-Key, the classic or butterworth alignment, order 1, 2 or 3)\n";
    return 2;
  }
  if (order_number < 1 || order_number > 3) {
    err << "zeld: the order must be 1, 2 or 3\n";
    return 2;
  }
  // The values read as the parameter prompts read a typed line.
  const auto cutoff = answer_from_line(request.cutoff);
  const auto tolerance = answer_from_line(request.tolerance);
  if (!cutoff || !tolerance) {
    err << "zeld: Redo from start\n";
    return 2;
  }
  if (!request.resistance.empty() && !resistance_from_text(request.resistance)) {
    err << "zeld: the resistance must be a number of ohms from 100 to 1000000\n";
    return 2;
  }
  order = static_cast<FilterOrder>(order_number);
  state.sheet.cutoff_hz = static_cast<float>(text_to_number(*cutoff));
  if (const auto refusal = check_cutoff(state.sheet.cutoff_hz)) {
    err << "zeld: " << trimmed(*refusal) << '\n';
    return 2;
  }
  state.sheet.tolerance_pct = static_cast<float>(text_to_number(*tolerance));
  return 0;
}

DesignChoice design_choice_of(const DesignRequest& request) {
  DesignChoice choice = request.choice;
  if (const auto ohms = resistance_from_text(request.resistance)) choice.resistance_ohms = *ohms;
  return choice;
}

DesignSheet designed_sheet(FilterOrder order, PassState state,
                           const std::filesystem::path& data_directory,
                           const DesignChoice& choice) {
  if (!choice.is_classic_design()) {
    return build_design(order, state.sheet.cutoff_hz, state.sheet.tolerance_pct, choice,
                        data_directory)
        .sheet;
  }
  ClosingPromptFrontend frontend;
  Console console(frontend, CanvasPixels::GridOnly);
  design_filter(order, console, state, data_directory);
  return state.sheet;
}

PrintedReport printed_report(FilterOrder order, PassState state) {
  ClosingPromptFrontend frontend;
  Console console(frontend, CanvasPixels::GridOnly);
  PrintedReport report;
  frontend.at_closing_prompt([&](const Console& screen) {
    report.rows = report_text_rows(order, screen);
    report.shown = shown_values(order, screen);
  });
  console.enter_graphics_mode();
  show_value_report(order, console, state);
  return report;
}

namespace {

// A design on a classic circuit: its report, its JSON or its picture on
// `out`, the picture maybe in its file too. Throws what the design and the
// picture throw.
void write_classic_circuit_design(const DesignRequest& request, const ResolvedRequest& resolved,
                                  const GivenOpAmp& opamp, std::ostream& out) {
  const bool png_on_output = request.png == kStandardOutput;
  FilterOrder order = resolved.classic_order;
  PassState state = resolved.state;
  const DesignChoice choice = resolved.choice;

  ClosingPromptFrontend frontend;
  // Only the picture needs pixels; the rows are read from the text grid.
  Console console(frontend, request.png ? CanvasPixels::Kept : CanvasPixels::GridOnly);
  std::optional<DesignOutcome> outcome;
  if (choice.is_classic_design()) {
    design_filter(order, console, state, request.data_directory);
  } else {
    outcome = build_design(order, state.sheet.cutoff_hz, state.sheet.tolerance_pct, choice,
                           request.data_directory);
    outcome->alignment_note = resolved.alignment_note;
    outcome->cascade = classic_cascade(order, outcome->sheet, choice.alignment);
    state.sheet = outcome->sheet;
  }
  const DesignSheet designed = state.sheet;  // before the report rescales it
  std::string png_bytes;
  if (request.png) {
    // The picture is the whole result screen: the schematic, then the report.
    PassState shown_state = state;
    frontend.at_closing_prompt([&](const Console& screen) {
      if (png_on_output) {
        png_bytes = png_bytes_by_module(screen.canvas(), "on standard output");
      } else {
        write_output_file(*request.png,
                          png_bytes_by_module(screen.canvas(), request.png->string()));
      }
    });
    draw_schematic(order, console, shown_state);
    show_value_report(order, console, shown_state);
  }
  const PrintedReport report = printed_report(order, state);
  const std::vector<DesignWarning> warnings =
      scripted_design_warnings(order, designed, request.data_directory, opamp,
                               !request.resistance.empty(), choice.resistance_ohms);
  if (png_on_output) {
    write_binary(out, png_bytes);
  } else if (request.json) {
    nlohmann::ordered_json leading = nlohmann::ordered_json::object();
    nlohmann::ordered_json trailing = nlohmann::ordered_json::object();
    if (outcome) add_outcome_fields(*outcome, leading, trailing);
    trailing["warnings"] = warnings_json(warnings);
    out << json_for(out, design_json(order, designed, report.shown, leading,
                                     outcome ? &outcome->cascade : nullptr, trailing))
        << '\n';
  } else {
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
      out << report.rows[i] << '\n';
      if (i == 0 && outcome) out << design_line(*outcome) << '\n';  // after the banner
    }
    if (outcome) {
      for (const std::string& line : response_lines(*outcome)) out << line << '\n';
      // The classic report stays as the interactive program prints it.
      write_warning_lines(warnings, out);
    }
  }
}

}  // namespace

int run_design_command(const DesignRequest& request, std::ostream& out, std::ostream& err) {
  const bool png_on_output = request.png == kStandardOutput;
  if (png_on_output && request.json) {
    err << "zeld: --png - and --json cannot both write to standard output\n";
    return 2;
  }
  ResolvedRequest resolved;
  if (const int refused = resolve_design_request(request, resolved, err)) return refused;
  GivenOpAmp opamp;
  if (const int refused = read_opamp_options(opamp_request_for(resolved, request.opamp),
                                             request.data_directory, opamp, err)) {
    return refused;
  }
  if (!resolved.classic_circuit) return run_cascade_design(request, resolved, opamp, out, err);
  const int status = status_of_work(
      [&] {
        write_classic_circuit_design(request, resolved, opamp, out);
        return 0;
      },
      err);
  return status ? status : flushed_status(out, err);
}

}  // namespace zeld
