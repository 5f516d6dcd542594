// Numbers as the host tools' messages show them: 0x and at least eight
// upper-case hexadecimal digits (0x80001000).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace hostlib {

inline std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace hostlib
