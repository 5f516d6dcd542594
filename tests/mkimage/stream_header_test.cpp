// The stream header checks at their boundaries. The refusals of damaged
// streams, with their messages, are tested through the command
// (mkbootimage_test.cpp).
#include "mkimage/stream_header.h"

#include <gtest/gtest.h>

namespace {

using bootimage::check_stream_header;

// Builds a bare 13-byte header: one properties byte, then four dictionary bytes and eight size
// bytes, each pushed lowest byte first. A dictionary of 0x00200000 becomes 00 00 20 00. No
// range-coded data follows.
std::vector<uint8_t> header(uint8_t properties, uint32_t dictionary, uint64_t size) {
  std::vector<uint8_t> h = {properties};
  for (int i = 0; i < 4; i++) h.push_back(uint8_t(dictionary >> (8 * i)));
  for (int i = 0; i < 8; i++) h.push_back(uint8_t(size >> (8 * i)));
  return h;
}

TEST(StreamHeader, ReadsTheFieldsLittleEndian) {
  // The size bytes 1A 5A 7E 00 and four zeros read as 0x7E5A1A. The 0xAA lies just past the
  // header, so it would show up in the fields if a read ran one byte too far.
  const std::vector<uint8_t> stream = {0x6D, 0x00, 0x00, 0x20, 0x00, 0x1A, 0x5A, 0x7E, 0x00, 0, 0, 0, 0, 0xAA};
  const bootimage::StreamHeader h = check_stream_header(stream);
  EXPECT_EQ(h.properties, 0x6D);
  EXPECT_EQ(h.dictionary_size, 0x00200000u);
  EXPECT_EQ(h.unpacked_size, 0x7E5A1Au);
}

TEST(StreamHeader, SplitsThePropertiesByteAsItIsMade) {
  for (unsigned lc = 0; lc <= 8; lc++)
    for (unsigned lp = 0; lp <= 4; lp++)
      for (unsigned pb = 0; pb <= 4; pb++) {
        const bootimage::StreamHeader h = check_stream_header(header(bootimage::properties_byte(lc, lp, pb), 0, 1));
        EXPECT_EQ(h.lc(), lc);
        EXPECT_EQ(h.lp(), lp);
        EXPECT_EQ(h.pb(), pb);
      }
  // A literal byte checks the split without properties_byte, which could otherwise share a mistake
  // with it: 0x6D is 109, 109 % 9 = 1, 109 / 9 = 12, 12 % 5 = 2 and 12 / 5 = 2.
  const bootimage::StreamHeader usual = check_stream_header(header(0x6D, 0, 1));  // lc 1, lp 2, pb 2
  EXPECT_EQ(usual.lc(), 1u);
  EXPECT_EQ(usual.lp(), 2u);
  EXPECT_EQ(usual.pb(), 2u);
}

TEST(StreamHeader, AcceptsTheLimits) {
  EXPECT_NO_THROW(check_stream_header(header(0, 0, 1)));
  // 224 is (4 * 5 + 4) * 9 + 8. The size ends the kernel exactly at the link address: 0x80001000 +
  // 0x01FFF000 = 0x82000000.
  EXPECT_NO_THROW(check_stream_header(header(224, 0xFFFFFFFF, 0x01FFF000)));  // lc 8, lp 4, pb 4
}

TEST(StreamHeader, RefusesAKernelOneByteOverTheLimit) {
  try {
    check_stream_header(header(0x6D, 0x00200000, 0x01FFF001));
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "the LZMA stream states an unpacked size of 33550337 (0x01FFF001) bytes: unpacked at 0x80001000 "
                 "the kernel would reach past the loader's link address 0x82000000; it must be at most "
                 "0x01FFF000 bytes");
  }
}

TEST(StreamHeader, PropertiesByteFromItsParts) {
  EXPECT_EQ(bootimage::properties_byte(1, 2, 2), 0x6D);
  EXPECT_EQ(bootimage::properties_byte(3, 0, 2), 0x5D);
  EXPECT_EQ(bootimage::properties_byte(8, 4, 4), 224);
}

TEST(StreamHeader, SetsTheUnpackedSizeOnly) {
  // The size starts as all ones, so the zeros expected in its top bytes show that all eight are
  // rewritten, not just the non-zero ones. The 0xA5 guards the data behind the header.
  std::vector<uint8_t> stream = header(0x5D, 0x00800000, ~uint64_t(0));
  stream.push_back(0xA5);
  bootimage::set_unpacked_size(stream, 0x0123456789ULL);
  EXPECT_EQ(stream, (std::vector<uint8_t>{0x5D, 0x00, 0x00, 0x80, 0x00, 0x89, 0x67, 0x45, 0x23, 0x01, 0, 0, 0, 0xA5}));
}

}  // namespace
