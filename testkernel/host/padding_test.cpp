/*
 * Checks the host-side padding code and the FNV-1a hash against fixed answers, properties of the
 * bytes and an external compressor. The hash is tested first against constants, because the
 * padding tests then use it as their own reference for the image checksum. A short hand-written
 * image serves as input for both accepted and refused padding requests. The filler tests run from
 * fill text through the parser to generated bytes, with fixed seeds that make each result
 * repeatable.
 */
#include "testkernel/host/padding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "config/settings.h"
#include "testkernel/fnv1a.h"

namespace testkernel {
namespace {

// A raw image as the board build makes it, shortened: branch, delay slot,
// magic "TKRN", size word 0x18, then eight bytes of program.
const std::vector<uint8_t> kRaw = {
    0x03, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00,  // b entry; nop
    'T',  'K',  'R',  'N',  0x18, 0x00, 0x00, 0x00,  // magic, size
    0xf0, 0x87, 0x1d, 0x3c, 0xff, 0xff, 0x00, 0x10,  // program
};

// The input is a std::string so that the length comes from size(), which lets a lone zero byte
// count as one byte of input.
TEST(Fnv1a, KnownAnswers) {
  struct Case {
    std::string input;
    uint32_t hash;
  };
  // Empty input must give the FNV offset basis unchanged. One zero byte must differ from it: the
  // XOR changes nothing, but the multiplication by the prime still turns 0x811c9dc5 into
  // 0x050c5d1f.
  const Case cases[] = {
      {"", 0x811c9dc5}, {"a", 0xe40c292c}, {"foobar", 0xbf9cf968}, {std::string(1, '\0'), 0x050c5d1f}};
  for (const Case& c : cases) {
    EXPECT_EQ(fnv1a32(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size()), c.hash)
        << '"' << c.input << '"';
  }
}

TEST(ParseFill, AcceptsTheFourModes) {
  struct Case {
    const char* text;
    FillKind kind;
    unsigned percent;
  };
  // Plain "random" and "random:100" carry the same percentage but stay different kinds, so the
  // colon form gives Sparse even at its limits 0 and 100.
  const Case cases[] = {
      {"zeros", FillKind::Zeros, 0},       {"text", FillKind::Text, 0},
      {"random", FillKind::Random, 100},   {"random:0", FillKind::Sparse, 0},
      {"random:37", FillKind::Sparse, 37}, {"random:100", FillKind::Sparse, 100},
  };
  for (const Case& c : cases) {
    const std::optional<Fill> fill = parse_fill(c.text);
    // The assertion leaves the test on an empty result, since the next lines dereference the
    // optional.
    ASSERT_TRUE(fill.has_value()) << c.text;
    EXPECT_EQ(fill->kind, c.kind) << c.text;
    EXPECT_EQ(fill->random_percent, c.percent) << c.text;
  }
}

// The cases cover wrong case, a missing number, a sign, a trailing character and 101, the first
// value above the range.
TEST(ParseFill, RejectsOtherText) {
  for (const char* text : {"", "zero", "Zeros", "random:", "random:101", "random:-1", "random:5%", "random:x"})
    EXPECT_FALSE(parse_fill(text).has_value()) << text;
}

TEST(PadTestKernel, AppendsFillerAndSetsTheSizeWord) {
  // 0x18 is the raw size itself, so no filler is added; 0x19 adds a single byte. 0x12345 needs
  // three bytes of the size word: 0x45, 0x23, 0x01.
  const uint32_t sizes[] = {0x18, 0x19, 0x1000, 0x12345};
  for (uint32_t size : sizes) {
    const std::vector<uint8_t> image = pad_test_kernel(kRaw, size, Fill{FillKind::Random, 100}, 7);
    // This has to hold before the comparisons below, because std::equal with three iterators does
    // not check the length of the second range.
    ASSERT_EQ(image.size(), size);
    EXPECT_EQ(image_size_word(image), size);
    std::vector<uint8_t> expected = kRaw;
    // The size word is little-endian at offset 12. Byte 15 can stay zero as in kRaw, since the
    // sizes used here are below 1 << 24.
    expected[12] = static_cast<uint8_t>(size);
    expected[13] = static_cast<uint8_t>(size >> 8);
    expected[14] = static_cast<uint8_t>(size >> 16);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.begin())) << "size " << size;
    // The filler must equal a separate make_filler call for just the added length, with the same
    // seed. For size 0x1000 that is 4096 - 24 = 4072 bytes, compared from offset 24.
    const std::vector<uint8_t> filler = make_filler(size - kRaw.size(), Fill{FillKind::Random, 100}, 7);
    EXPECT_TRUE(std::equal(filler.begin(), filler.end(), image.begin() + kRaw.size()));
    EXPECT_EQ(image_checksum(image), fnv1a32(image.data(), size));
  }
}

