/*
 * Reads, checks and patches the fixed header at the front of an LZMA stream, without looking at
 * the compressed data behind it. read_stream_header only needs the 13 bytes to be there;
 * check_stream_header builds on it and refuses values the loader cannot handle, each with its own
 * message.
 */
#include "mkimage/stream_header.h"

#include <stdexcept>
#include <string>

#include "config/settings.h"
#include "hostlib/hex.h"

namespace bootimage {

using hostlib::hex;
namespace {

constexpr size_t kDictionarySizeOffset = 1;
constexpr size_t kUnpackedSizeOffset = 5;

// Goes from the highest byte down, shifting in one at a time: 00 00 20 00 gives 0x20, then 0x2000,
// then 0x200000. The caller makes sure that offset + count lies within the bytes.
uint64_t read_le(const std::vector<uint8_t>& bytes, size_t offset, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; i--) value = value << 8 | bytes[offset + i];
  return value;
}

// What to do instead, for a stream that cannot be used as it is.
const char* const kPackRawKernel =
    "give the raw kernel image without --stream, and mkbootimage packs it with its size stated";

}  // namespace

StreamHeader read_stream_header(const std::vector<uint8_t>& stream) {
  if (stream.size() < kStreamHeaderSize)
    throw std::runtime_error("the LZMA stream is " + std::to_string(stream.size()) +
                             " bytes long, shorter than its 13-byte header; " + kPackRawKernel);
  return StreamHeader{stream[0], uint32_t(read_le(stream, kDictionarySizeOffset, 4)),
                      read_le(stream, kUnpackedSizeOffset, 8)};
}

StreamHeader check_stream_header(const std::vector<uint8_t>& stream) {
  const StreamHeader header = read_stream_header(stream);
  const uint64_t size = header.unpacked_size;

  // For example, lc 1, lp 2 and pb 2 give (2 * 5 + 2) * 9 + 1 = 109, which passes; 225 and above
  // fit no combination.
  if (header.properties >= kPropertiesLimit)
    throw std::runtime_error("the LZMA stream's properties byte is " + std::to_string(header.properties) +
                             ", but (pb * 5 + lp) * 9 + lc is at most 224: this is no LZMA stream with a "
                             "13-byte header; " + kPackRawKernel);
  // Tested before the high word, which is also not zero in this form; the other order would report
  // a damaged stream instead.
  if (size == kUnknownSize)
    throw std::runtime_error("the LZMA stream does not state the kernel's size (all 64 bits of the size are "
                             "set: the unknown-size form that `xz --format=lzma` writes), and the loader "
                             "needs it; " + std::string(kPackRawKernel));
  if (size >> 32 != 0)
    throw std::runtime_error("the LZMA stream states an unpacked size of " + hex(size) +
                             ": its high word is not zero, and the loader reads the low word only; "
                             "the stream is damaged or no LZMA stream; " + kPackRawKernel);
  if (size == 0)
    throw std::runtime_error("the LZMA stream states an unpacked size of 0: it holds no kernel; " +
                             std::string(kPackRawKernel));
  if (size > MAX_KERNEL_SIZE)
    throw std::runtime_error("the LZMA stream states an unpacked size of " + std::to_string(size) + " (" +
                             hex(size) + ") bytes: unpacked at " + hex(KERNEL_LOAD_ADDRESS) +
                             " the kernel would reach past the loader's link address " + hex(LINK_ADDRESS) +
                             "; it must be at most " + hex(MAX_KERNEL_SIZE) + " bytes");
  return header;
}

// Writes the low byte first: 0x200000 is stored as 00 00 20 00 00 00 00 00. The value itself is
// not checked, so a size that check_stream_header refuses can be set.
void set_unpacked_size(std::vector<uint8_t>& stream, uint64_t size) {
  read_stream_header(stream);  // throws when there is no header to change
  for (int i = 0; i < 8; i++) stream[kUnpackedSizeOffset + i] = uint8_t(size >> (8 * i));
}

}  // namespace bootimage
