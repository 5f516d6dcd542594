// Streams no encoder writes, as the SDK's decoder judges them: the crafter
// writes exactly the fault each case names, and nothing else is wrong.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/lzma_alone_tool.h"
#include "tests/support/lzma_writer.h"
#include "tests/support/sdk_decoder.h"

namespace lzma_craft {
namespace {

// One crafted stream: symbols is run on a fresh writer, and verdict and output are what the SDK
// decoder must then report.
struct Case {
  const char* name;
  std::function<void(SymbolWriter&)> symbols;
  SdkVerdict verdict;
  std::string output;  // what the decoder produced before it stopped
};

// Cases that expect EndMarker are well-formed neighbours of the faulty ones, so each limit is
// tested from both sides.
const Case kCases[] = {
    {"end marker as the first symbol", [](SymbolWriter& w) { w.end_marker(); }, SdkVerdict::EndMarker, ""},
    {"end marker after three literals",
     [](SymbolWriter& w) {
       w.literals("abc");
       w.end_marker();
     },
     SdkVerdict::EndMarker, "abc"},
    {"end marker with a length other than 2",
     [](SymbolWriter& w) {
       w.literals("ab");
       w.end_marker(273);
     },
     SdkVerdict::EndMarker, "ab"},
    {"a symbol after the end marker (the coder must end with the marker)",
     [](SymbolWriter& w) {
       w.literals("ab");
       w.end_marker();
       // end_marker leaves the writer open, since only finish closes it; this literal is therefore
       // really coded behind the marker.
       w.literal('c');
     },
     SdkVerdict::DataError, "ab"},
    {"match as the first symbol",
     [](SymbolWriter& w) {
       // The writer accepts a distance beyond what it has produced: byte_back yields 0 there, so
       // the bad match is coded and only the decoder objects.
       w.match(1, 2);
       w.end_marker();
     },
     SdkVerdict::DataError, ""},
    {"match distance = bytes produced",
     [](SymbolWriter& w) {
       w.literals("abc");
       // Three bytes back from the end of "abc" is 'a', the very first byte, so two bytes copied
       // give "abcab".
       w.match(3, 2);
       w.end_marker();
     },
     SdkVerdict::EndMarker, "abcab"},
    {"match distance = bytes produced + 1",
     [](SymbolWriter& w) {
       w.literals("abc");
       // One further than the three bytes produced. The decoder must refuse the match before it
       // copies anything, which leaves "abc".
       w.match(4, 2);
       w.end_marker();
     },
     SdkVerdict::DataError, "abc"},
    {"short rep at position 0",
     [](SymbolWriter& w) {
       w.short_rep();
       w.end_marker();
     },
     SdkVerdict::DataError, ""},
    {"rep0 at position 0",
     [](SymbolWriter& w) {
       w.rep(0, 2);
       w.end_marker();
     },
     SdkVerdict::DataError, ""},
    {"rep3 at position 0",
     [](SymbolWriter& w) {
       w.rep(3, 5);
       w.end_marker();
     },
     SdkVerdict::DataError, ""},
    {"short rep at position 1 (rep0 starts as 1)",
     [](SymbolWriter& w) {
       w.literal('a');
       // With rep0 still at its starting value of 1, this repeats the byte just written, giving
       // "aa".
       w.short_rep();
       w.end_marker();
     },
     SdkVerdict::EndMarker, "aa"},
};

TEST(InvalidStreams, SdkDecoderStopsWhereTheFaultIs) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SymbolWriter writer;
    c.symbols(writer);
    // Header{} gives the default properties and an unknown size, so the writer has to code with
    // the same lc, lp and pb, and an end marker is the one good ending for all the cases.
    const std::vector<uint8_t> file = lzma_file(Header{}, writer.finish());
    const SdkResult sdk = sdk_decode(file);
    EXPECT_EQ(sdk.verdict, c.verdict);
    EXPECT_EQ(std::string(sdk.output.begin(), sdk.output.end()), c.output);
    const std::optional<std::vector<uint8_t>> alone = lzma_alone_decode(file);
    // The command tells only success or failure, so every verdict but EndMarker maps to no result,
    // and its bytes are compared only when it succeeds.
    EXPECT_EQ(alone.has_value(), c.verdict == SdkVerdict::EndMarker);
    if (alone) {
      EXPECT_EQ(std::string(alone->begin(), alone->end()), c.output);
    }
  }
}

// "hello" as five literals, with the end marker (unknown size) or without
// (the size in the header): the good streams the edits below start from.
std::vector<uint8_t> hello_data(bool end_marker) {
  SymbolWriter writer;
  writer.literals("hello");
  if (end_marker) writer.end_marker();
  return writer.finish();
}

