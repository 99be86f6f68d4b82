// The first-order circuit: R1 and C1 in front of the op-amp's non-inverting
// input, R2 from the output back to the inverting input.
#include "report/schematic_steps.h"

namespace zeld::schematic {
namespace {

constexpr Step kSteps[] = {
    enter_graphics(),
    set_foreground(15),
    part(Part::Outline),
    box(1, 18, 638, 463),         // screen frame
    fill(2, 19, 1, 15),           // blue inside of the frame
    box(8, 280, 195, 385),        // report box
    fill(9, 281, 0, 15),          // black inside of the report box
    plot_moves(75, 280, "D102"),  // report column divider
    part(Part::Wire),
    line(390, 147, 512, 147),  // output wire to the Vout terminal
    line(290, 170, 319, 170),  // wire into the inverting input
    line(190, 115, 319, 115),  // wire from R1 past the C1 junction to the + input
    part(Part::Resistor),
    plot_moves(190, 115, "H5 G10 H10 G10 H10 G10 H5"),  // R1
    part(Part::Wire),
    moves("L50"),                 // input wire
    plot_moves(230, 114, "D60"),  // C1 upper lead
    part(Part::CapacitorPlate),
    plot_moves(220, 175, "R20"),  // C1 upper plate
    plot_moves(220, 180, "R20"),  // C1 lower plate
    part(Part::Wire),
    plot_moves(230, 180, "D60"),  // C1 lower lead to ground
    part(Part::Ground),
    plot_moves(220, 240, "R20"),  // ground, long bar
    plot_moves(223, 245, "R14"),  // ground, middle bar
    plot_moves(226, 250, "R8"),   // ground, short bar
    part(Part::OpAmp),
    line(319, 95, 319, 190),  // op-amp triangle, left side
    part(Part::Wire),
    line(360, 166, 360, 200),  // negative supply lead (pin 4)
    line(360, 86, 360, 124),   // positive supply lead (pin 7)
    line(425, 147, 425, 247),  // feedback path down from the output junction
    line(290, 170, 290, 248),  // feedback path down from the inverting-input wire
    moves("R37"),              // bottom feedback wire
    part(Part::Resistor),
    moves("E5 F10 E10 F10 E10 F10 E5"),  // R2
    part(Part::Wire),
    moves("R38"),  // bottom feedback wire
    part(Part::OpAmp),
    line(319, 95, 390, 147),   // op-amp triangle, upper edge
    line(319, 190, 390, 147),  // op-amp triangle, lower edge
    part(Part::Terminal),
    circle(515, 147, 3.0F),  // Vout terminal
    circle(77, 115, 3.0F),   // Vin terminal
    part(Part::Junction),
    circle(230, 115, 2.0F),  // junction of R1, C1 and the + input
    circle(425, 147, 2.0F),  // output junction
    part(Part::Terminal),
    circle(360, 203, 3.0F),  // -Vee terminal
    circle(360, 83, 3.0F),   // +Vcc terminal
    text(5, 44, "+Vcc"),
    text(14, 44, "-Vee"),
    text(10, 66, "Vout"),
    text(8, 42, "+"),
    text(11, 42, "-"),
    text(8, 7, "Vin"),
    text(9, 20, "R1"),
    text(17, 45, "R2"),
    text(12, 26, "C1"),
    text(10, 43, "IC1"),
    text(7, 39, "3"),
    text(12, 39, "2"),
    text(9, 50, "6"),
    text(8, 47, "7"),
    text(11, 47, "4"),
};

}  // namespace

std::span<const Step> first_order_steps() {
  return kSteps;
}

}  // namespace zeld::schematic
