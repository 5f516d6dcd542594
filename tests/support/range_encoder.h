// The LZMA range encoder: bits coded with adaptive 11-bit probabilities, or
// as direct bits of probability one half, written out as the bytes an LZMA
// range decoder reads back.
#pragma once

#include <cstdint>
#include <vector>

namespace lzma_craft {

// The chance that the next bit is 0, in units of 1/2048.
using Probability = uint16_t;

constexpr unsigned kProbabilityBits = 11;
constexpr Probability kProbabilityInit = (1u << kProbabilityBits) / 2;
constexpr unsigned kAdaptShift = 5;  // each coded bit moves the probability 1/32 of the way

class RangeEncoder {
 public:
  // Codes bit with its probability, then adapts the probability to it.
  void encode_bit(Probability& probability, unsigned bit);

  // Codes the low count bits of value, highest first, each with probability 1/2.
  void encode_direct_bits(uint32_t value, unsigned count);

  // Writes out the rest of the coder's state: 5 bytes. Nothing may be coded after.
  void flush();

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void shift_low();

  // The coded interval is [low_, low_ + range_); low_ may carry into bit 32.
  uint64_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFF;
  // The last byte shifted out of low_ and the 0xFF bytes after it are held
  // back, since a carry may still add one to them. The held byte starts as 0,
  // so every stream begins with a 0 byte that the decoder's init reads.
  uint8_t held_byte_ = 0;
  uint64_t held_count_ = 1;  // the held byte plus the 0xFF bytes after it
  std::vector<uint8_t> bytes_;
};

// Codes the low bit_count bits of value as a bit tree, highest bit first. The
// tree has probabilities[1 << bit_count]; entry 0 is unused, and each node's
// children are 2n and 2n+1.
void encode_tree(RangeEncoder& encoder, Probability* probabilities, unsigned bit_count, uint32_t value);

// The same with the bits of value taken lowest first.
void encode_reverse_tree(RangeEncoder& encoder, Probability* probabilities, unsigned bit_count,
                         uint32_t value);

}  // namespace lzma_craft
