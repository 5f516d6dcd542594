// Crafted symbol sequences decode to the expected bytes, as both references
// (the SDK's decoder and lzma_alone) see them.
#include "tests/support/lzma_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "tests/support/lzma_alone_tool.h"
#include "tests/support/sdk_decoder.h"

namespace lzma_craft {
namespace {

// The 8-byte size field holds this pattern when the unpacked size is unknown; such a stream has to
// end with the end marker.
const uint8_t kAllOnes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Decodes file with both references and expects exactly `expected`, ended by
// the end marker when the size is unknown.
void expect_decodes_to(const std::vector<uint8_t>& file, const std::vector<uint8_t>& expected) {
  const SdkResult sdk = sdk_decode(file);
  // The size field follows one properties byte and four dictionary-size bytes, so it spans bytes 5
  // to 12 of the 13-byte header.
  const bool size_known = !std::equal(file.begin() + 5, file.begin() + kHeaderSize, kAllOnes);
  EXPECT_EQ(sdk.verdict, size_known ? SdkVerdict::SizeReached : SdkVerdict::EndMarker);
  EXPECT_EQ(sdk.output, expected);
  // The decoder must take the data to its very last byte, the flushed ones included, so surplus
  // bytes at the end fail here.
  EXPECT_EQ(sdk.data_used, file.size() - kHeaderSize);
  const std::optional<std::vector<uint8_t>> alone = lzma_alone_decode(file);
  // A failed ASSERT_TRUE returns from this helper only; that keeps the next line from
  // dereferencing an empty optional, while the calling test goes on.
  ASSERT_TRUE(alone.has_value()) << "lzma_alone d failed";
  EXPECT_EQ(*alone, expected);
}

// symbols runs on a fresh writer and leaves out the end marker, which the test appends itself. The
// marker outputs nothing, so expected holds just the bytes of the symbols.
struct Case {
  const char* name;
  std::function<void(SymbolWriter&)> symbols;
  std::string expected;
};

// Each case ends with the end marker; the expected bytes are worked out by
// hand from the symbols.
const Case kCases[] = {
    {"literals only", [](SymbolWriter& w) { w.literals("hello"); }, "hello"},
    {"a match of distance 1 copies its own output",
     [](SymbolWriter& w) {
       w.literal('x');
       // The copy reads bytes it has just written, so one 'x' grows to 1 + 5 = 6.
       w.match(1, 5);
     },
     "xxxxxx"},
    {"a match back to the very first byte",
     [](SymbolWriter& w) {
       w.literals("abc");
       // Distance 3 from the end of "abc" is index 0. The fourth byte copied is the 'a' this same
       // match wrote at index 3.
       w.match(3, 4);
     },
     "abcabca"},
    {"lengths at the edges of the low, mid and high coders",
     [](SymbolWriter& w) {
       w.literal('z');
       // The low coder takes lengths 2..9, mid 10..17 and high 18..273, so these are the first and
       // last length of each.
       for (unsigned length : {2, 9, 10, 17, 18, 273}) w.match(1, length);
     },
     std::string(1 + 2 + 9 + 10 + 17 + 18 + 273, 'z')},
    {"the initial reps are all 1",
     [](SymbolWriter& w) {
       w.literal('q');
       // No match has set a distance yet, so these four symbols can only use the starting values:
       // 1 + 1 + 2 + 2 + 2 = 8 bytes.
       w.short_rep();
       w.rep(1, 2);
       w.rep(2, 2);
       w.rep(3, 2);
     },
     "qqqqqqqq"},
    {"short reps repeat the byte at rep0",
     [](SymbolWriter& w) {
       w.literals("ab");
       w.match(2, 2);
       // rep0 stays 2 while the output grows: with 4 bytes out this reads index 2, 'a', and with 5
       // out the next one reads index 3, 'b'.
       w.short_rep();
       w.short_rep();
     },
     "ababab"},
    {"rep1..rep3 move to the front",
     [](SymbolWriter& w) {
       w.literals("abcdefghijklmnop");
       // Four different distances fill the reps, so that a wrong index would copy other text.
       // Source indexes are the output size less the distance: after 16 + 2 = 18 bytes, distance
       // 12 starts at index 6, which is 'g'.
       w.match(16, 2);  // ab  reps 16 1 1 1
       w.match(12, 2);  // gh  reps 12 16 1 1
       w.match(7, 2);   // no  reps 7 12 16 1
       w.match(3, 2);   // hn  reps 3 7 12 16
       w.rep(3, 2);     // ij  reps 16 3 7 12
       w.rep(2, 2);     // hn  reps 7 16 3 12
       w.rep(1, 2);     // mn  reps 16 7 3 12
       w.rep(0, 2);     // op
       w.short_rep();   // a
     },
     "abcdefghijklmnop"
     "ab"
     "gh"
     "no"
     "hn"
     "ij"
     "hn"
     "mn"
     "op"
     "a"},
    {"matched literals: equal to the match byte, then differing at the last, a middle and the first bit",
     [](SymbolWriter& w) {
       w.literals("ab");
       // A match has to come before each literal under test, since a literal that follows another
       // literal is coded without the match byte.
       w.match(2, 2);      // abab
       w.literal('a');     // match byte 'a'
       w.match(2, 2);      // ba
       w.literal('c');     // match byte 'b' (0x62): 0x63 differs at bit 0
       w.match(3, 2);      // ba
       // Bits 7 and 6 agree and are coded in the match byte's context, as is bit 5, the first to
       // differ; bits 4 to 0 then fall back to the plain context.
       w.literal('A');     // match byte 'c' (0x63): 0x41 differs at bit 5 first
       w.match(1, 2);      // AA
       w.literal('\xC1');  // match byte 'A' (0x41): differs at bit 7
     },
     "abab"
     "a"
     "ba"
     "c"
     "ba"
     "A"
     "AA"
     "\xC1"},
    {"a literal after a short rep and after a long rep is matched too",
     [](SymbolWriter& w) {
       w.literals("xy");
       w.match(2, 2);  // xy
       w.short_rep();  // x
       w.literal('y');
       w.rep(0, 3);    // xyx
       // rep0 is still 2, so the match byte is 'y' (0x79), and 'z' (0x7A) first differs from it at
       // bit 1.
       w.literal('z');
     },
     "xyxyxyxyxz"},
};

TEST(SymbolWriter, CraftedSymbolsDecodeToTheExpectedBytes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SymbolWriter writer;
    c.symbols(writer);
    writer.end_marker();
    // This checks the writer's own record of the output against the hand-worked text; the decoders
    // are then held to the same text, so an error shared by writer and record would still show.
    EXPECT_EQ(writer.produced_text(), c.expected);
    expect_decodes_to(lzma_file(Header{}, writer.finish()), bytes_of(c.expected));
  }
}

TEST(SymbolWriter, RepsShiftOnAMatchAndMoveToTheFrontOnARep) {
  SymbolWriter writer;
  writer.literals("abcdefghijklmnop");
  auto reps = [&] {
    return std::vector<uint32_t>{writer.rep_distance(0), writer.rep_distance(1), writer.rep_distance(2),
                                 writer.rep_distance(3)};
  };
  EXPECT_EQ(reps(), (std::vector<uint32_t>{1, 1, 1, 1}));
  // A match puts its distance in front and drops the oldest, so four matches push out the initial
  // 1s and leave the distances in reverse order.
  for (uint32_t distance : {16, 12, 7, 3}) writer.match(distance, 2);
  EXPECT_EQ(reps(), (std::vector<uint32_t>{3, 7, 12, 16}));
  writer.rep(3, 2);
  EXPECT_EQ(reps(), (std::vector<uint32_t>{16, 3, 7, 12}));
  writer.rep(2, 2);
  EXPECT_EQ(reps(), (std::vector<uint32_t>{7, 16, 3, 12}));
  // Index 1 only swaps the first two entries; rep2 and rep3 keep their places.
  writer.rep(1, 2);
  EXPECT_EQ(reps(), (std::vector<uint32_t>{16, 7, 3, 12}));
  // rep0 is already in front, so neither of these two symbols changes the order.
  writer.rep(0, 2);
  writer.short_rep();
  EXPECT_EQ(reps(), (std::vector<uint32_t>{16, 7, 3, 12}));
}

TEST(SymbolWriter, StateMachineFollowsTheSymbols) {
  struct Step {
    const char* symbol;
    std::function<void(SymbolWriter&)> write;
    unsigned state_after;
  };
  // The steps build on one another in a single writer, so their order matters. States below 7 mean
  // the last symbol was a literal, which is why a match gives 7 from state 0 but 10 from state 9.
  // Literals step down from there: 10, 4, 1, 0.
  const Step steps[] = {
      {"literal", [](SymbolWriter& w) { w.literal('a'); }, 0},
      {"match", [](SymbolWriter& w) { w.match(1, 2); }, 7},
      {"literal", [](SymbolWriter& w) { w.literal('b'); }, 4},
      {"literal", [](SymbolWriter& w) { w.literal('c'); }, 1},
      {"rep", [](SymbolWriter& w) { w.rep(0, 2); }, 8},
      {"short rep", [](SymbolWriter& w) { w.short_rep(); }, 11},
      {"literal", [](SymbolWriter& w) { w.literal('d'); }, 5},
      {"short rep", [](SymbolWriter& w) { w.short_rep(); }, 9},
      {"match", [](SymbolWriter& w) { w.match(2, 2); }, 10},
      {"literal", [](SymbolWriter& w) { w.literal('e'); }, 4},
      {"literal", [](SymbolWriter& w) { w.literal('f'); }, 1},
      {"literal", [](SymbolWriter& w) { w.literal('g'); }, 0},
  };
  SymbolWriter writer;
  for (const Step& step : steps) {
    step.write(writer);
    EXPECT_EQ(writer.state(), step.state_after) << "after " << step.symbol;
  }
  writer.end_marker();
  // The state picks the probabilities used for coding, so decoding also shows that the reported
  // states were the ones in effect.
  expect_decodes_to(lzma_file(Header{}, writer.finish()), writer.produced());
}

// Distances at the edges of the slots: 1..4 are slots of their own, 5..128
// code their footer with per-slot trees, 129 on with direct and align bits.
TEST(SymbolWriter, DistancesAtSlotEdgesDecode) {
  SymbolWriter writer;
  // 500 literals keep the largest distance, 400, inside the output. As 37 is odd, 256 literals in
  // a row are all different.
  for (unsigned i = 0; i < 500; ++i) writer.literal(static_cast<uint8_t>(i * 37 + 11));
  // Slots go by the distance less one: 128 is coded as 127, the last value of slot 13, and 129 as
  // 128, the first of slot 14.
  const uint32_t distances[] = {1,  2,  3,  4,  5,  6,  7,   8,   9,   12,  13,  16,  17,  24,  25, 32,
                                33, 64, 65, 96, 97, 127, 128, 129, 130, 192, 193, 256, 257, 300, 400};
  for (uint32_t distance : distances) writer.match(distance, 3);
  writer.end_marker();
  expect_decodes_to(lzma_file(Header{}, writer.finish()), writer.produced());
}

TEST(SymbolWriter, LongDistancesDecode) {
  std::mt19937 random(5);
  SymbolWriter writer;
  // The literals alone outnumber the largest distance in the loop below, 2^20 + 2^19 + 1. The
  // fixed seed gives the same stream on each run.
  for (unsigned i = 0; i < (1u << 21) + 100; ++i) writer.literal(static_cast<uint8_t>(random()));
  for (unsigned bit = 8; bit <= 20; ++bit) {
    const uint32_t power = 1u << bit;
    // These fall on both sides of two slot borders. For bit 8, 256 ends slot 15, 257 starts slot
    // 16, 384 ends it and 385 starts slot 17.
    for (uint32_t distance : {power - 1, power, power + 1, power + power / 2, power + power / 2 + 1})
      writer.match(distance, 2 + bit);
  }
  writer.match(static_cast<uint32_t>(writer.produced().size()), 5);  // back to the first byte: slot 42
  writer.end_marker();
  Header header;
  // The dictionary must reach back over the whole output, which is a little more than 2^21 bytes.
  header.dictionary_size = 1u << 23;
  expect_decodes_to(lzma_file(header, writer.finish()), writer.produced());
}

// Random valid symbol sequences under many lc/lp/pb: a different model
// layout, a wrong state or a wrong context would throw the decoder off.
TEST(SymbolWriter, RandomSymbolsDecodeUnderAllProperties) {
  // The order is lc, lp, pb. {0, 0, 0} and {8, 4, 4} are the two ends of the allowed range.
  const Properties properties[] = {{0, 0, 0}, {3, 0, 2}, {8, 4, 4}, {0, 4, 0}, {4, 0, 4},
                                   {1, 3, 1}, {8, 0, 0}, {2, 2, 3}, {0, 0, 4}, {5, 1, 2}};
  for (const Properties& p : properties) {
    for (uint32_t seed : {1, 2}) {
      SCOPED_TRACE("lc=" + std::to_string(p.lc) + " lp=" + std::to_string(p.lp) + " pb=" +
                   std::to_string(p.pb) + " seed=" + std::to_string(seed));
      std::mt19937 random(seed);
      auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
      SymbolWriter writer(p);
      // One byte must exist before the loop: it makes the initial reps of 1 valid and keeps top,
      // and so the modulus in below, from being 0. Later reps stay valid because the output only
      // grows.
      writer.literal(static_cast<uint8_t>(random()));
      for (int i = 0; i < 4000; ++i) {
        const uint32_t produced = static_cast<uint32_t>(writer.produced().size());
        // About a quarter of the lengths span the full 2..273; the rest stay in 2..9.
        const uint32_t length = below(4) == 0 ? 2 + below(272) : 2 + below(8);
        switch (below(6)) {
          case 0:
            writer.literal(static_cast<uint8_t>(random()));
            break;
          case 1:  // a literal that may agree with the match byte for a while
            // below(9) gives 0..8. For 0 the mask is 1 >> 1 = 0 and the literal equals the match
            // byte; for 1..8 it flips exactly one bit, from bit 0 to bit 7.
            writer.literal(static_cast<uint8_t>(writer.produced()[produced - writer.rep_distance(0)] ^
                                                (1u << below(9) >> 1)));
            break;
          case 2: {  // distances of every bit length up to what was produced
            // Picking the power first makes short distances as common as long ones; the cap at
            // produced keeps the match from reaching before the start.
            const uint32_t top = std::min<uint32_t>(1u << below(18), produced);
            writer.match(1 + below(top), length);
            break;
          }
          case 3:
            writer.short_rep();
            break;
          default:
            writer.rep(below(4), length);
            break;
        }
      }
      Header header;
      header.properties = properties_byte(p);
      header.dictionary_size = 1u << 24;
      // Seed 1 ends by the size in the header and seed 2 by the end marker, so both endings run
      // under each set of properties.
      if (seed == 1) {
        header.unpacked_size = writer.produced().size();
      } else {
        writer.end_marker();
      }
      const std::vector<uint8_t> produced = writer.produced();
      const std::vector<uint8_t> file = lzma_file(header, writer.finish());
      const SdkResult sdk = sdk_decode(file);
      EXPECT_EQ(sdk.verdict, seed == 1 ? SdkVerdict::SizeReached : SdkVerdict::EndMarker);
      EXPECT_EQ(sdk.output, produced);
      const std::optional<std::vector<uint8_t>> alone = lzma_alone_decode(file);
      ASSERT_TRUE(alone.has_value());
      EXPECT_EQ(*alone, produced);
    }
  }
}

// For inputs with only one sensible encoding, the crafter writes the same
// bytes as the SDK's encoder. The data bytes were taken from lzma_alone e
// (9.22) and are checked against it again here.
TEST(SymbolWriter, WritesWhatTheSdkEncoderWrites) {
  struct KnownAnswer {
    const char* input;
    bool end_marker;
    std::function<void(SymbolWriter&)> symbols;
    std::vector<uint8_t> data;  // after the 13-byte header
  };
  const KnownAnswer answers[] = {
      {"", true, [](SymbolWriter&) {}, {0x00, 0x83, 0xff, 0xfb, 0xff, 0xff, 0xc0, 0x00, 0x00, 0x00}},
      {"", false, [](SymbolWriter&) {}, {0x00, 0x00, 0x00, 0x00, 0x00}},
      {"a", false, [](SymbolWriter& w) { w.literal('a'); }, {0x00, 0x30, 0x7f, 0xfc, 0x00, 0x00}},
      {"a", true, [](SymbolWriter& w) { w.literal('a'); },
       {0x00, 0x30, 0xc1, 0xfb, 0xff, 0xff, 0xff, 0xe0, 0x00, 0x00, 0x00}},
      {"ababab", true,
       [](SymbolWriter& w) {
         w.literals("ab");
         w.match(2, 4);
       },
       {0x00, 0x30, 0x98, 0x9e, 0x06, 0x10, 0x7b, 0xdf, 0xff, 0xfe, 0xf8, 0x40, 0x00}},
      {"abcabcabc", false,
       [](SymbolWriter& w) {
         w.literals("abc");
         w.match(3, 6);
       },
       {0x00, 0x30, 0x98, 0x88, 0xa6, 0x1c, 0xc1, 0x00, 0x00}},
  };
  for (const KnownAnswer& answer : answers) {
    SCOPED_TRACE(std::string("\"") + answer.input + (answer.end_marker ? "\" with end marker" : "\""));
    SymbolWriter writer;
    answer.symbols(writer);
    if (answer.end_marker) writer.end_marker();
    Header header;
    // Without a marker the decoder can only stop by size, so the header has to carry it.
    if (!answer.end_marker) header.unpacked_size = writer.produced().size();
    const std::vector<uint8_t> crafted = lzma_file(header, writer.finish());
    EXPECT_EQ(crafted, lzma_file(header, answer.data));
    // The whole file is compared, so the header must match too, including the dictionary size that
    // -d16 sets to 2^16.
    EXPECT_EQ(crafted, lzma_alone_encode(bytes_of(answer.input), answer.end_marker ? "-d16 -eos" : "-d16"));
  }
}

TEST(SymbolWriter, RefusesWhatCannotBeCoded) {
  // Each of these three goes one past the limit of a single property and keeps the others valid.
  EXPECT_THROW(SymbolWriter(Properties{9, 0, 2}), std::invalid_argument);
  EXPECT_THROW(SymbolWriter(Properties{3, 5, 2}), std::invalid_argument);
  EXPECT_THROW(SymbolWriter(Properties{3, 0, 5}), std::invalid_argument);
  SymbolWriter writer;
  writer.literal('a');
  // Lengths 1 and 274 lie just outside 2..273, and distance 0 would name no byte already produced.
  EXPECT_THROW(writer.match(1, 1), std::invalid_argument);
  EXPECT_THROW(writer.match(1, 274), std::invalid_argument);
  EXPECT_THROW(writer.match(0, 2), std::invalid_argument);
  EXPECT_THROW(writer.rep(4, 2), std::invalid_argument);
  EXPECT_THROW(writer.end_marker(1), std::invalid_argument);
  // Finishing closes the writer, so even a valid literal is refused afterwards, as misuse and not
  // as a bad argument.
  writer.finish();
  EXPECT_THROW(writer.literal('b'), std::logic_error);
}

}  // namespace
}  // namespace lzma_craft
