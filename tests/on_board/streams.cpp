/*
 * Makes the compressed streams the boot tests feed to the loader, and measures how much of a
 * stream the decoder needs. Real streams go from sample_kernel through the external encoder in
 * pack; crafted ones are written symbol by symbol and can say things an encoder would not. Header
 * edits work on a copy and leave the coded data alone.
 */
#include "tests/on_board/streams.h"

#include <random>
#include <stdexcept>

#include "boot/kernel_decoder.h"
#include "tests/support/lzma_alone_tool.h"

namespace boot_test {

std::vector<uint8_t> sample_kernel(size_t size, uint32_t seed) {
  // The C++ standard fixes the output of mt19937, so a seed gives the same bytes on every host.
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(size);
  // Runs of words from a small vocabulary, with some noise: compresses 2-3x.
  for (size_t i = 0; i < size; i++)
    bytes[i] = (rng() % 4 == 0) ? uint8_t(rng()) : uint8_t("\x27\xbd\xff\xe0\x8f\xbf\x00\x1c"[(i + rng() % 2) % 8]);
  return bytes;
}

std::vector<uint8_t> pack(const std::vector<uint8_t>& kernel, const std::string& switches) {
  return lzma_craft::lzma_alone_encode(kernel, switches);
}

std::vector<uint8_t> pack_with_end_marker(const std::vector<uint8_t>& kernel, const std::string& switches) {
  std::vector<uint8_t> stream = pack(kernel, switches + " -eos");
  // Replaces the unknown size the encoder writes along with a marker. The high word becomes 0, so
  // the kernel must be smaller than 4 GiB.
  stream = with_header_word(stream, 5, uint32_t(kernel.size()));
  return with_header_word(stream, 9, 0);
}

std::vector<uint8_t> crafted(lzma_craft::Properties properties, uint64_t stated_size,
                             const std::function<void(lzma_craft::SymbolWriter&)>& symbols) {
  // The stated size is not compared with what the symbols produce, so a test can state 100 bytes
  // and write three.
  lzma_craft::SymbolWriter writer(properties);
  symbols(writer);
  lzma_craft::Header header;
  header.properties = lzma_craft::properties_byte(properties);
  header.unpacked_size = stated_size;
  return lzma_craft::lzma_file(header, writer.finish());
}

std::vector<uint8_t> with_header_word(std::vector<uint8_t> stream, size_t offset, uint32_t value) {
  // at() throws std::out_of_range if the word does not fit in the stream.
  for (int i = 0; i < 4; i++) stream.at(offset + i) = uint8_t(value >> (8 * i));
  return stream;
}

namespace {

// Decodes the first `length` bytes of the stream, header included. `length` must be at least 13,
// because the header size is subtracted from it unsigned.
bool host_decodes(const std::vector<uint8_t>& stream, size_t length) {
  const uint8_t p = stream[0];
  const unsigned lc = p % 9, lp = p / 9 % 5, pb = p / 45;
  const uint32_t size = uint32_t(stream[5] | stream[6] << 8 | stream[7] << 16 | uint32_t(stream[8]) << 24);
  std::vector<uint32_t> probs(1984 + (768u << (lc + lp)));
  std::vector<uint8_t> out(size);
  return kernel_decode(lc, lp, pb, probs.data(), stream.data() + lzma_craft::kHeaderSize,
                       length - lzma_craft::kHeaderSize, out.data(), out.size());
}

}  // namespace

// Binary search that relies on longer prefixes decoding once a shorter one does. Prefixes below lo
// fail and hi decodes: with lo 13 and hi 20, mid is 16, so a success moves hi to 16 and a failure
// moves lo to 17.
size_t needed_length(const std::vector<uint8_t>& stream) {
  if (!host_decodes(stream, stream.size())) throw std::invalid_argument("the stream does not decode at all");
  size_t lo = lzma_craft::kHeaderSize, hi = stream.size();  // hi decodes
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (host_decodes(stream, mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return hi;
}

}  // namespace boot_test
