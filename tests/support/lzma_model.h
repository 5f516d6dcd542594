// The probability model of the standard LZMA coder: every adaptive bit an
// encoder codes and a decoder reads back, in the groups the decoder keeps.
// All probabilities start at one half.
#pragma once

#include <array>
#include <vector>

#include "tests/support/range_encoder.h"

namespace lzma_craft {

constexpr unsigned kStates = 12;
constexpr unsigned kLiteralStates = 7;  // states 0..6 follow a literal: no matched-literal coding
constexpr unsigned kPosStatesMax = 1u << 4;  // pb is at most 4

constexpr unsigned kMatchMinLength = 2;
constexpr unsigned kMatchMaxLength = 273;

// Lengths: 2..9 in "low" (3 bits), 10..17 in "mid" (3 bits), 18..273 in "high" (8 bits).
constexpr unsigned kLowLengthBits = 3;
constexpr unsigned kMidLengthBits = 3;
constexpr unsigned kHighLengthBits = 8;
constexpr unsigned kLowLengths = 1u << kLowLengthBits;
constexpr unsigned kMidLengths = 1u << kMidLengthBits;

// Distances (zero-based, distance - 1) are coded as a 6-bit slot, then the
// bits below the slot's top two bits. Slots 0..3 are the distance itself;
// slots 4..13 code their few remaining bits with a reverse bit tree each;
// from slot 14 on, the remaining bits go as direct bits but the lowest four,
// which share one reverse tree ("align").
constexpr unsigned kDistanceSlotBits = 6;
constexpr unsigned kLengthToDistanceStates = 4;  // lengths 2, 3, 4, 5 and more
constexpr unsigned kFirstSlotWithFooter = 4;
constexpr unsigned kFirstSlotWithDirectBits = 14;
constexpr unsigned kMaxTreeFooterBits = (kFirstSlotWithDirectBits - 1) / 2 - 1;  // 5, in slot 13
constexpr unsigned kAlignBits = 4;
constexpr uint32_t kEndMarkerDistance = 0xFFFFFFFF;  // zero-based: the end marker's distance

// Each literal context has 0x300 probabilities: a 256-leaf tree for plain
// literals (entries 1..0xFF), and two more for the bits of a matched literal
// while they agree with the match byte (0x100 + symbol when the match bit is
// 0, 0x200 + symbol when it is 1).
constexpr unsigned kLiteralCoderSize = 0x300;
using LiteralCoder = std::array<Probability, kLiteralCoderSize>;

struct LengthModel {
  Probability choice;   // 0: low, 1: mid or high
  Probability choice2;  // 0: mid, 1: high
  Probability low[kPosStatesMax][kLowLengths];
  Probability mid[kPosStatesMax][kMidLengths];
  Probability high[1u << kHighLengthBits];
};

struct Model {
  // lc + lp literal context bits select one of 1 << (lc + lp) literal coders.
  Model(unsigned lc, unsigned lp);

  std::vector<LiteralCoder> literal;

  Probability is_match[kStates][kPosStatesMax];    // 0: literal, 1: a match or a rep
  Probability is_rep[kStates];                     // 0: match with a distance, 1: a rep
  Probability is_rep_g0[kStates];                  // 0: rep0 (long or short), 1: rep1..rep3
  Probability is_rep0_long[kStates][kPosStatesMax];  // 0: short rep (one byte), 1: rep0 with a length
  Probability is_rep_g1[kStates];                  // 0: rep1, 1: rep2 or rep3
  Probability is_rep_g2[kStates];                  // 0: rep2, 1: rep3

  Probability distance_slot[kLengthToDistanceStates][1u << kDistanceSlotBits];
  Probability distance_footer[kFirstSlotWithDirectBits][1u << kMaxTreeFooterBits];  // slots 4..13
  Probability align[1u << kAlignBits];

  LengthModel match_length;
  LengthModel rep_length;
};

}  // namespace lzma_craft
