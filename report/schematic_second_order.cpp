// The second-order circuit: R1 and R2 in series to the non-inverting input,
// C1 from there to ground, C2 from the R1-R2 junction over the top to the
// output, R3 from the output back to the inverting input.
#include "report/schematic_steps.h"

namespace zeld::schematic {
namespace {

constexpr Step kSteps[] = {
    enter_graphics(),
    set_foreground(15),
    part(Part::Outline),
    box(1, 18, 638, 463),         // screen frame
    fill(2, 19, 1, 15),           // blue inside of the frame
    box(8, 280, 195, 420),        // report box
    fill(9, 281, 0, 15),          // black inside of the report box
    plot_moves(75, 280, "D140"),  // report column divider
    part(Part::Wire),
    line(390, 147, 512, 147),          // output wire to the Vout terminal
    line(300, 170, 319, 170),          // wire into the inverting input
    plot_moves(145, 115, "U80 R120"),  // C2 path up to its left plate
    part(Part::CapacitorPlate),
    plot_moves(265, 25, "D20"),  // C2 left plate
    plot_moves(270, 25, "D20"),  // C2 right plate
    part(Part::Wire),
    plot_moves(270, 35, "R155 D111"),  // C2 path across the top to the output junction
    line(330, 245, 300, 245),          // bottom feedback wire, R3 to the inverting-input column
    line(390, 245, 425, 245),          // bottom feedback wire, R3 to the output column
    part(Part::Ground),
    line(235, 240, 263, 240),  // ground, long bar
    line(239, 245, 260, 245),  // ground, middle bar
    line(243, 250, 257, 250),  // ground, short bar
    part(Part::Wire),
    plot_moves(30, 115, "R20"),  // input wire
    part(Part::Resistor),
    moves("E5 F10 E10 F10 E10 F10 E5"),  // R1
    part(Part::Wire),
    moves("R60"),  // R1 to R2 through the first junction
    part(Part::Resistor),
    moves("E5 F10 E10 F10 E10 F10 E5"),  // R2
    part(Part::Wire),
    moves("R89"),  // R2 to the + input
    part(Part::OpAmp),
    line(319, 95, 319, 190),  // op-amp triangle, left side
    part(Part::Wire),
    line(300, 170, 300, 245),  // feedback path down from the inverting-input wire
    line(360, 166, 360, 200),  // negative supply lead (pin 4)
    line(360, 85, 360, 124),   // positive supply lead (pin 7)
    line(250, 114, 250, 180),  // C1 upper lead
    part(Part::CapacitorPlate),
    plot_moves(240, 180, "R20"),  // C1 upper plate
    plot_moves(240, 185, "R20"),  // C1 lower plate
    part(Part::Wire),
    plot_moves(250, 185, "D54"),  // C1 lower lead to the ground symbol
    line(425, 147, 425, 245),     // output column down to the bottom feedback wire
    part(Part::OpAmp),
    line(319, 95, 390, 147),   // op-amp triangle, upper edge
    line(319, 190, 390, 147),  // op-amp triangle, lower edge
    part(Part::Resistor),
    line(330, 245, 335, 240),  // R3 zigzag
    line(335, 240, 345, 250),
    line(345, 250, 355, 240),
    line(355, 240, 365, 250),
    line(365, 250, 375, 240),
    line(375, 240, 385, 250),
    line(385, 250, 390, 245),
    part(Part::Terminal),
    circle(515, 147, 3.0F),  // Vout terminal
    circle(26, 115, 3.0F),   // Vin terminal
    part(Part::Junction),
    circle(250, 115, 2.0F),  // second junction (R2, C1, + input)
    circle(145, 115, 2.0F),  // first junction (R1, R2, C2)
    circle(425, 147, 2.0F),  // output junction
    part(Part::Terminal),
    circle(360, 203, 3.0F),  // -Vee terminal
    circle(360, 83, 3.0F),   // +Vcc terminal
    text(5, 44, "+Vcc"),
    text(14, 44, "-Vee"),
    text(9, 66, "Vout"),
    text(8, 42, "+"),
    text(11, 42, "-"),
    text(9, 10, "R1"),
    text(7, 2, "Vin"),
    text(12, 28, "C1"),
    text(17, 45, "R3"),
    text(9, 25, "R2"),
    text(4, 34, "C2"),
    text(10, 43, "IC1"),
    text(7, 39, "3"),
    text(12, 39, "2"),
    text(9, 50, "6"),
    text(8, 47, "7"),
    text(11, 47, "4"),
};

}  // namespace

std::span<const Step> second_order_steps() {
  return kSteps;
}

}  // namespace zeld::schematic
