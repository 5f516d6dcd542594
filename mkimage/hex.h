// Numbers as error messages show them: hexadecimal, at least eight digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace bootimage {

inline std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace bootimage
