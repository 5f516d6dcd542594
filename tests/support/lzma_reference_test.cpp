// The references themselves: the host build of the SDK's decoder agrees with
// lzma_alone on real encoder output, and the header is laid out as the
// format has it.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/lzma_alone_tool.h"
#include "tests/support/lzma_header.h"
#include "tests/support/sdk_decoder.h"

namespace lzma_craft {
namespace {

TEST(LzmaHeader, FieldsInFormatOrderLittleEndian) {
  Header header;
  // The braces fill lc, lp, pb in that order, so this is lc 1, lp 2, pb 3 and the byte is 154. The
  // three differ so that swapped fields would show.
  header.properties = properties_byte(Properties{1, 2, 3});
  header.dictionary_size = 0x00123456;
  header.unpacked_size = 0x0000000987654321;
  EXPECT_EQ(header_bytes(header),
            (std::vector<uint8_t>{(3 * 5 + 2) * 9 + 1, 0x56, 0x34, 0x12, 0x00, 0x21, 0x43, 0x65, 0x87,
                                  0x09, 0x00, 0x00, 0x00}));
  EXPECT_EQ(properties_byte(Properties{3, 0, 2}), 0x5d);
  EXPECT_EQ(properties_byte(Properties{8, 4, 4}), 224);
  EXPECT_EQ(header_bytes(Header{}),
            (std::vector<uint8_t>{0x5d, 0x00, 0x00, 0x01, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
}

// The fixed seed makes the bytes the same on every run. A kind other than "zeros" or "text" gives
// random bytes.
std::vector<uint8_t> sample(const std::string& kind, size_t size) {
  std::mt19937 random(9);
  std::vector<uint8_t> bytes;
  const std::string text = "the loader unpacks the kernel and jumps to it; ";
  for (size_t i = 0; i < size; ++i) {
    // Text repeats one sentence, with the lowest bit flipped in about one byte of 64, so long
    // matches are broken now and then and literals occur between them.
    if (kind == "zeros") bytes.push_back(0);
    else if (kind == "text") bytes.push_back(static_cast<uint8_t>(text[i % text.size()] ^ (random() % 64 == 0)));
    else bytes.push_back(static_cast<uint8_t>(random()));
  }
  return bytes;
}

TEST(SdkDecoder, DecodesWhatLzmaAloneEncodes) {
  struct Case {
    const char* kind;
    size_t size;
    const char* switches;
  };
  // Covers empty input with and without a marker, a single byte, data larger than the 64 KiB
  // dictionary of -d16, and extreme literal and position settings.
  const Case cases[] = {
      {"zeros", 0, ""},           {"zeros", 0, "-eos"},         {"text", 1, ""},
      {"text", 100000, ""},       {"text", 100000, "-eos"},     {"random", 70000, "-d16"},
      {"text", 50000, "-lc0 -lp2 -pb0"}, {"text", 50000, "-lc8 -lp0 -pb4 -eos"}, {"zeros", 300000, "-a0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.size) + " " + c.switches);
    const std::vector<uint8_t> data = sample(c.kind, c.size);
    const std::vector<uint8_t> file = lzma_alone_encode(data, c.switches);
    const SdkResult sdk = sdk_decode(file);
    // With -eos the encoder writes an end marker; otherwise the decoder stops at the size in the
    // header, so the expected verdict follows from the switches.
    const bool end_marker = std::string(c.switches).find("-eos") != std::string::npos;
    EXPECT_EQ(sdk.verdict, end_marker ? SdkVerdict::EndMarker : SdkVerdict::SizeReached);
    EXPECT_EQ(sdk.output, data);
    // The decoder must have consumed everything behind the header, with no bytes left over.
    EXPECT_EQ(sdk.data_used, file.size() - kHeaderSize);
    // Comparing the optional with a vector also fails when the command reports an error.
    EXPECT_EQ(lzma_alone_decode(file), data);
  }
}

}  // namespace
}  // namespace lzma_craft
