// A part's value in the field's notation, which a buyer reads and SPICE too.
#include "schematic/field_values.h"

#include <gtest/gtest.h>

namespace zeld {
namespace {

TEST(FieldValues, ThreeDigitsAndThePrefixInPlaceOfTheDecimalPoint) {
  const struct {
    PartKind kind;
    double value;
    const char* text;
  } cases[] = {
      {PartKind::Resistor, 910, "910"},        {PartKind::Resistor, 1800, "1.8k"},
      {PartKind::Resistor, 4750, "4.75k"},     {PartKind::Resistor, 100000, "100k"},
      {PartKind::Resistor, 1.5e6, "1.5Meg"},   {PartKind::Resistor, 47.5, "47.5"},
      {PartKind::Resistor, 999.9, "1k"},       {PartKind::Capacitor, 47e-12, "47p"},
      {PartKind::Capacitor, 6.8e-9, "6.8n"},   {PartKind::Capacitor, 1.3e-7, "130n"},
      {PartKind::Capacitor, 4.7e-6, "4.7u"},   {PartKind::Capacitor, 2200e-6, "2200u"},
      {PartKind::Capacitor, 5.1e-12, "5.1p"},
      // A single-precision value as the classic design holds it.
      {PartKind::Capacitor, static_cast<double>(1.3e-7f), "130n"},
      {PartKind::Resistor, static_cast<double>(33.2f), "33.2"},
  };
  for (const auto& c : cases) EXPECT_EQ(field_value(c.kind, c.value), c.text) << c.value;
}

}  // namespace
}  // namespace zeld
