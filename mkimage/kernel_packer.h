// Packs a raw kernel image into the payload stream with the LZMA SDK's
// encoder, lzma_alone, with the kernel's size stated in the header.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace bootimage {

struct PackOptions {
  unsigned lc = 1;          // literal context bits, 0..8
  unsigned lp = 2;          // literal position bits, 0..4
  unsigned pb = 2;          // position bits, 0..4
  unsigned dict_bits = 21;  // dictionary of 2^dict_bits bytes, 12..30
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