TEST(PadTestKernel, RejectsBadRequests) {
  std::vector<uint8_t> no_magic = kRaw;
  no_magic[8] = 'X';
  // Fifteen bytes hold the whole magic but just three of the four size bytes, so the length is
  // what must be refused.
  const std::vector<uint8_t> too_short(kRaw.begin(), kRaw.begin() + 15);
  const Fill zeros;
  EXPECT_THROW(pad_test_kernel(no_magic, 0x100, zeros), std::invalid_argument);
  EXPECT_THROW(pad_test_kernel(too_short, 0x100, zeros), std::invalid_argument);
  // 0x17 is one byte less than the raw image, and the next line asks for one byte more than the
  // maximum: both limits are tested at their nearest bad value.
  EXPECT_THROW(pad_test_kernel(kRaw, 0x17, zeros), std::invalid_argument);
  EXPECT_THROW(pad_test_kernel(kRaw, MAX_KERNEL_SIZE + 1, zeros), std::invalid_argument);
}

TEST(MakeFiller, SameSeedSameBytesOtherSeedOtherBytes) {
  // "zeros" is left out because its bytes cannot depend on the seed, so the inequality would fail.
  for (const char* mode : {"text", "random", "random:20"}) {
    const Fill fill = *parse_fill(mode);
    EXPECT_EQ(make_filler(4096, fill, 3), make_filler(4096, fill, 3)) << mode;
    EXPECT_NE(make_filler(4096, fill, 3), make_filler(4096, fill, 4)) << mode;
  }
}

TEST(MakeFiller, BytesAreOfTheirKind) {
  const size_t size = 100000;
  const auto zeros = make_filler(size, *parse_fill("zeros"), 1);
  EXPECT_EQ(std::count(zeros.begin(), zeros.end(), 0), size);

  const auto text = make_filler(size, *parse_fill("text"), 1);
  EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                          [](uint8_t c) { return (c >= 'a' && c <= 'z') || c == ' ' || c == '\n'; }));

  const auto none_random = make_filler(size, *parse_fill("random:0"), 1);
  EXPECT_EQ(std::count(none_random.begin(), none_random.end(), 0), size);

  // About three in ten random; a random byte is zero one time in 256.
  const auto sparse = make_filler(size, *parse_fill("random:30"), 1);
  // About 30000 bytes are picked as random and one in 256 of those is zero, which leaves some
  // 29880 nonzero. The limits of 28000 and 32000 leave room for chance.
  const auto nonzero = size - std::count(sparse.begin(), sparse.end(), 0);
  EXPECT_GT(nonzero, size * 28 / 100);
  EXPECT_LT(nonzero, size * 32 / 100);
}

// Goes through two files in the test's temporary directory and returns the length of the
// compressed one. Zero means the command failed, so callers must check for it before judging the
// size.
size_t lzma_alone_compressed_size(const std::vector<uint8_t>& data) {
  const std::string in = testing::TempDir() + "filler.raw", out = testing::TempDir() + "filler.lzma";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the command opens the file.
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  const std::string command = std::string(LZMA_ALONE) + " e " + in + " " + out + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return 0;
  std::ifstream compressed(out, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(compressed), {}).size();
}

// The modes span the range from nothing to compress to nothing compressible.
TEST(MakeFiller, CompressibilityAsLzmaAloneSeesIt) {
  struct Case {
    const char* mode;
    unsigned min_percent, max_percent;  // compressed size as a share of the input
  };
  // Random data must not shrink at all, and may grow by up to 2 percent for the format's own
  // overhead.
  const Case cases[] = {
      {"zeros", 0, 1}, {"text", 15, 45}, {"random:50", 55, 85}, {"random", 100, 102}};
  const size_t size = 256 * 1024;
  for (const Case& c : cases) {
    const size_t compressed = lzma_alone_compressed_size(make_filler(size, *parse_fill(c.mode), 1));
    ASSERT_NE(compressed, 0u) << c.mode;
    std::printf("%s: %zu of %zu bytes\n", c.mode, compressed, size);
    // Multiplying both sides avoids the rounding of a division. For text, 15 to 45 percent of
    // 262144 bytes accepts 39322 to 117964.
    EXPECT_GE(compressed * 100, size * c.min_percent) << c.mode << ": " << compressed;
    EXPECT_LE(compressed * 100, size * c.max_percent) << c.mode << ": " << compressed;
  }
}

}  // namespace
}  // namespace testkernel
