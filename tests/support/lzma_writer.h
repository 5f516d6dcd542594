// Writes LZMA symbols of the caller's choosing as range-coded data, with the
// standard model and state machine, so that tests can build streams no
// encoder would write: a match as the first symbol, a distance past what was
// produced, an end marker anywhere, and so on. The writer codes whatever it
// is told; only the bit patterns that cannot be coded at all are refused.
//
//   SymbolWriter writer(Properties{3, 0, 2});  // lc, lp, pb
//   writer.literals("ab");
//   writer.match(2, 4);      // "abab": distance 2 back, 4 bytes
//   writer.end_marker();
//   std::vector<uint8_t> file = lzma_file(Header{}, writer.finish());
//   // a decoder gives writer.produced() == "ababab"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/lzma_header.h"
#include "tests/support/lzma_model.h"
#include "tests/support/range_encoder.h"

namespace lzma_craft {

class SymbolWriter {
 public:
  // Throws std::invalid_argument unless lc <= 8, lp <= 4, pb <= 4.
  explicit SymbolWriter(Properties properties = {});

  // One literal byte: coded plainly after a literal, as a matched literal
  // (against the byte at rep0) after a match or a rep.
  void literal(uint8_t byte);
  void literals(const std::string& bytes);

  // A match: length bytes (2..273) copied from distance bytes back, where
  // distance 1 is the byte just produced. Any distance from 1 to 0xFFFFFFFF
  // is coded, also one past what was produced; the copy may overlap itself.
  void match(uint32_t distance, unsigned length);

  // One byte from rep0, the distance of the last match or rep.
  void short_rep();

  // length bytes (2..273) from rep0..rep3 (index 0..3); the chosen distance
  // moves to rep0.
  void rep(unsigned index, unsigned length);

  // The end marker: a match of the given length with zero-based distance
  // 0xFFFFFFFF. Decoders stop here. The SDK's decoder also wants the range
  // coder to end with it (its code 0), so a symbol after it is an error there.
  void end_marker(unsigned length = kMatchMinLength);

  // Flushes the range coder and returns the range-coded data (no header).
  // Nothing may be written after this.
  std::vector<uint8_t> finish();

  // The bytes a decoder outputs for the symbols so far. Bytes a match takes
  // from before the start are shown as 0; a decoder would have stopped there.
  const std::vector<uint8_t>& produced() const { return produced_; }
  std::string produced_text() const { return std::string(produced_.begin(), produced_.end()); }

  const Properties& properties() const { return properties_; }
  unsigned state() const { return state_; }
  uint32_t rep_distance(unsigned index) const { return reps_[index]; }  // 1 = the last byte

 private:
  unsigned pos_state() const;
  LiteralCoder& literal_coder();
  uint8_t byte_back(uint32_t distance) const;
  void encode_match_header(unsigned is_rep);
  void encode_length(LengthModel& model, unsigned length);
  void encode_distance(uint32_t zero_based_distance, unsigned length);
  void copy(uint32_t distance, unsigned length);
  void check_open() const;

  Properties properties_;
  Model model_;
  RangeEncoder encoder_;
  unsigned state_ = 0;
  uint32_t reps_[4] = {1, 1, 1, 1};
  std::vector<uint8_t> produced_;
  bool finished_ = false;
};

}  // namespace lzma_craft
