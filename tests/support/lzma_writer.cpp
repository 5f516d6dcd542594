#include "tests/support/lzma_writer.h"

#include <algorithm>
#include <stdexcept>

namespace lzma_craft {
namespace {

// The state tells what the last symbols were; it selects the probabilities
// of the next choices. 0..6: the last symbol was a literal; 7: a match;
// 8: a long rep; 9: a short rep; 10, 11: one of those after another.
unsigned state_after_literal(unsigned state) {
  if (state < 4) return 0;
  if (state < 10) return state - 3;
  return state - 6;
}
unsigned state_after_match(unsigned state) { return state < kLiteralStates ? 7 : 10; }
unsigned state_after_rep(unsigned state) { return state < kLiteralStates ? 8 : 11; }
unsigned state_after_short_rep(unsigned state) { return state < kLiteralStates ? 9 : 11; }

// Slot 2n or 2n + 1 holds the distances whose highest set bit is bit n; the
// odd slot those whose next bit is 1. Distances 0..3 are their own slots.
unsigned distance_slot(uint32_t zero_based_distance) {
  if (zero_based_distance < kFirstSlotWithFooter) return zero_based_distance;
  unsigned top_bit = 31;
  while ((zero_based_distance >> top_bit) == 0) --top_bit;
  return 2 * top_bit + ((zero_based_distance >> (top_bit - 1)) & 1);
}

void check_length(unsigned length) {
  if (length < kMatchMinLength || length > kMatchMaxLength)
    throw std::invalid_argument("LZMA lengths run from 2 to 273");
}

}  // namespace

// The model is sized with the properties clamped, so that bad ones are
// refused below rather than allocating first.
SymbolWriter::SymbolWriter(Properties properties)
    : properties_(properties), model_(std::min(properties.lc, 8u), std::min(properties.lp, 4u)) {
  if (properties.lc > 8 || properties.lp > 4 || properties.pb > 4)
    throw std::invalid_argument("LZMA properties need lc <= 8, lp <= 4, pb <= 4");
}

unsigned SymbolWriter::pos_state() const {
  return produced_.size() & ((1u << properties_.pb) - 1);
}

// The literal coder for the next byte: chosen by the low lp bits of its
// position and the high lc bits of the byte before it (0 at the start).
LiteralCoder& SymbolWriter::literal_coder() {
  const uint32_t position_bits = produced_.size() & ((1u << properties_.lp) - 1);
  const uint32_t previous_byte = produced_.empty() ? 0 : produced_.back();
  const uint32_t previous_bits = previous_byte >> (8 - properties_.lc);
  return model_.literal[(position_bits << properties_.lc) + previous_bits];
}

uint8_t SymbolWriter::byte_back(uint32_t distance) const {
  return distance <= produced_.size() ? produced_[produced_.size() - distance] : 0;
}

void SymbolWriter::literal(uint8_t byte) {
  check_open();
  encoder_.encode_bit(model_.is_match[state_][pos_state()], 0);
  LiteralCoder& coder = literal_coder();
  uint32_t symbol = 1;  // the bits coded so far, under a leading 1
  int bit_index = 7;
  if (state_ >= kLiteralStates) {
    // A matched literal: while its bits agree with those of the byte at rep0,
    // each is coded with probabilities chosen by the match byte's bit too.
    const uint8_t match_byte = byte_back(reps_[0]);
    for (; bit_index >= 0; --bit_index) {
      const unsigned match_bit = (match_byte >> bit_index) & 1;
      const unsigned bit = (byte >> bit_index) & 1;
      encoder_.encode_bit(coder[0x100 + (match_bit << 8) + symbol], bit);
      symbol = symbol << 1 | bit;
      if (bit != match_bit) {
        --bit_index;
        break;
      }
    }
  }
  // The rest of the bits as a plain literal: a 256-leaf tree.
  for (; bit_index >= 0; --bit_index) {
    const unsigned bit = (byte >> bit_index) & 1;
    encoder_.encode_bit(coder[symbol], bit);
    symbol = symbol << 1 | bit;
  }
  state_ = state_after_literal(state_);
  produced_.push_back(byte);
}

void SymbolWriter::literals(const std::string& bytes) {
  for (char c : bytes) literal(static_cast<uint8_t>(c));
}

// The two choices every match, rep and end marker starts with.
void SymbolWriter::encode_match_header(unsigned is_rep) {
  encoder_.encode_bit(model_.is_match[state_][pos_state()], 1);
  encoder_.encode_bit(model_.is_rep[state_], is_rep);
}

void SymbolWriter::match(uint32_t distance, unsigned length) {
  check_open();
  check_length(length);
  if (distance == 0) throw std::invalid_argument("a match needs a distance of at least 1");
  encode_match_header(0);
  encode_length(model_.match_length, length);
  encode_distance(distance - 1, length);
  reps_[3] = reps_[2];
  reps_[2] = reps_[1];
  reps_[1] = reps_[0];
  reps_[0] = distance;
  state_ = state_after_match(state_);
  copy(distance, length);
}

void SymbolWriter::short_rep() {
  check_open();
  encode_match_header(1);
  encoder_.encode_bit(model_.is_rep_g0[state_], 0);
  encoder_.encode_bit(model_.is_rep0_long[state_][pos_state()], 0);
  state_ = state_after_short_rep(state_);
  copy(reps_[0], 1);
}

void SymbolWriter::rep(unsigned index, unsigned length) {
  check_open();
  check_length(length);
  if (index > 3) throw std::invalid_argument("reps are rep0..rep3");
  encode_match_header(1);
  if (index == 0) {
    encoder_.encode_bit(model_.is_rep_g0[state_], 0);
    encoder_.encode_bit(model_.is_rep0_long[state_][pos_state()], 1);
  } else {
    encoder_.encode_bit(model_.is_rep_g0[state_], 1);
    if (index == 1) {
      encoder_.encode_bit(model_.is_rep_g1[state_], 0);
    } else {
      encoder_.encode_bit(model_.is_rep_g1[state_], 1);
      encoder_.encode_bit(model_.is_rep_g2[state_], index - 2);
    }
  }
  // The chosen distance moves to the front; those before it move down one.
  const uint32_t distance = reps_[index];
  for (unsigned i = index; i > 0; --i) reps_[i] = reps_[i - 1];
  reps_[0] = distance;
  encode_length(model_.rep_length, length);
  state_ = state_after_rep(state_);
  copy(distance, length);
}

void SymbolWriter::end_marker(unsigned length) {
  check_open();
  check_length(length);
  encode_match_header(0);
  encode_length(model_.match_length, length);
  encode_distance(kEndMarkerDistance, length);
}

std::vector<uint8_t> SymbolWriter::finish() {
  check_open();
  encoder_.flush();
  finished_ = true;
  return encoder_.bytes();
}

// Lengths 2..273 as one of three trees; low and mid have one tree per pos_state.
void SymbolWriter::encode_length(LengthModel& model, unsigned length) {
  const unsigned value = length - kMatchMinLength;
  const unsigned state = pos_state();
  if (value < kLowLengths) {
    encoder_.encode_bit(model.choice, 0);
    encode_tree(encoder_, model.low[state], kLowLengthBits, value);
  } else if (value < kLowLengths + kMidLengths) {
    encoder_.encode_bit(model.choice, 1);
    encoder_.encode_bit(model.choice2, 0);
    encode_tree(encoder_, model.mid[state], kMidLengthBits, value - kLowLengths);
  } else {
    encoder_.encode_bit(model.choice, 1);
    encoder_.encode_bit(model.choice2, 1);
    encode_tree(encoder_, model.high, kHighLengthBits, value - kLowLengths - kMidLengths);
  }
}

// The slot, with probabilities chosen by the length (2, 3, 4, 5 or more),
// then the distance's bits below the slot's top two.
void SymbolWriter::encode_distance(uint32_t zero_based_distance, unsigned length) {
  const unsigned length_state = std::min(length - kMatchMinLength, kLengthToDistanceStates - 1);
  const unsigned slot = distance_slot(zero_based_distance);
  encode_tree(encoder_, model_.distance_slot[length_state], kDistanceSlotBits, slot);
  if (slot < kFirstSlotWithFooter) return;

  const unsigned footer_bits = (slot >> 1) - 1;
  const uint32_t slot_base = (2u | (slot & 1)) << footer_bits;
  const uint32_t footer = zero_based_distance - slot_base;
  if (slot < kFirstSlotWithDirectBits) {
    encode_reverse_tree(encoder_, model_.distance_footer[slot], footer_bits, footer);
  } else {
    encoder_.encode_direct_bits(footer >> kAlignBits, footer_bits - kAlignBits);
    encode_reverse_tree(encoder_, model_.align, kAlignBits, footer & ((1u << kAlignBits) - 1));
  }
}

void SymbolWriter::copy(uint32_t distance, unsigned length) {
  for (unsigned i = 0; i < length; ++i) produced_.push_back(byte_back(distance));
}

void SymbolWriter::check_open() const {
  if (finished_) throw std::logic_error("the stream is already finished");
}

}  // namespace lzma_craft
