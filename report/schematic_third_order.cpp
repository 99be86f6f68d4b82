// The third-order circuit: a first-order stage (R1, C1, R2) followed by a
// second-order stage (R3, R4, C2, C3, R5), each op-amp a small triangle, and
// the pin diagram of the op-amps' 8-pin package.
#include "report/schematic_steps.h"

namespace zeld::schematic {
namespace {

constexpr Step kSteps[] = {
    enter_graphics(),
    set_foreground(15),
    part(Part::Outline),
    box(1, 18, 638, 463),         // screen frame
    fill(2, 19, 1, 15),           // blue inside of the frame
    box(8, 250, 195, 435),        // report box
    fill(9, 251, 0, 15),          // black inside of the report box
    plot_moves(75, 250, "D185"),  // report column divider
    part(Part::Wire),
    plot_moves(21, 115, "R19"),  // input wire
    part(Part::Resistor),
    moves("E3 F6 E6 F6 E6 F6 E3"),  // R1
    part(Part::Wire),
    plot_moves(76, 115, "R20 D35"),  // to the first junction, C1 lead
    part(Part::CapacitorPlate),
    plot_moves(91, 151, "R10"),  // C1 upper plate
    plot_moves(91, 155, "R10"),  // C1 lower plate
    part(Part::Wire),
    plot_moves(96, 155, "D35"),  // C1 lower lead to ground
    part(Part::Ground),
    plot_moves(91, 191, "R10"),  // ground, long bar
    plot_moves(93, 195, "R6"),   // ground, middle bar
    plot_moves(95, 199, "R2"),   // ground, short bar
    part(Part::Wire),
    plot_moves(84, 115, "R60"),  // wire to the first + input
    part(Part::OpAmp),
    plot_moves(144, 105, "D41"),      // first triangle, left side
    plot_moves(144, 105, "F21 G21"),  // first triangle, edges
    part(Part::Wire),
    plot_moves(156, 117, "U17"),  // first positive supply lead
    plot_moves(156, 136, "D18"),  // first negative supply lead
    plot_moves(165, 126, "R55"),  // first output wire
    part(Part::Resistor),
    moves("E3 F6 E6 F6 E6 F6 E3"),  // R3
    part(Part::Wire),
    plot_moves(144, 136, "L20 D60 R20"),  // feedback of the first stage
    part(Part::Resistor),
    moves("E3 F6 E6 F6 E6 F6 E3"),  // R2
    part(Part::Wire),
    moves("R20 U70"),             // feedback up to the first output
    plot_moves(256, 126, "R31"),  // through the R3-R4 junction
    part(Part::Resistor),
    moves("E3 F6 E6 F6 E6 F6 E3"),  // R4
    part(Part::Wire),
    plot_moves(324, 126, "R69"),  // wire to the second + input
    part(Part::OpAmp),
    plot_moves(394, 116, "D41"),      // second triangle, left side
    plot_moves(394, 116, "F21 G21"),  // second triangle, edges
    part(Part::Wire),
    plot_moves(415, 137, "R90"),      // second output wire
    plot_moves(406, 128, "U12"),      // second positive supply lead
    plot_moves(406, 147, "D10"),      // second negative supply lead
    plot_moves(270, 126, "U50 R90"),  // C2 path to its left plate
    part(Part::CapacitorPlate),
    plot_moves(360, 71, "D10"),  // C2 left plate
    plot_moves(364, 71, "D10"),  // C2 right plate
    part(Part::Wire),
    plot_moves(364, 76, "R92 D60"),  // C2 path to the output junction
    plot_moves(350, 126, "D35"),     // C3 upper lead
    part(Part::CapacitorPlate),
    plot_moves(345, 161, "R10"),  // C3 upper plate
    plot_moves(345, 165, "R10"),  // C3 lower plate
    part(Part::Wire),
    plot_moves(350, 165, "D36"),  // C3 lower lead to ground
    part(Part::Ground),
    plot_moves(345, 202, "R10"),  // ground, long bar
    plot_moves(347, 207, "R6"),   // ground, middle bar
    plot_moves(349, 212, "R2"),   // ground, short bar
    part(Part::Wire),
    plot_moves(394, 147, "L20 D50 R20"),  // feedback of the second stage
    part(Part::Resistor),
    moves("E3 F6 E6 F6 E6 F6 E3"),  // R5
    part(Part::Wire),
    moves("R26 U59"),  // feedback up to the second output
    part(Part::MinusSign),
    plot_moves(396, 146, "R3"),  // minus sign in the second triangle
    part(Part::PlusSign),
    plot_moves(396, 127, "R3"),  // plus sign, across stroke
    plot_moves(398, 126, "D3"),  // plus sign, upright stroke
    part(Part::PinMark),
    circle(426, 303, 2.0F),  // pin-1 mark of the package
    part(Part::PinDiagram),
    plot_moves(438, 295, "D10 R25 U10"),        // notch in the package's top edge
    plot_moves(418, 295, "R65 D123 L65 U123"),  // package body
    plot_moves(418, 295,
               "D8 L13 D17 R13 D14 L13 D18 R13 D14 L13 D18 R13 D14 L13 D18 R13"),  // pins 1-4
    plot_moves(483, 295,
               "D8 R15 D17 L15 D14 R15 D18 L15 D14 R15 D18 L15 D14 R15 D18 L15"),  // pins 8-5
    text(18, 55, "IC1,2"),
    text(20, 49, "NC"),
    text(20, 52, "1"),
    text(22, 48, "-IN"),
    text(22, 52, "2"),
    text(24, 48, "+IN"),
    text(24, 52, "3"),
    text(26, 49, "V-"),
    text(26, 52, "4"),
    text(20, 64, "NC"),
    text(20, 62, "8"),
    text(22, 64, "V+"),
    text(22, 62, "7"),
    text(24, 64, "OUT"),
    text(24, 62, "6"),
    text(26, 64, "NC"),
    text(26, 62, "5"),
    part(Part::Terminal),
    circle(19, 115, 2.0F),  // in terminal
    part(Part::Junction),
    circle(96, 115, 2.0F),   // first junction (R1, C1, first + input)
    circle(200, 126, 2.0F),  // first stage output junction
    circle(270, 126, 2.0F),  // R3-R4 junction (C2)
    circle(350, 126, 2.0F),  // R4 junction (C3, second + input)
    part(Part::Terminal),
    circle(508, 137, 2.0F),  // out terminal
    part(Part::Junction),
    circle(456, 137, 2.0F),  // second stage output junction
    part(Part::Terminal),
    circle(156, 98, 2.0F),   // first op-amp +Vcc terminal
    circle(156, 157, 2.0F),  // first op-amp -Vee terminal
    circle(406, 114, 2.0F),  // second op-amp +Vcc terminal
    circle(406, 159, 2.0F),  // second op-amp -Vee terminal
    text(9, 65, "out"),
    text(9, 2, "in"),
    text(7, 18, "+"),
    text(10, 18, "-"),
    text(7, 7, "R1"),
    text(10, 9, "C1"),
    text(14, 20, "R2"),
    text(7, 30, "R3"),
    text(7, 38, "R4"),
    text(4, 46, "C2"),
    text(11, 41, "C3"),
    text(14, 52, "R5"),
    text(6, 18, "+Vcc"),
    text(7, 51, "+Vcc"),
    text(11, 18, "-Vee"),
    text(11, 52, "-Vee"),
};

}  // namespace

std::span<const Step> third_order_steps() {
  return kSteps;
}

}  // namespace zeld::schematic
