// The payload stream's 13-byte header, as the LZMA encoder writes it:
// the properties byte (pb * 5 + lp) * 9 + lc, the dictionary size (32 bits,
// little-endian) and the unpacked size (64 bits, little-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bootimage {

constexpr size_t kStreamHeaderSize = 13;

// lc 0..8, lp 0..4, pb 0..4: every properties byte below 9 * 5 * 5.
constexpr unsigned kPropertiesLimit = 9 * 5 * 5;

// The size field of a stream whose size is not stated (it ends with a marker).
constexpr uint64_t kUnknownSize = ~uint64_t(0);

struct StreamHeader {
  uint8_t properties;
  uint32_t dictionary_size;
  uint64_t unpacked_size;

  // The properties byte's three settings (see properties_byte).
  unsigned lc() const { return properties % 9; }
  unsigned lp() const { return properties / 9 % 5; }
  unsigned pb() const { return properties / 45; }
};

constexpr uint8_t properties_byte(unsigned lc, unsigned lp, unsigned pb) {
  return uint8_t((pb * 5 + lp) * 9 + lc);
}

// The header's fields as they stand; throws std::runtime_error only when the
// stream is shorter than its header.
StreamHeader read_stream_header(const std::vector<uint8_t>& stream);

// The header, when the loader can unpack a kernel from this stream: valid
// properties, the size stated, and a kernel that ends at or below the link
// address. Throws std::runtime_error saying what is wrong and what to do.
StreamHeader check_stream_header(const std::vector<uint8_t>& stream);

// Overwrites the header's unpacked size.
void set_unpacked_size(std::vector<uint8_t>& stream, uint64_t size);

}  // namespace bootimage
