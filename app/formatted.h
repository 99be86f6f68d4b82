// printf's formats into a string of the length the text needs.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace zeld {

template <typename... Args>
std::string formatted(const char* format, Args... args) {
  std::string text(160, '\0');
  const auto length =
      static_cast<std::size_t>(std::snprintf(text.data(), text.size(), format, args...));
  if (length >= text.size()) {
    text.resize(length + 1);
    std::snprintf(text.data(), text.size(), format, args...);
  }
  text.resize(length);
  return text;
}

}  // namespace zeld
