// The 13-byte header of the .lzma ("alone") format: the properties byte
// (pb * 5 + lp) * 9 + lc, the dictionary size (4 bytes, little-endian) and the
// unpacked size (8 bytes, little-endian; all ones when unknown, in which case
// the stream ends with an end marker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lzma_craft {

// The literal context bits (lc), literal position bits (lp) and position bits (pb).
struct Properties {
  unsigned lc = 3;
  unsigned lp = 0;
  unsigned pb = 2;
};

constexpr uint64_t kUnknownSize = ~uint64_t{0};
constexpr size_t kHeaderSize = 13;

uint8_t properties_byte(const Properties& properties);

// Each field as it goes into the file, so a test can set any byte it likes.
struct Header {
  uint8_t properties = properties_byte(Properties{});
  uint32_t dictionary_size = 1u << 16;
  uint64_t unpacked_size = kUnknownSize;
};

std::vector<uint8_t> header_bytes(const Header& header);

// The header followed by range-coded data.
std::vector<uint8_t> lzma_file(const Header& header, const std::vector<uint8_t>& data);

}  // namespace lzma_craft
