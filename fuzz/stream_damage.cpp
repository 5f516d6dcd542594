/*
 * Makes test streams by damaging copies of intact ones, either at random or by cutting the short
 * ones at each length. damage_stream draws a kind, then a base, copies the base's bytes and hands
 * the copy to the helper for that kind, which edits it in place and returns the words for the
 * description. The random choices come from the caller's generator, so the order of the draws
 * matters: adding, dropping or moving one changes the cases that follow from a given seed.
 * cut_sweep draws nothing and depends on the bases alone.
 */
#include "fuzz/stream_damage.h"
#include "fuzz/stream_words.h"

#include "config/settings.h"
#include "fuzz/case_random.h"
#include "mkimage/stream_header.h"

namespace stream_campaign {
namespace {

using campaign::below;
using campaign::set_word;
using campaign::word_at;
using campaign::between;

// Byte 0 holds the properties. The three words follow it unaligned, at bytes 1 to 4, 5 to 8 and 9
// to 12, and are reached byte by byte through word_at and set_word.
constexpr size_t kDictionarySizeOffset = 1;
constexpr size_t kKernelSizeOffset = 5;
constexpr size_t kHighSizeOffset = 9;

// How often each kind is drawn, in the order of Damage.
constexpr unsigned kWeights[kDamageCount] = {1, 3, 2, 2, 3, 1, 2, 1, 1, 2};


// Picks in proportion to the weights by walking them and taking off each one passed. They add up
// to 18: a pick of 5 drops to 4 after Intact and to 1 after BitFlip, which is below the 2 of
// BitFlips. The index becomes the enumerator, so kWeights must keep the order of Damage.
Damage draw_kind(std::mt19937_64& rng) {
  unsigned total = 0;
  for (unsigned w : kWeights) total += w;
  unsigned pick = below(rng, total);
  for (int i = 0; i < kDamageCount; i++) {
    if (pick < kWeights[i]) return Damage(i);
    pick -= kWeights[i];
  }
  return Damage::Intact;
}

// Positions count bits through the whole stream: bit 43 is bit 3 of byte 5, flipped with the mask
// 0x08 and reported as 5:3. They are drawn independently, so one may come twice, and the second
// flip then undoes the first.
std::string flip_bits(std::vector<uint8_t>& stream, unsigned count, std::mt19937_64& rng) {
  std::string where;
  for (unsigned i = 0; i < count; i++) {
    const size_t bit = below(rng, stream.size() * 8);
    stream[bit / 8] ^= uint8_t(1u << (bit % 8));
    where += (i ? ", " : " at ") + std::to_string(bit / 8) + ":" + std::to_string(bit % 8);
  }
  return std::to_string(count) + (count == 1 ? " bit flipped" : " bits flipped") + where;
}

std::string change_bytes(std::vector<uint8_t>& stream, unsigned count, std::mt19937_64& rng) {
  std::string where;
  for (unsigned i = 0; i < count; i++) {
    const size_t at = below(rng, stream.size());
    // The sum wraps at 256, so only adding 0 or 256 could give the same byte again: 0xFF plus 1 is
    // 0x00.
    stream[at] = uint8_t(stream[at] + between(rng, 1, 255));  // never its old value
    where += (i ? ", " : " at ") + std::to_string(at);
  }
  return std::to_string(count) + (count == 1 ? " byte changed" : " bytes changed") + where;
}

// Any depth, but the short ones (through the header and the range coder's
// first bytes) and those just short of what the decoder needs more often.
std::string cut(std::vector<uint8_t>& stream, size_t needed, std::mt19937_64& rng) {
  size_t keep;
  switch (below(rng, 4)) {
    case 0: keep = below(rng, std::min<size_t>(stream.size(), bootimage::kStreamHeaderSize + 8)); break;
    // Keeps 1 to 8 bytes fewer than needed: 92 to 99 when 100 are needed. The min stops the
    // subtraction from wrapping when fewer than 8 are needed; needed itself must be at least 1.
    case 1: keep = needed - 1 - below(rng, std::min<size_t>(needed, 8)); break;
    default: keep = below(rng, stream.size()); break;
  }
  stream.resize(keep);
  return "cut to " + std::to_string(keep) + " bytes";
}

std::string change_properties(std::vector<uint8_t>& stream, std::mt19937_64& rng) {
  const uint8_t old = stream[0];
  // Drawing again on the old value makes sure that the byte really changes.
  do {
    stream[0] = uint8_t(below(rng, 2) ? between(rng, bootimage::kPropertiesLimit, 255) : below(rng, bootimage::kPropertiesLimit));
  } while (stream[0] == old);
  return "properties byte " + std::to_string(stream[0]);
}

std::string change_stated_size(std::vector<uint8_t>& stream, std::mt19937_64& rng) {
  const uint32_t size = word_at(stream, kKernelSizeOffset);
  // The whole table is built before one entry is picked, so its random entries use up draws
  // whichever is taken. The arithmetic is unsigned and wraps: a size of 0 makes size - 1
  // 0xFFFFFFFF, and 0x80000000 doubled is 0.
  const uint32_t choices[] = {0,
                              1,
                              size - 1,
                              size + 1,
                              size / 2,
                              size * 2,
                              size + between(rng, 1, 4096),
                              between(rng, 1, MAX_KERNEL_SIZE),
                              MAX_KERNEL_SIZE,
                              MAX_KERNEL_SIZE + 1,
                              0xFFFFFFFF,
                              uint32_t(rng())};
  const uint32_t value = choices[below(rng, sizeof choices / sizeof choices[0])];
  set_word(stream, kKernelSizeOffset, value);
  return "stated size " + std::to_string(value);
}

std::string change_word(std::vector<uint8_t>& stream, size_t offset, const char* field, std::mt19937_64& rng) {
  uint32_t value;
  // Half the draws are random words, half a single set bit from 1 to 0x80000000. The old value is
  // refused, so a high size word that was 0 comes out non-zero.
  do value = below(rng, 2) ? uint32_t(rng()) : 1u << below(rng, 32);
  while (value == word_at(stream, offset));
  set_word(stream, offset, value);
  return std::string(field) + " " + std::to_string(value);
}

// A header any loader check passes (its size kept small, so the decoder
// runs into the random bytes quickly), then 0 to 4 KB of noise.
std::string random_data(std::vector<uint8_t>& stream, std::mt19937_64& rng) {
  // The base's dictionary size is the one header field left as it was.
  stream.resize(bootimage::kStreamHeaderSize);
  stream[0] = uint8_t(below(rng, bootimage::kPropertiesLimit));
  // Drawing the exponent first favours small sizes: an exponent of 4 gives 1 to 16, the largest,
  // 17, gives up to 131072.
  set_word(stream, kKernelSizeOffset, between(rng, 1, 1u << between(rng, 0, 17)));
  set_word(stream, kHighSizeOffset, 0);
  const size_t length = below(rng, 2) ? below(rng, 64) : below(rng, 4097);
  for (size_t i = 0; i < length; i++) stream.push_back(uint8_t(rng()));
  return "properties byte " + std::to_string(stream[0]) + ", stated size " +
         std::to_string(word_at(stream, kKernelSizeOffset)) + ", " + std::to_string(length) + " random bytes";
}

}  // namespace

const char* to_string(Damage damage) {
  switch (damage) {
    case Damage::Intact: return "intact";
    case Damage::BitFlip: return "bit flip";
    case Damage::BitFlips: return "bit flips";
    case Damage::ByteChanges: return "byte changes";
    case Damage::Cut: return "cut";
    case Damage::Properties: return "properties";
    case Damage::StatedSize: return "stated size";
    case Damage::DictionarySize: return "dictionary size";
    case Damage::HighSizeWord: return "high size word";
    case Damage::RandomData: return "random data";
  }
  return "?";
}

DamagedStream damage_stream(const std::vector<BaseStream>& bases, std::mt19937_64& rng) {
  DamagedStream d;
  d.damage = draw_kind(rng);
  // There must be at least one base to draw from.
  const BaseStream& base = bases[below(rng, bases.size())];
  d.stream = base.stream;
  std::string what;
  switch (d.damage) {
    case Damage::Intact: what = "intact"; break;
    case Damage::BitFlip: what = flip_bits(d.stream, 1, rng); break;
    case Damage::BitFlips: what = flip_bits(d.stream, between(rng, 2, 16), rng); break;
    case Damage::ByteChanges: what = change_bytes(d.stream, between(rng, 1, 4), rng); break;
    case Damage::Cut: what = cut(d.stream, base.needed, rng); break;
    case Damage::Properties: what = change_properties(d.stream, rng); break;
    case Damage::StatedSize: what = change_stated_size(d.stream, rng); break;
    case Damage::DictionarySize: what = change_word(d.stream, kDictionarySizeOffset, "dictionary size", rng); break;
    case Damage::HighSizeWord: what = change_word(d.stream, kHighSizeOffset, "high size word", rng); break;
    case Damage::RandomData: what = random_data(d.stream, rng); break;
  }
  d.description = (d.damage == Damage::RandomData ? std::string("random stream") : base.name) + ": " + what;
  return d;
}

std::vector<DamagedStream> cut_sweep(const std::vector<BaseStream>& bases) {
  constexpr size_t kSweptLength = 64;
  std::vector<DamagedStream> sweep;
  for (const BaseStream& base : bases) {
    // A stream of exactly 64 bytes is still swept. One of 20 bytes gives 20 cases, keeping 0 to
    // 19.
    if (base.stream.size() > kSweptLength) continue;
    for (size_t keep = 0; keep < base.stream.size(); keep++) {
      DamagedStream d{Damage::Cut, base.name + ": cut to " + std::to_string(keep) + " bytes", base.stream};
      d.stream.resize(keep);
      sweep.push_back(d);
    }
  }
  return sweep;
}

}  // namespace stream_campaign
