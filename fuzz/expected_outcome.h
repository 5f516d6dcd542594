// What a boot of one stream must come to, worked out on the host: the
// header checks as the loader makes them, then the loader's own decoder
// (the same source, built for the host) over a window laid out as the
// board's memory is at that moment.
#pragma once

#include <cstdint>
#include <vector>

#include "fuzz/outcome.h"

namespace stream_campaign {

// The header fields the loader reads: the properties byte and the low word
// of the stated size.
struct LoaderHeader {
  uint8_t properties;
  uint32_t kernel_size;
  unsigned lc() const { return properties % 9; }
  unsigned lp() const { return properties / 9 % 5; }
  unsigned pb() const { return properties / 45; }
};

// The stream must be at least the header long.
LoaderHeader loader_header(const std::vector<uint8_t>& stream);

// The decoder's counters for these properties.
uint32_t decoder_counters(const LoaderHeader& header);

struct Expectation {
  Outcome outcome = Outcome::Other;
  // What the loader may write while unpacking: window_size bytes from the
  // load address and `counters` words from stack_top. Both 0 when it halts
  // before unpacking.
  uint32_t window_size = 0;
  uint32_t counters = 0;
  // The window after decoding (hand-off or data error): what the decoder
  // wrote over what was there before.
  std::vector<uint8_t> window;
};

// `image` is the boot image as placed at the load address; the rest of
// memory holds `fill`.
Expectation expected_outcome(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& image, uint8_t fill);

}  // namespace stream_campaign
