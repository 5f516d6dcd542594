#include "mkimage/stream_check.h"

#include <algorithm>

#include "boot/kernel_decoder.h"

namespace bootimage {
namespace {

// One decode into a window that holds `fill` beforehand.
bool decode_into(const std::vector<uint8_t>& stream, const StreamHeader& header, uint8_t fill,
                 std::vector<uint8_t>& window) {
  window.assign(size_t(header.unpacked_size), fill);
  std::vector<uint32_t> counters(workspace_words(header));
  return kernel_decode(header.lc(), header.lp(), header.pb(), counters.data(),
                       stream.data() + kStreamHeaderSize, stream.size() - kStreamHeaderSize, window.data(),
                       window.size()) != 0;
}

}  // namespace

size_t workspace_words(const StreamHeader& header) {
  return kernel_decoder_workspace_words(header.lc(), header.lp());
}

HostUnpacking unpack_on_host(const std::vector<uint8_t>& stream) {
  HostUnpacking result;
  result.header = check_stream_header(stream);

  // The decoder says only whether it succeeded, not how far it wrote. It
  // writes the window from its start, each byte once, and reads back only
  // what it wrote, so two decodes into windows filled differently agree on
  // exactly the bytes written: the first byte where they differ is the
  // first one it did not write.
  std::vector<uint8_t> zeros, ones;
  const bool ok = decode_into(stream, result.header, 0x00, zeros);
  decode_into(stream, result.header, 0xFF, ones);
  result.data_error = !ok;
  result.produced = size_t(std::mismatch(zeros.begin(), zeros.end(), ones.begin()).first - zeros.begin());
  zeros.resize(result.produced);
  result.kernel = std::move(zeros);
  return result;
}

}  // namespace bootimage
