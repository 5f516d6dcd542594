/*
 * Makes the kernels that the image tests work on, and reads back directories and little-endian
 * words for their checks. The test kernel is generated and packed once each, on first use, and
 * handed out by const reference, so a test that wants to change one must copy it. The word readers
 * use at(), so an offset past the end throws.
 */
#include "tests/mkimage/test_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "mkimage/kernel_packer.h"
#include "hostlib/file_bytes.h"

namespace mkimage_test {

std::vector<uint8_t> seeded_kernel(size_t size, uint32_t seed) {
  static const std::string text = "Linux version 6.1 (mipsel) #1 SMP PREEMPT ";
  // The standard fixes this generator's sequence, so a seed gives the same numbers everywhere; the
  // library's distributions would not promise that.
  std::mt19937 generator(seed);
  std::vector<uint8_t> kernel;
  while (kernel.size() < size) {
    // 16 to 127 bytes; the last stretch is cut at the requested size.
    const size_t stretch = 16 + generator() % 112;
    const bool random_bytes = generator() % 2 != 0;
    for (size_t i = 0; i < stretch && kernel.size() < size; i++)
      kernel.push_back(random_bytes ? uint8_t(generator()) : uint8_t(text[i % text.size()]));
  }
  return kernel;
}

const std::vector<uint8_t>& test_kernel() {
  static const std::vector<uint8_t> kernel = seeded_kernel(kTestKernelSize, 1);
  return kernel;
}

const std::vector<uint8_t>& packed_test_kernel() {
  static const std::vector<uint8_t> stream = [] {
    std::ostringstream progress;
    return bootimage::pack_kernel(test_kernel(), bootimage::PackOptions{}, progress);
  }();
  return stream;
}

std::set<std::string> files_in(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
    names.insert(std::filesystem::relative(entry.path(), directory).string());
  return names;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t o) {
  // Widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit an int.
  return uint32_t(b.at(o)) | uint32_t(b.at(o + 1)) << 8 | uint32_t(b.at(o + 2)) << 16 |
         uint32_t(b.at(o + 3)) << 24;
}

uint16_t le16(const std::vector<uint8_t>& b, size_t o) { return uint16_t(b.at(o) | b.at(o + 1) << 8); }

}  // namespace mkimage_test
