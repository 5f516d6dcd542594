// The kinds of damage the campaign does to an intact stream, and one
// damaged stream drawn at random: the kind, the base, and where.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fuzz/base_streams.h"

namespace stream_campaign {

enum class Damage {
  Intact,          // the base as it is: every one must hand off
  BitFlip,         // one bit anywhere, header included
  BitFlips,        // 2 to 16 bits
  ByteChanges,     // 1 to 4 bytes set to other values
  Cut,             // the first N bytes only, N from 0 to one short of the whole
  Properties,      // another properties byte, 225 and above half the time
  StatedSize,      // another low size word: 0, 1, near the true size, the limit and past it, random
  DictionarySize,  // another dictionary size
  HighSizeWord,    // a non-zero high size word
  RandomData,      // a valid header, then random bytes
};
constexpr int kDamageCount = 10;
const char* to_string(Damage damage);

struct DamagedStream {
  Damage damage;
  std::string description;  // the base and what was done to it
  std::vector<uint8_t> stream;
};

DamagedStream damage_stream(const std::vector<BaseStream>& bases, std::mt19937_64& rng);

// The short streams (up to 64 bytes) cut at every depth, from nothing to
// one byte short of the whole: the first cases of every campaign.
std::vector<DamagedStream> cut_sweep(const std::vector<BaseStream>& bases);

}  // namespace stream_campaign
