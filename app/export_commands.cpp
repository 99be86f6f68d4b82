#include "app/export_commands.h"

#include <fcntl.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <filesystem>
#include <ostream>
#include <system_error>
#include <vector>

#include "app/analysis_cli.h"
#include "app/command_status.h"
#include "app/design_choice_cli.h"
#include "app/export_design.h"
#include "app/option_checks.h"
#include "exports/bill_of_materials.h"
#include "exports/kicad_project.h"
#include "files/output_file.h"
#include "files/temporary_files.h"
#include "schematic/cells.h"
#include "schematic/schematic_file.h"

namespace zeld {
namespace {

// The layout of the design, or the exit status 1 after saying why not.
std::optional<SchematicLayout> laid_out(const ExportedDesign& design, std::ostream& err) {
  try {
    return lay_out_schematic(design.cascade, design.values);
  } catch (const LayoutError& error) {
    err << "zeld: the schematic cannot be laid out: " << error.what() << '\n';
    return std::nullopt;
  }
}

int written(const std::filesystem::path& path, const std::string& bytes, std::ostream& err) {
  try {
    write_output_file(path, bytes);
  } catch (const OutputFileError& error) {
    err << "zeld: " << error.what() << '\n';
    return 1;
  }
  return 0;
}

// What one run adds to the disk for a project: the directories it makes and
// the files it places that were not there before. Runs into one directory
// take turns (a lock on the directory itself), so that a project is always
// one run's. undo() takes back only what this run placed (the name still
// holding the very file it placed), then the directories it made from the
// innermost out, each only while it is empty; a signal that ends the run
// takes the empty directories too.
class ProjectOnDisk {
 public:
  ProjectOnDisk() = default;
  ProjectOnDisk(const ProjectOnDisk&) = delete;
  ProjectOnDisk& operator=(const ProjectOnDisk&) = delete;
  ~ProjectOnDisk() {
    if (lock_ >= 0) ::close(lock_);
    for (const int slot : directory_slots_) unregister_temporary(slot);
  }

  // Makes `directory` and whatever parents it lacks, one level at a time so
  // that it knows which ones it made, then waits for its turn in it; the
  // status 1 after saying why not.
  int make_directory(const std::filesystem::path& directory, std::ostream& err) {
    std::filesystem::path level;
    for (const std::filesystem::path& part : directory) {
      level /= part;
      std::error_code error;
      if (std::filesystem::create_directory(level, error)) {
        made_directories_.insert(made_directories_.begin(), level);
        directory_slots_.push_back(register_temporary_directory(level.string()));
      } else if (error) {
        // A file on the way is not a directory; a dangling link, a name taken.
        std::error_code ignored;
        if (error == std::errc::file_exists && std::filesystem::exists(level, ignored)) {
          error = std::make_error_code(std::errc::not_a_directory);
        }
        err << "zeld: cannot make the directory " << directory.string() << ": " << error.message()
            << '\n';
        return 1;
      }
    }
    const std::filesystem::path where = directory.empty() ? "." : directory;
    lock_ = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) {
      err << "zeld: cannot take the directory " << where.string() << " for the project: "
          << std::strerror(errno) << '\n';
      return 1;
    }
    return 0;
  }

  // Writes the project's files together: all of them whole, or none replaced
  // and none new; the status 1 after saying why not.
  int write(const std::vector<OutputFileContent>& files, std::ostream& err) {
    std::vector<std::filesystem::path> were_there;
    for (const OutputFileContent& file : files) {
      if (exists(file.path)) were_there.push_back(output_target(file.path));
    }
    std::vector<PlacedFile> placed;
    try {
      write_output_files(files, &placed);
    } catch (const OutputFileError& error) {
      err << "zeld: " << error.what() << '\n';
      for (const PlacedFile& file : placed) {
        if (std::find(were_there.begin(), were_there.end(), file.path) == were_there.end()) {
          remove_placed_file(file);
        }
      }
      return 1;
    }
    return 0;
  }

  void undo() {
    std::error_code ignored;
    for (const auto& directory : made_directories_) std::filesystem::remove(directory, ignored);
  }

 private:
  // Whether anything stands at `path`, a dangling link among them.
  static bool exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
  }

  const TemporaryFileWatch watch_;  // the directories made go with a signal
  std::vector<std::filesystem::path> made_directories_;  // the innermost first
  std::vector<int> directory_slots_;
  int lock_ = -1;
};

bool locale_writes_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

}  // namespace

int run_schematic_command(const SchematicRequest& request, std::ostream& out, std::ostream& err) {
  std::optional<SchematicFormat> format;
  if (request.output) {
    format = schematic_format(*request.output);
    if (!format) {
      err << "zeld: " << request.output->string()
          << ": a schematic file must end in .svg, .pdf or .png\n";
      return 2;
    }
  }
  ExportedDesign design;
  if (const int status = export_design(request.design, design, err)) return status;
  const std::optional<SchematicLayout> layout = laid_out(design, err);
  if (!layout) return 1;
  if (!format) {
    for (const std::string& row : schematic_cells(*layout, request.unicode)) out << row << '\n';
    return flushed_status(out, err);
  }
  try {
    return written(*request.output, schematic_file_bytes(draw_schematic(*layout), *format), err);
  } catch (const SchematicFileError& error) {
    err << "zeld: " << error.what() << '\n';
    return 1;
  }
}

