// FNV-1a, 32 bits: the test kernel's checksum over its own image. The kernel
// and the host tools share these lines, so both sides compute the same thing.
#pragma once

#include <stdint.h>

constexpr uint32_t kFnv1aOffsetBasis = 0x811C9DC5;
constexpr uint32_t kFnv1aPrime = 0x01000193;

inline uint32_t fnv1a32(const uint8_t* bytes, uint32_t size) {
  uint32_t hash = kFnv1aOffsetBasis;
  for (uint32_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= kFnv1aPrime;
  }
  return hash;
}
