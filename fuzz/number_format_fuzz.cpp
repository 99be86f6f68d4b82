// The report's text of any single-precision value, held to the test suite's
// independent model of the format.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "number_format_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t bits = 0;
  std::memcpy(&bits, data, 4);
  const float value = std::bit_cast<float>(bits);
  if (!std::isfinite(value)) return 0;
  if (value == 0.0f) {
    zeld::fuzzing::check(zeld::format_single(value) == " 0 ", "zero");
    return 0;
  }
  const std::string fault = zeld::testing::format_fault(value);
  zeld::fuzzing::check(fault.empty(), fault);
  return 0;
}