int run_bom_command(const BomRequest& request, std::ostream& out, std::ostream& err) {
  ExportedDesign design;
  if (const int status = export_design(request.design, design, err)) return status;
  const std::string csv =
      bill_csv(bill_of_materials(design.cascade, design.values, design.capacitor_series));
  if (request.output) return written(*request.output, csv, err);
  out << csv;
  return flushed_status(out, err);
}

int run_kicad_command(const KicadRequest& request, std::ostream&, std::ostream& err) {
  if (request.name.empty() || request.name.find('/') != std::string::npos || request.name == "." ||
      request.name == "..") {
    err << "zeld: --name must be a file name without a directory\n";
    return 2;
  }
  ExportedDesign design;
  if (const int status = export_design(request.design, design, err)) return status;
  const std::optional<SchematicLayout> layout = laid_out(design, err);
  if (!layout) return 1;
  const KicadFiles files =
      kicad_files(design.cascade, *layout, request.name, std::string("zeld ") + ZELD_VERSION,
                  request.footprints);
  const std::filesystem::path base = request.directory / request.name;
  // The project is there whole, or this run leaves nothing of it behind.
  ProjectOnDisk project;
  int status = project.make_directory(request.directory, err);
  if (status == 0) {
    status = project.write({{base.string() + ".kicad_pro", files.project},
                            {base.string() + ".kicad_sch", files.schematic},
                            {base.string() + ".net", files.netlist}},
                           err);
  }
  if (status != 0) project.undo();
  return status;
}

namespace {

void add_design_options(CLI::App& command, DesignRequest& design) {
  add_request_and_choice_options(command, design);
  add_opamp_part_options(command, design.opamp,
                         "The op-amp, a part of the op-amp table (opamps.tsv): named on the "
                         "drawing and in the list, and the one --compensate designs for");
}

class Commands : public ExportCommands {
 public:
  Commands(CLI::App& app, NamedExports named) {
    schematic_ = app.add_subcommand(
        "schematic",
        "Draw the schematic of a design: in cells on stdout, or as an SVG, PDF or PNG file");
    bom_ = app.add_subcommand("bom", "Write the bill of materials of a design as CSV");
    kicad_ = app.add_subcommand(
        "kicad", "Write a design as a KiCad 6 project: schematic, netlist and project file");
    if (named.schematic) {
      add_design_options(*schematic_, schematic_request_.design);
      add_output_option(*schematic_, schematic_output_,
                        "Write the schematic to FILE (.svg, .pdf or .png) instead of drawing it "
                        "in cells on stdout");
    }
    if (named.bom) {
      add_design_options(*bom_, bom_request_.design);
      add_output_option(*bom_, bom_output_, "Write the CSV to FILE instead of stdout");
    }
    if (named.kicad) {
      add_design_options(*kicad_, kicad_request_.design);
      add_output_option(*kicad_, kicad_directory_, "Write the project into DIR (made if missing)",
                        "DIR")
          ->required();
      kicad_
          ->add_option("--name", kicad_request_.name,
                       "Name of the project's files (default filter: filter.kicad_pro, "
                       "filter.kicad_sch, filter.net)")
          ->type_name("NAME");
      kicad_
          ->add_option_function<std::string>(
              "--footprints",
              [this](const std::string& text) {
                kicad_request_.footprints = *footprint_style_named(text);
              },
              "The parts' footprints from KiCad's libraries: smd (the default: 0805 "
              "resistors, capacitors 0805 to 1210 by value) or tht (axial resistors, disc and "
              "film capacitors)")
          ->check(CLI::Validator(
              [](std::string& text) {
                return footprint_style_named(text) ? "" : "must be smd or tht";
              },
              "smd|tht"));
    }
  }

  bool chosen() const override {
    return schematic_->parsed() || bom_->parsed() || kicad_->parsed();
  }
  bool writes_characters() const override {
    return schematic_->parsed() && schematic_output_.empty();
  }

  int run(const std::filesystem::path& data_directory, std::ostream& out,
          std::ostream& err) override {
    if (schematic_->parsed()) {
      schematic_request_.design.data_directory = data_directory;
      if (!schematic_output_.empty()) schematic_request_.output = schematic_output_;
      schematic_request_.unicode = locale_writes_utf8();
      return run_schematic_command(schematic_request_, out, err);
    }
    if (bom_->parsed()) {
      bom_request_.design.data_directory = data_directory;
      if (!bom_output_.empty()) bom_request_.output = bom_output_;
      return run_bom_command(bom_request_, out, err);
    }
    kicad_request_.design.data_directory = data_directory;
    kicad_request_.directory = kicad_directory_;
    return run_kicad_command(kicad_request_, out, err);
  }

 private:
  CLI::App* schematic_ = nullptr;
  CLI::App* bom_ = nullptr;
  CLI::App* kicad_ = nullptr;
  SchematicRequest schematic_request_;
  BomRequest bom_request_;
  KicadRequest kicad_request_;
  std::string schematic_output_;
  std::string bom_output_;
  std::string kicad_directory_;
};

}  // namespace

std::unique_ptr<ExportCommands> add_export_commands(CLI::App& app, NamedExports named) {
  return std::make_unique<Commands>(app, named);
}

}  // namespace zeld
