// Unpacking on the host with the loader's decoder: how far a stream gets,
// and whether it gives a kernel back exactly, also where the window's
// earlier contents would happen to match the bytes the stream leaves out.
#include "mkimage/stream_check.h"

#include <gtest/gtest.h>

#include "tests/mkimage/test_files.h"
#include "tests/support/lzma_writer.h"

namespace {

using bootimage::unpack_on_host;
using bootimage::unpacks_to;
using mkimage_test::packed_test_kernel;
using mkimage_test::test_kernel;

std::vector<uint8_t> bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// "abc", then the end marker, in a stream that states six bytes.
std::vector<uint8_t> abc_then_end_marker() {
  lzma_craft::SymbolWriter writer;
  writer.literals("abc");
  writer.end_marker();
  lzma_craft::Header header;
  header.unpacked_size = 6;
  return lzma_craft::lzma_file(header, writer.finish());
}

// "kernel", then a match from before the window's start: a data error.
std::vector<uint8_t> match_before_the_start() {
  lzma_craft::SymbolWriter writer;
  writer.literals("kernel");
  writer.match(7, 2);
  lzma_craft::Header header;
  header.unpacked_size = 64;
  return lzma_craft::lzma_file(header, writer.finish());
}

TEST(HostUnpacking, AWholeStreamGivesItsKernel) {
  const bootimage::HostUnpacking u = unpack_on_host(packed_test_kernel());
  EXPECT_FALSE(u.data_error);
  EXPECT_FALSE(u.ended_early());
  EXPECT_EQ(u.kernel, test_kernel());
  EXPECT_TRUE(unpacks_to(packed_test_kernel(), test_kernel()));
}

TEST(HostUnpacking, AnEarlyEndMarkerGivesTheBytesBeforeIt) {
  const bootimage::HostUnpacking u = unpack_on_host(abc_then_end_marker());
  EXPECT_FALSE(u.data_error);
  EXPECT_TRUE(u.ended_early());
  EXPECT_EQ(u.kernel, bytes("abc"));
}

TEST(HostUnpacking, ADataErrorGivesTheBytesBeforeIt) {
  const bootimage::HostUnpacking u = unpack_on_host(match_before_the_start());
  EXPECT_TRUE(u.data_error);
  EXPECT_EQ(u.kernel, bytes("kernel"));
}

TEST(UnpacksTo, OnlyTheKernelItHoldsWhole) {
  std::vector<uint8_t> other = test_kernel();
  other.back() ^= 1;
  EXPECT_FALSE(unpacks_to(packed_test_kernel(), other));
  EXPECT_FALSE(unpacks_to(packed_test_kernel(), std::vector<uint8_t>(test_kernel().begin(), test_kernel().end() - 1)));

  // The three bytes after "abc" are never written, whatever they would be.
  for (const std::vector<uint8_t>& kernel : {bytes(std::string("abc\0\0\0", 6)), bytes("abc\xFF\xFF\xFF"), bytes("abcabc")})
    EXPECT_FALSE(unpacks_to(abc_then_end_marker(), kernel));
  std::vector<uint8_t> kernel_then_zeros = bytes("kernel");
  kernel_then_zeros.resize(64);
  EXPECT_FALSE(unpacks_to(match_before_the_start(), kernel_then_zeros));
}

}  // namespace
