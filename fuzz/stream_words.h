// The little-endian 32-bit words of a payload stream's header (the
// dictionary size, the two halves of the stated size), read and changed in
// place by the campaigns' case generators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace campaign {

inline uint32_t word_at(const std::vector<uint8_t>& stream, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; i--) value = value << 8 | stream[offset + i];
  return value;
}

inline void set_word(std::vector<uint8_t>& stream, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; i++) stream[offset + i] = uint8_t(value >> (8 * i));
}

}  // namespace campaign