// Both kinds of ending are tried, because with a size in the header all five bytes could be out
// before the input is used up; the decoder must still ask for the rest.
TEST(InvalidStreams, TheDecoderNeedsEveryByteOfTheFlush) {
  for (bool end_marker : {false, true}) {
    Header header;
    if (!end_marker) header.unpacked_size = 5;
    const std::vector<uint8_t> file = lzma_file(header, hello_data(end_marker));
    // The whole file is checked first, so that a failure further down can be put down to the cut.
    EXPECT_EQ(sdk_decode(file).verdict, end_marker ? SdkVerdict::EndMarker : SdkVerdict::SizeReached);
    for (size_t cut = 1; cut <= 3; ++cut) {
      SCOPED_TRACE("end marker " + std::to_string(end_marker) + ", cut by " + std::to_string(cut));
      // The 13 header bytes alone exceed the largest cut of 3, so the end iterator stays inside
      // the file.
      const std::vector<uint8_t> short_file(file.begin(), file.end() - cut);
      EXPECT_EQ(sdk_decode(short_file).verdict, SdkVerdict::InputEnd);
      EXPECT_FALSE(lzma_alone_decode(short_file).has_value());
    }
  }
}

// Header fields of the good streams changed, one at a time.
TEST(InvalidStreams, HeaderEdits) {
  struct Edit {
    const char* name;
    bool end_marker;  // which good stream
    uint8_t properties;
    uint64_t unpacked_size;
    SdkVerdict verdict;
    std::string output;
  };
  // 0x5d is (2 * 5 + 0) * 9 + 3, the properties hello_data codes with, and 225 is one more than
  // the largest valid byte, 224. A size too small stops at that size with a DataError, as a
  // further symbol follows; a size too large yields all of "hello" and then runs out of input. A
  // known size followed directly by the marker is accepted and reported as EndMarker.
  const Edit edits[] = {
      {"good, size 5", false, 0x5d, 5, SdkVerdict::SizeReached, "hello"},
      {"good, end marker", true, 0x5d, kUnknownSize, SdkVerdict::EndMarker, "hello"},
      {"good, size 5 and the end marker", true, 0x5d, 5, SdkVerdict::EndMarker, "hello"},
      {"properties byte 225", true, 225, kUnknownSize, SdkVerdict::Unsupported, ""},
      {"size 4 where the stream holds 5", false, 0x5d, 4, SdkVerdict::DataError, "hell"},
      {"size 6 where the stream holds 5", false, 0x5d, 6, SdkVerdict::InputEnd, "hello"},
      {"size 4 before the end marker", true, 0x5d, 4, SdkVerdict::DataError, "hell"},
      {"size 0", false, 0x5d, 0, SdkVerdict::DataError, ""},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    Header header;
    header.properties = edit.properties;
    header.unpacked_size = edit.unpacked_size;
    const SdkResult sdk = sdk_decode(lzma_file(header, hello_data(edit.end_marker)));
    EXPECT_EQ(sdk.verdict, edit.verdict);
    EXPECT_EQ(std::string(sdk.output.begin(), sdk.output.end()), edit.output);
  }
}

// The range coder's first byte is always zero in a good stream, so a decoder can refuse anything
// else before it produces output. kHeaderSize is the index of that byte, and the assertion stops
// the test if the data does not start there.
TEST(InvalidStreams, FirstDataByteNotZero) {
  std::vector<uint8_t> file = lzma_file(Header{}, hello_data(true));
  ASSERT_EQ(file[kHeaderSize], 0x00);
  file[kHeaderSize] = 0x01;
  const SdkResult sdk = sdk_decode(file);
  EXPECT_EQ(sdk.verdict, SdkVerdict::DataError);
  EXPECT_TRUE(sdk.output.empty());
}

// Once the decoder has produced the dictionary size, a match may reach back
// at most that far; before, only as far as what was produced.
TEST(InvalidStreams, DistancesAgainstTheDictionarySize) {
  struct Case {
    uint32_t distance;
    SdkVerdict verdict;
  };
  // Both distances lie within the 5000 bytes produced beforehand, so the dictionary size of 4096
  // is all that separates the accepted one from the refused one.
  const Case cases[] = {{4096, SdkVerdict::EndMarker}, {4097, SdkVerdict::DataError}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    SymbolWriter writer;
    // The cast wraps at 256, so literal 256 is 0 again. The content does not matter here: only the
    // count does, which has to exceed 4097.
    for (unsigned i = 0; i < 5000; ++i) writer.literal(static_cast<uint8_t>(i));
    writer.match(c.distance, 2);
    writer.end_marker();
    Header header;
    header.dictionary_size = 4096;
    const SdkResult sdk = sdk_decode(lzma_file(header, writer.finish()));
    EXPECT_EQ(sdk.verdict, c.verdict);
  }
}

}  // namespace
}  // namespace lzma_craft
