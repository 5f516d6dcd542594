/*
 * Predicts how a boot of one stream ends by decoding its header, applying the halt checks in turn,
 * and running the decoder over a simulated memory window. A halt returns early with an empty
 * window.
 */
#include "fuzz/expected_outcome.h"

#include <algorithm>

#include "boot/kernel_decoder.h"
#include "config/settings.h"
#include "mkimage/stream_header.h"

namespace stream_campaign {
namespace {

// The size follows the properties byte and the four-byte dictionary size.
constexpr size_t kKernelSizeOffset = 5;

}  // namespace

LoaderHeader loader_header(const std::vector<uint8_t>& stream) {
  const uint8_t* size = stream.data() + kKernelSizeOffset;
  // Little-endian: bytes 00 10 00 00 give 0x1000.
  return LoaderHeader{stream.at(0), uint32_t(size[0]) | uint32_t(size[1]) << 8 | uint32_t(size[2]) << 16 |
                                        uint32_t(size[3]) << 24};
}

uint32_t decoder_counters(const LoaderHeader& header) {
  return uint32_t(kernel_decoder_workspace_words(header.lc(), header.lp()));
}

Expectation expected_outcome(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& image, uint8_t fill) {
  Expectation e;
  const LoaderHeader header = loader_header(stream);
  // Tested before the size, so a header bad in both ends in PropertiesHalt.
  if (header.properties >= bootimage::kPropertiesLimit) {
    e.outcome = Outcome::PropertiesHalt;
    return e;
  }
  // Also bounds the window allocated below; MAX_KERNEL_SIZE itself passes.
  if (header.kernel_size == 0 || header.kernel_size > MAX_KERNEL_SIZE) {
    e.outcome = Outcome::SizeHalt;
    return e;
  }
  e.window_size = header.kernel_size;
  e.counters = decoder_counters(header);

  // The window starts out holding the loaded image, then the fill.
  e.window.assign(e.window_size, fill);
  // An image longer than the window is cut to fit.
  std::copy_n(image.begin(), std::min(image.size(), e.window.size()), e.window.begin());
  std::vector<uint32_t> counters(e.counters);
  const bool ok = kernel_decode(header.lc(), header.lp(), header.pb(), counters.data(), stream.data() + bootimage::kStreamHeaderSize,
                                stream.size() - bootimage::kStreamHeaderSize, e.window.data(), e.window.size());
  e.outcome = ok ? Outcome::HandOff : Outcome::DataErrorHalt;
  return e;
}

}  // namespace stream_campaign
