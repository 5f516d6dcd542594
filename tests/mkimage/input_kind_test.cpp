// Recognising the input's kind by its first bytes: a raw kernel starts with
// instructions and is never taken for a file of another kind; the magic
// numbers of the other kinds, and LZMA headers an encoder writes, are.
#include <gtest/gtest.h>

#include "mkimage/input_kind.h"
#include "tests/mkimage/test_files.h"

namespace {

using bootimage::InputKind;

std::vector<uint8_t> words(std::initializer_list<uint32_t> list) {
  std::vector<uint8_t> bytes;
  for (uint32_t w : list)
    for (int i = 0; i < 4; i++) bytes.push_back(uint8_t(w >> (8 * i)));
  return bytes;
}

struct StartCase {
  const char* name;
  std::vector<uint8_t> start;
};

// First words of raw MIPS kernels: each must read as a raw kernel.
const StartCase kRawStarts[] = {
    {"ZeroNops", std::vector<uint8_t>(0x400, 0)},
    {"JumpThenNop", words({0x08000400 /* j 0x80001000 */, 0, 0, 0})},
    {"BranchThenNops", words({0x1000000F /* b +16 */, 0, 0, 0})},
    {"BranchNopThenLui", words({0x1000000F, 0, 0x3C1D8040 /* lui sp,0x8040 */, 0x27BDFFE0})},
    {"LuiAddiu", words({0x3C088000 /* lui t0,0x8000 */, 0x25081000 /* addiu t0,t0,0x1000 */, 0x01000008, 0})},
    {"StackFrame", words({0x27BDFFE0 /* addiu sp,sp,-32 */, 0xAFBF001C /* sw ra,28(sp) */, 0x0C000500, 0})},
    {"Mtc0Status", words({0x40806000 /* mtc0 zero,Status */, 0x000000C0 /* ehb */, 0x3C1C8060, 0x279C0000})},
    {"OneByte", {0x00}},
};

class RawKernelStart : public testing::TestWithParam<StartCase> {};

TEST_P(RawKernelStart, IsARawKernel) {
  std::vector<uint8_t> kernel = GetParam().start;
  kernel.insert(kernel.end(), mkimage_test::test_kernel().begin(), mkimage_test::test_kernel().end());
  EXPECT_EQ(bootimage::recognise_input(kernel), InputKind::RawKernel);
  EXPECT_NO_THROW(bootimage::check_raw_kernel("k", kernel, "objcopy"));
}

INSTANTIATE_TEST_SUITE_P(Words, RawKernelStart, testing::ValuesIn(kRawStarts),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// A 13-byte header with these fields.
std::vector<uint8_t> header(uint8_t properties, uint32_t dictionary, uint64_t size) {
  std::vector<uint8_t> h = {properties};
  for (int i = 0; i < 4; i++) h.push_back(uint8_t(dictionary >> (8 * i)));
  for (int i = 0; i < 8; i++) h.push_back(uint8_t(size >> (8 * i)));
  return h;
}

TEST(LzmaHeaderPlausibility, TakesWhatEncodersWriteAndNothingElse) {
  EXPECT_TRUE(bootimage::plausible_lzma_header(mkimage_test::packed_test_kernel()));
  EXPECT_TRUE(bootimage::plausible_lzma_header(header(0x5D, 1u << 12, 1)));
  EXPECT_TRUE(bootimage::plausible_lzma_header(header(0x5D, 3u << 29, 0xFFFFFFFF)));  // xz's 1.5 GiB
  EXPECT_TRUE(bootimage::plausible_lzma_header(header(224, 3u << 20, ~uint64_t(0))));
  EXPECT_FALSE(bootimage::plausible_lzma_header(header(225, 1u << 20, 4096)));          // properties
  EXPECT_FALSE(bootimage::plausible_lzma_header(header(0x5D, 1u << 11, 4096)));         // dictionary too small
  EXPECT_FALSE(bootimage::plausible_lzma_header(header(0x5D, 1u << 30 | 1u << 29 | 1u << 28, 4096)));
  EXPECT_FALSE(bootimage::plausible_lzma_header(header(0x5D, (1u << 20) + 1, 4096)));   // no encoder's size
  EXPECT_FALSE(bootimage::plausible_lzma_header(header(0x5D, 5u << 20, 4096)));         // 2^n + 2^(n-2)
  EXPECT_FALSE(bootimage::plausible_lzma_header(header(0x5D, 1u << 20, 0)));            // no bytes
  EXPECT_FALSE(bootimage::plausible_lzma_header(header(0x5D, 1u << 20, uint64_t(1) << 32)));
  EXPECT_FALSE(bootimage::plausible_lzma_header(std::vector<uint8_t>(12, 0x5D)));      // shorter than a header
}

TEST(InputKind, BzipWantsItsBlockSizeDigit) {
  EXPECT_EQ(bootimage::recognise_input({'B', 'Z', 'h', '1', 0}), InputKind::Bzip2);
  EXPECT_EQ(bootimage::recognise_input({'B', 'Z', 'h', '0', 0}), InputKind::RawKernel);
  EXPECT_EQ(bootimage::recognise_input({'B', 'Z', 'h'}), InputKind::RawKernel);
}

}  // namespace
