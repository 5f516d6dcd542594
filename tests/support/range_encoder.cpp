#include "tests/support/range_encoder.h"

namespace lzma_craft {

namespace {
constexpr uint32_t kTopValue = 1u << 24;  // below this range the coder shifts a byte out
}

void RangeEncoder::encode_bit(Probability& probability, unsigned bit) {
  const uint32_t bound = (range_ >> kProbabilityBits) * probability;
  if (bit == 0) {
    range_ = bound;
    probability += ((1u << kProbabilityBits) - probability) >> kAdaptShift;
  } else {
    low_ += bound;
    range_ -= bound;
    probability -= probability >> kAdaptShift;
  }
  while (range_ < kTopValue) {
    range_ <<= 8;
    shift_low();
  }
}

void RangeEncoder::encode_direct_bits(uint32_t value, unsigned count) {
  while (count-- > 0) {
    range_ >>= 1;
    if ((value >> count) & 1) low_ += range_;
    while (range_ < kTopValue) {
      range_ <<= 8;
      shift_low();
    }
  }
}

void RangeEncoder::flush() {
  for (int i = 0; i < 5; ++i) shift_low();
}

// Moves the top byte of low_'s 32 bits out. A carry out of low_ adds one to
// the bytes already held back; once it is known that no carry can reach them
// (the new byte is below 0xFF, so a carry would stop there, or the carry has
// happened) they are written and the new byte is held in their place.
void RangeEncoder::shift_low() {
  const bool carry = (low_ >> 32) != 0;
  if (static_cast<uint32_t>(low_) < 0xFF000000u || carry) {
    uint8_t out = held_byte_;
    for (; held_count_ > 0; --held_count_) {
      bytes_.push_back(static_cast<uint8_t>(out + (carry ? 1 : 0)));
      out = 0xFF;
    }
    held_byte_ = static_cast<uint8_t>(low_ >> 24);
  }
  ++held_count_;
  low_ = (low_ & 0x00FFFFFFu) << 8;
}

void encode_tree(RangeEncoder& encoder, Probability* probabilities, unsigned bit_count, uint32_t value) {
  uint32_t node = 1;
  while (bit_count-- > 0) {
    const unsigned bit = (value >> bit_count) & 1;
    encoder.encode_bit(probabilities[node], bit);
    node = node << 1 | bit;
  }
}

void encode_reverse_tree(RangeEncoder& encoder, Probability* probabilities, unsigned bit_count,
                         uint32_t value) {
  uint32_t node = 1;
  for (unsigned i = 0; i < bit_count; ++i) {
    const unsigned bit = (value >> i) & 1;
    encoder.encode_bit(probabilities[node], bit);
    node = node << 1 | bit;
  }
}

}  // namespace lzma_craft
