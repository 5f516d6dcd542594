/*
 * Brings all adaptive bits to their common starting value, without which encoder and decoder would
 * disagree from the first symbol. An array added to Model needs its own reset call in the
 * constructor.
 */
#include "tests/support/lzma_model.h"

#include <algorithm>

namespace lzma_craft {
namespace {

// Sets every probability in an array of any rank to one half.
template <typename Array>
void reset(Array& probabilities) {
  // Treats nested arrays as one flat run: low, at [16][8], is filled as 128 entries.
  Probability* first = reinterpret_cast<Probability*>(&probabilities);
  std::fill(first, first + sizeof(Array) / sizeof(Probability), kProbabilityInit);
}

void reset(LengthModel& model) {
  model.choice = kProbabilityInit;
  model.choice2 = kProbabilityInit;
  reset(model.low);
  reset(model.mid);
  reset(model.high);
}

}  // namespace

// With lc 3 and lp 0 this makes 1 << 3 = 8 literal coders.
Model::Model(unsigned lc, unsigned lp) : literal(size_t{1} << (lc + lp)) {
  for (LiteralCoder& coder : literal) coder.fill(kProbabilityInit);
  reset(is_match);
  reset(is_rep);
  reset(is_rep_g0);
  reset(is_rep0_long);
  reset(is_rep_g1);
  reset(is_rep_g2);
  reset(distance_slot);
  reset(distance_footer);
  reset(align);
  reset(match_length);
  reset(rep_length);
}

}  // namespace lzma_craft
