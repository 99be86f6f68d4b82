// `zeld schematic`, `zeld bom` and `zeld kicad`: a design drawn as a
// schematic, listed as a bill of materials, exported as a board project.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "exports/footprints.h"
#include "app/design_command.h"

namespace zeld {

struct SchematicRequest {
  DesignRequest design;
  std::optional<std::filesystem::path> output;  // .svg, .pdf or .png; cells on stdout without
  bool unicode = true;                          // the cells in UTF-8, else in ASCII
};

struct BomRequest {
  DesignRequest design;
  std::optional<std::filesystem::path> output;
};

struct KicadRequest {
  DesignRequest design;
  std::filesystem::path directory;
  std::string name = "filter";
  FootprintStyle footprints = FootprintStyle::SurfaceMount;  // --footprints smd|tht
};

// Each writes its result, refusals and faults to `err`, and returns the exit
// status: 0, 2 for refused input, 1 for a data fault, a design the schematic
// cannot lay out or a file that cannot be written.
int run_schematic_command(const SchematicRequest& request, std::ostream& out, std::ostream& err);
int run_bom_command(const BomRequest& request, std::ostream& out, std::ostream& err);
int run_kicad_command(const KicadRequest& request, std::ostream& out, std::ostream& err);

class ExportCommands {
 public:
  virtual ~ExportCommands() = default;
  virtual bool chosen() const = 0;
  // The cells on standard output are drawn in the locale's characters.
  virtual bool writes_characters() const = 0;
  virtual int run(const std::filesystem::path& data_directory, std::ostream& out,
                  std::ostream& err) = 0;
};

struct NamedExports {
  bool schematic = true;
  bool bom = true;
  bool kicad = true;
};

// Adds the three subcommands to `app`; only those named get their options.
std::unique_ptr<ExportCommands> add_export_commands(CLI::App& app, NamedExports named = {});

}  // namespace zeld
