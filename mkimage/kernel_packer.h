// Packs a raw kernel image into the payload stream with the LZMA SDK's
// encoder, lzma_alone, with the kernel's size stated in the header.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace bootimage {

// The defaults were chosen by measuring a real kernel (bench/packing_sweep):
// with lc 0 and lp 0 the decoder's counters take 11 KB, a third of the L1
// data cache, and its boot takes the fewest estimated cycles; pb 2 packs
// 2.6% smaller than pb 0 at 0.1% more instructions. A 32 MiB dictionary
// reaches back over any kernel the loader takes; the encoder allocates no
// more than the kernel needs, and the loader ignores the size.
struct PackOptions {
  unsigned lc = 0;          // literal context bits, 0..8
  unsigned lp = 0;          // literal position bits, 0..4
  unsigned pb = 2;          // position bits, 0..4
  unsigned dict_bits = 25;  // dictionary of 2^dict_bits bytes, 12..30
  bool end_marker = false;  // an end-of-stream marker after the data
  std::string encoder = default_encoder();

  static std::string default_encoder();
};

// The encoder's command line for these options, without the file names.
std::vector<std::string> encoder_switches(const PackOptions& options);

// Throws std::runtime_error when the encoder fails or writes a header other
// than these options and this kernel ask for. Tells `progress` what it does.
std::vector<uint8_t> pack_kernel(const std::vector<uint8_t>& kernel, const PackOptions& options,
                                 std::ostream& progress);

}  // namespace bootimage
