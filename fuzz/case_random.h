// The campaigns' randomness: every case draws from a generator of its own,
// seeded by the campaign's seed and the case's index, so one case can be
// run again alone.
#pragma once

#include <cstdint>
#include <random>

namespace campaign {

inline std::mt19937_64 case_rng(uint64_t seed, uint64_t index) {
  std::seed_seq seq{uint32_t(seed), uint32_t(seed >> 32), uint32_t(index), uint32_t(index >> 32)};
  return std::mt19937_64(seq);
}

// 0 .. bound - 1.
inline uint64_t below(std::mt19937_64& rng, uint64_t bound) { return rng() % bound; }

// low .. high, both included.
inline uint32_t between(std::mt19937_64& rng, uint32_t low, uint32_t high) {
  return low + uint32_t(below(rng, uint64_t(high) - low + 1));
}

}  // namespace campaign
