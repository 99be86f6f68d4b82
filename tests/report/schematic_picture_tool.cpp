// Draws the schematic of one filter order and writes the graphics screen as
// a PNG: zeld_draw_schematic ORDER FILE, with ORDER 1, 2 or 3.

#include <exception>
#include <iostream>
#include <string>

#include "console/console.h"
#include "image/png_writer.h"
#include "report/schematic.h"

namespace {

// The picture is drawn without any key being read.
class NoKeys : public zeld::Frontend {
 public:
  zeld::Key read_key(const zeld::Console&) override { throw zeld::ProgramEnd{1, "no keyboard"}; }
  void beep() override {}
};

}  // namespace

int main(int argc, char** argv) {
  const std::string order = argc == 3 ? argv[1] : "";
  if (order != "1" && order != "2" && order != "3") {
    std::cerr << "usage: zeld_draw_schematic 1|2|3 FILE.png\n";
    return 2;
  }
  try {
    NoKeys keys;
    zeld::Console console(keys);
    zeld::draw_schematic(static_cast<zeld::FilterOrder>(std::stoi(order)), console,
                         zeld::PassState{});
    zeld::write_png(console.canvas(), argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "zeld_draw_schematic: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
