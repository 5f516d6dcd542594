// Packing a raw kernel with lzma_alone: the header states what was asked
// for and the kernel's size, the end marker is there only when asked, and
// the SDK's decoder gives the kernel back byte for byte.
#include "mkimage/kernel_packer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/sdk_decoder.h"
#include "tests/mkimage/test_files.h"

namespace {

using bootimage::PackOptions;

// Little-endian, 0x1770 is the bytes 70 17; the headers in the table carry it from offset 5,
// filled up to eight bytes with zeros.
constexpr size_t kKernelSize = 6000;  // 0x1770

struct PackCase {
  const char* name;
  PackOptions options;
  // Byte 0 is (pb * 5 + lp) * 9 + lc; then come four bytes of dictionary size, 1 << dict_bits,
  // lowest byte first. The EndMarker case has lc 1, lp 2, pb 2: (10 + 2) * 9 + 1 = 109 = 0x6D, and
  // its 21 bits give 0x00200000, the bytes 00 00 20 00.
  std::vector<uint8_t> header;  // the 13 bytes the stream must start with
  // EndMarker where the options ask for the marker, SizeReached otherwise; the header states the
  // size in both forms.
  lzma_craft::SdkVerdict end;  // how the SDK's decoder ends on the stream
};

// The encoder's path is left at its default, so the cases differ only in what reaches the header
// and the stream's end.
PackOptions with(unsigned lc, unsigned lp, unsigned pb, unsigned dict_bits, bool end_marker) {
  PackOptions o;
  o.lc = lc;
  o.lp = lp;
  o.pb = pb;
  o.dict_bits = dict_bits;
  o.end_marker = end_marker;
  return o;
}

// Properties byte, dictionary size, and the size 6000 (0x1770), as written.
const PackCase kCases[] = {
    {"Defaults", PackOptions{}, {0x5A, 0x00, 0x00, 0x00, 0x02, 0x70, 0x17, 0, 0, 0, 0, 0, 0},
     lzma_craft::SdkVerdict::SizeReached},
    {"AllZero", with(0, 0, 0, 16, false), {0x00, 0x00, 0x00, 0x01, 0x00, 0x70, 0x17, 0, 0, 0, 0, 0, 0},
     lzma_craft::SdkVerdict::SizeReached},
    {"Classic", with(3, 0, 2, 23, false), {0x5D, 0x00, 0x00, 0x80, 0x00, 0x70, 0x17, 0, 0, 0, 0, 0, 0},
     lzma_craft::SdkVerdict::SizeReached},
    {"Largest", with(8, 4, 4, 12, false), {0xE0, 0x00, 0x10, 0x00, 0x00, 0x70, 0x17, 0, 0, 0, 0, 0, 0},
     lzma_craft::SdkVerdict::SizeReached},
    {"EndMarker", with(1, 2, 2, 21, true), {0x6D, 0x00, 0x00, 0x20, 0x00, 0x70, 0x17, 0, 0, 0, 0, 0, 0},
     lzma_craft::SdkVerdict::EndMarker},
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class KernelPacking : public testing::TestWithParam<PackCase> {};

TEST_P(KernelPacking, StatesTheSizeAndUnpacksToTheKernel) {
  const PackCase& c = GetParam();
  const std::vector<uint8_t> kernel = mkimage_test::seeded_kernel(kKernelSize, 7);
  std::ostringstream progress;
  const std::vector<uint8_t> stream = bootimage::pack_kernel(kernel, c.options, progress);

  // A shorter stream has to stop the test here, because begin() + 13 below would lie past its end.
  ASSERT_GT(stream.size(), 13u);
  EXPECT_EQ(std::vector<uint8_t>(stream.begin(), stream.begin() + 13), c.header);

  const lzma_craft::SdkResult unpacked = lzma_craft::sdk_decode(stream);
  EXPECT_EQ(unpacked.verdict, c.end);
  // data_used leaves out the 13-byte header, hence the subtraction.
  EXPECT_EQ(unpacked.data_used, stream.size() - 13) << "the stream has bytes after its end";
  EXPECT_EQ(unpacked.output, kernel);
}

INSTANTIATE_TEST_SUITE_P(Options, KernelPacking, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

TEST(KernelPacking, SaysWhatItDoesBeforeAndAfter) {
  std::ostringstream progress;
  const std::vector<uint8_t> stream =
      bootimage::pack_kernel(std::vector<uint8_t>(kKernelSize, 0x11), PackOptions{}, progress);
  const std::string said = progress.str();
  // The default options spelled out: -d25 is the 0x02000000 dictionary of the Defaults case, and
  // no -eos appears because no end marker is asked for.
  const std::string before = "mkbootimage: packing the kernel (6000 bytes) with lzma_alone -lc0 -lp0 -pb2 -d25 ...\n";
  const std::string after = "mkbootimage: packed into " + std::to_string(stream.size()) + " bytes (";
  EXPECT_EQ(said.substr(0, before.size()), before);
  EXPECT_EQ(said.substr(before.size(), after.size()), after);
  // These 17 characters follow the percentage, which stays unchecked because it depends on how
  // well the encoder does.
  EXPECT_EQ(said.substr(said.size() - 17), "% of the kernel)\n");
}

// The path names no program, so the failure comes from starting the encoder, and it must reach the
// caller as an exception, not as an empty stream.
TEST(KernelPacking, AnEncoderThatFailsIsAnError) {
  PackOptions o;
  o.encoder = "/nonexistent/lzma_alone";
  std::ostringstream progress;
  EXPECT_THROW(bootimage::pack_kernel(std::vector<uint8_t>(100, 1), o, progress), std::runtime_error);
}

}  // namespace
