/*
 * Serializes the header by shifting values, so the byte order is the same on any host, and puts it
 * in front of the coded data without checking one against the other.
 */
#include "tests/support/lzma_header.h"

namespace lzma_craft {

// No range check here: lc 8, lp 4, pb 4 give (4 * 5 + 4) * 9 + 8 = 224.
uint8_t properties_byte(const Properties& properties) {
  return static_cast<uint8_t>((properties.pb * 5 + properties.lp) * 9 + properties.lc);
}

std::vector<uint8_t> header_bytes(const Header& header) {
  std::vector<uint8_t> bytes = {header.properties};
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(header.dictionary_size >> (8 * i)));
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(header.unpacked_size >> (8 * i)));
  return bytes;
}

std::vector<uint8_t> lzma_file(const Header& header, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> file = header_bytes(header);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

}  // namespace lzma_craft
