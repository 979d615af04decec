// What both fuzz targets demand of what they are given back.
#pragma once

#include <string>

// A broken promise stops the fuzzer with the input that broke it.
inline void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// One line, nothing a terminal would act on.
inline bool OneClearLine(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return false;
  }
  return true;
}
