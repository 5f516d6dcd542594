#include "mkimage/stream_check.h"

#include <algorithm>

#include "boot/kernel_decoder.h"

namespace bootimage {
namespace {

// One decode into `window`, sized to the stated size beforehand.
bool decode_into(const std::vector<uint8_t>& stream, const StreamHeader& header, std::vector<uint8_t>& window) {
  std::vector<uint32_t> counters(workspace_words(header));
  return kernel_decode(header.lc(), header.lp(), header.pb(), counters.data(), stream.data() + kStreamHeaderSize,
                       stream.size() - kStreamHeaderSize, window.data(), window.size()) != 0;
}

}  // namespace

size_t workspace_words(const StreamHeader& header) {
  return kernel_decoder_workspace_words(header.lc(), header.lp());
}

// The decoder says only whether it succeeded, not how far it wrote. It
// writes the window from its start, each byte once, and reads back only
// what it wrote, so what a window held beforehand shows only in the bytes
// it did not write.

HostUnpacking unpack_on_host(const std::vector<uint8_t>& stream) {
  HostUnpacking result;
  result.header = check_stream_header(stream);

  // Two decodes into windows filled differently agree on exactly the bytes
  // written: the first byte where they differ is the first one not written.
  std::vector<uint8_t> zeros(size_t(result.header.unpacked_size), 0x00);
  std::vector<uint8_t> ones(size_t(result.header.unpacked_size), 0xFF);
  result.data_error = !decode_into(stream, result.header, zeros);
  decode_into(stream, result.header, ones);
  zeros.resize(size_t(std::mismatch(zeros.begin(), zeros.end(), ones.begin()).first - zeros.begin()));
  result.kernel = std::move(zeros);
  return result;
}

bool unpacks_to(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& kernel) {
  const StreamHeader header = check_stream_header(stream);
  if (header.unpacked_size != kernel.size()) return false;
  // Every byte of the window differs from the kernel's beforehand, so the
  // window equals the kernel afterwards only if the decoder wrote it all.
  std::vector<uint8_t> window(kernel.size());
  std::transform(kernel.begin(), kernel.end(), window.begin(), [](uint8_t b) { return uint8_t(~b); });
  return decode_into(stream, header, window) && window == kernel;
}

}  // namespace bootimage
