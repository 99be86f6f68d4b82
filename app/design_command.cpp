#include "app/design_command.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

#include "app/design_outcome_output.h"
#include "app/screens.h"
#include "design/design_equations.h"
#include "design/value_selection.h"
#include "image/png_writer.h"
#include "report/schematic.h"
#include "report/value_report.h"

namespace zeld {
namespace {

// `--png -`: the picture goes to standard output in place of the report.
const std::filesystem::path kStandardOutput = "-";

std::string png_in_memory(const GraphicsCanvas& canvas) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* memory = ::open_memstream(&buffer, &size);
  if (memory == nullptr) throw std::runtime_error("cannot hold the PNG picture in memory");
  try {
    write_png(canvas, memory, "on standard output");
  } catch (...) {
    std::fclose(memory);
    std::free(buffer);
    throw;
  }
  std::fclose(memory);
  std::string bytes(buffer, size);
  std::free(buffer);
  return bytes;
}

// Stands in for the keyboard at the report's closing prompt: takes the report
// off the screen as the user sees it at that wait (the line end after the
// answer scrolls it), writes the picture when one is asked for, and answers
// with ENTER.
class ReportWaitFrontend : public Frontend {
 public:
  ReportWaitFrontend(FilterOrder order, const std::optional<std::filesystem::path>& png)
      : order_(order), png_(png) {}
  Key read_key(const Console& screen) override {
    if (screen.mode() == ScreenMode::Graphics && rows_.empty()) {
      rows_ = report_text_rows(order_, screen);
      shown_ = shown_values(order_, screen);
      if (png_ && *png_ == kStandardOutput) {
        png_bytes_ = png_in_memory(screen.canvas());
      } else if (png_) {
        write_png(screen.canvas(), *png_);
      }
    }
    return Key{KeyKind::Enter, 0};
  }
  void beep() override {}

  const std::vector<std::string>& rows() const { return rows_; }
  const std::vector<ShownValue>& shown() const { return shown_; }
  const std::string& png_bytes() const { return png_bytes_; }

 private:
  FilterOrder order_;
  const std::optional<std::filesystem::path>& png_;
  std::vector<std::string> rows_;
  std::vector<ShownValue> shown_;
  std::string png_bytes_;
};

// Answers every wait with ENTER and shows nothing.
class AnsweringFrontend : public Frontend {
 public:
  Key read_key(const Console&) override { return Key{KeyKind::Enter, 0}; }
  void beep() override {}
};

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// A float widened to double; whole values are written without a fraction.
nlohmann::ordered_json json_number(float value) {
  const double widened = value;
  if (std::isfinite(widened) && widened == std::trunc(widened) && std::fabs(widened) < 9.0e15) {
    return static_cast<std::int64_t>(widened);
  }
  return widened;
}

struct PartValues {
  std::string label;
  float ideal;
  float chosen;
};

std::vector<PartValues> part_values(FilterOrder order, const DesignSheet& sheet) {
  std::vector<PartValues> parts;
  for (int k = 1; k <= resistor_count(order); ++k) {
    parts.push_back({"R" + std::to_string(k), sheet.ideal_r[k], sheet.chosen_r[k]});
  }
  for (int k = 1; k <= capacitor_count(order); ++k) {
    parts.push_back({"C" + std::to_string(k), sheet.ideal_c[k], sheet.chosen_c[k]});
  }
  return parts;
}

nlohmann::ordered_json design_json(FilterOrder order, const DesignSheet& sheet,
                                   const std::vector<ShownValue>& shown) {
  nlohmann::ordered_json parts = nlohmann::ordered_json::array();
  const auto values = part_values(order, sheet);
  for (std::size_t i = 0; i < values.size(); ++i) {
    nlohmann::ordered_json part;
    part["label"] = values[i].label;
    part["ideal"] = json_number(values[i].ideal);
    part["chosen"] = json_number(values[i].chosen);
    if (i < shown.size()) {
      part["text"] = shown[i].text;
      part["unit"] = shown[i].unit;
    }
    parts.push_back(part);
  }
  nlohmann::ordered_json design;
  design["order"] = static_cast<int>(order);
  design["cutoff_hz"] = json_number(sheet.cutoff_hz);
  design["tolerance_pct"] = json_number(sheet.tolerance_pct);
  design["resistor_table"] = resistor_table_name(sheet.tolerance_pct);
  design["parts"] = parts;
  return design;
}

}  // namespace

int read_design_request(const DesignRequest& request, FilterOrder& order, PassState& state,
                        std::ostream& err) {
  if (request.order < 1 || request.order > 3) {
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
  order = static_cast<FilterOrder>(request.order);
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
  AnsweringFrontend frontend;
  Console console(frontend);
  design_filter(order, console, state, data_directory);
  return state.sheet;
}

int run_design_command(const DesignRequest& request, std::ostream& out, std::ostream& err) {
  const bool png_on_output = request.png == kStandardOutput;
  if (png_on_output && request.json) {
    err << "zeld: --png - and --json cannot both write to standard output\n";
    return 2;
  }
  FilterOrder order = FilterOrder::First;
  PassState state;
  if (const int refused = read_design_request(request, order, state, err)) return refused;
  const DesignChoice choice = design_choice_of(request);

  ReportWaitFrontend frontend(order, request.png);
  Console console(frontend);
  try {
    std::optional<DesignOutcome> outcome;
    if (choice.is_classic_design()) {
      design_filter(order, console, state, request.data_directory);
    } else {
      outcome = build_design(order, state.sheet.cutoff_hz, state.sheet.tolerance_pct, choice,
                             request.data_directory);
      state.sheet = outcome->sheet;
    }
    const DesignSheet designed = state.sheet;  // before the report rescales it
    draw_schematic(order, console, state);
    show_value_report(order, console, state);
    if (png_on_output) {
      out.write(frontend.png_bytes().data(),
                static_cast<std::streamsize>(frontend.png_bytes().size()));
    } else if (request.json) {
      auto design = design_json(order, designed, frontend.shown());
      if (outcome) add_design_fields(*outcome, design);
      out << design.dump(2) << '\n';
    } else {
      const auto& rows = frontend.rows();
      for (std::size_t i = 0; i < rows.size(); ++i) {
        out << rows[i] << '\n';
        if (i == 0 && outcome) out << design_line(*outcome) << '\n';  // after the banner
      }
      if (outcome) {
        for (const std::string& line : response_lines(*outcome)) out << line << '\n';
      }
    }
  } catch (const std::exception& failure) {  // a DataFault among them
    err << "zeld: " << failure.what() << '\n';
    return 1;
  }
  if (!out.flush()) {
    err << "zeld: cannot write to standard output\n";
    return 1;
  }
  return 0;
}

}  // namespace zeld
