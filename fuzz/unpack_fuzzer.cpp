// libFuzzer target over the loader's unpacking stage, built for the host
// from the same decoder source with AddressSanitizer and UndefinedBehavior-
// Sanitizer. The input is a payload stream: header and range-coded data.
//
// As on the board, the output window is exactly the stated size and the
// workspace exactly the decoder's counters, so any read past the input or
// write past either is caught. Any input must end in success or the data
// error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "boot/kernel_decoder.h"

namespace {

constexpr size_t kHeaderSize = 13;
// The board allows up to 0x01FFF000 bytes; a smaller window keeps runs fast.
constexpr uint32_t kLargestWindow = 1u << 20;

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The stages before unpacking refuse these streams.
  if (size < kHeaderSize || data[0] >= 225) return 0;
  const uint32_t kernel_size = le32(data + 5);
  if (kernel_size == 0 || kernel_size > kLargestWindow) return -1;

  const unsigned lc = data[0] % 9, lp = data[0] / 9 % 5, pb = data[0] / 45;
  std::vector<uint32_t> probs(kernel_decoder_workspace_words(lc, lp));
  // The exact range-coded bytes, in a buffer of their own so that a read
  // one past them is caught.
  std::vector<uint8_t> in(data + kHeaderSize, data + size);
  std::vector<uint8_t> window(kernel_size);
  const int ok = kernel_decode(lc, lp, pb, probs.data(), in.data(), in.size(), window.data(), window.size());
  if (ok != 0 && ok != 1) std::abort();
  return 0;
}
