#include "design/design_sheet.h"

namespace zeld {

const char* order_name(FilterOrder order) {
  switch (order) {
    case FilterOrder::First:
      return "First";
    case FilterOrder::Second:
      return "Second";
    case FilterOrder::Third:
      break;
  }
  return "Third";
}

int resistor_count(FilterOrder order) {
  switch (order) {
    case FilterOrder::First:
      return 2;
    case FilterOrder::Second:
      return 3;
    case FilterOrder::Third:
      return 5;
  }
  return 0;
}

int capacitor_count(FilterOrder order) {
  switch (order) {
    case FilterOrder::First:
      return 1;
    case FilterOrder::Second:
      return 2;
    case FilterOrder::Third:
      return 3;
  }
  return 0;
}

}  // namespace zeld
