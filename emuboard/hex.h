// Addresses and words as the board's messages print them: 0x1234ABCD.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace emuboard {

inline std::string hex(uint32_t value) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%08X", value);
  return s;
}

}  // namespace emuboard
