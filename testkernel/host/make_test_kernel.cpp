// make-test-kernel: pads the raw test kernel to a chosen size with filler of
// a chosen compressibility and sets its size word, so the kernel checksums
// the whole padded image. Prints the size and the checksum the kernel will
// report.
//
//   make-test-kernel <testkernel.bin> <output> <total-size> <fill> [seed]
//
// total-size: bytes, decimal or 0x-hex, optionally with a K or M suffix.
// fill: zeros | text | random | random:P (P percent random bytes among zeros).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "testkernel/host/padding.h"
#include "hostlib/file_bytes.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: make-test-kernel <testkernel.bin> <output> <total-size> <fill> [seed]\n"
               "  total-size  bytes: decimal or 0x-hex, optional K or M suffix\n"
               "  fill        zeros | text | random | random:P (P%% random bytes among zeros)\n");
  return 2;
}

bool parse_size(const std::string& text, uint64_t& size) {
  char* end = nullptr;
  size = std::strtoull(text.c_str(), &end, 0);
  if (end == text.c_str()) return false;
  const std::string suffix = end;
  if (suffix == "K") size <<= 10;
  else if (suffix == "M") size <<= 20;
  else if (!suffix.empty()) return false;
  return size <= UINT32_MAX;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return usage();
  uint64_t total_size = 0;
  if (!parse_size(argv[3], total_size)) return usage();
  const std::optional<testkernel::Fill> fill = testkernel::parse_fill(argv[4]);
  if (!fill) return usage();
  uint32_t seed = 1;
  if (argc == 6) seed = static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 0));

  try {
    const std::vector<uint8_t> image = testkernel::pad_test_kernel(
        file_bytes::read(argv[1]), static_cast<uint32_t>(total_size), *fill, seed);
    file_bytes::write(argv[2], image);
    std::printf("size=%08x fnv1a=%08x\n", testkernel::image_size_word(image),
                testkernel::image_checksum(image));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-test-kernel: %s\n", e.what());
    return 1;
  }
  return 0;
}
