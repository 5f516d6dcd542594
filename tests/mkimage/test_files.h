// Small helpers for the image tool's tests: test kernels and files.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace mkimage_test {

// A kernel-like test image from a fixed seed: stretches of repeated text
// among random bytes, so that it packs somewhat but not to nothing.
std::vector<uint8_t> seeded_kernel(size_t size, uint32_t seed);

// The test kernel: 4096 (0x1000) bytes from seed 1, so that one byte of the
// stated size is non-zero.
constexpr size_t kTestKernelSize = 0x1000;
const std::vector<uint8_t>& test_kernel();

// The test kernel packed with the default options, once per test program.
const std::vector<uint8_t>& packed_test_kernel();


// The paths below a directory, relative to it, hidden ones too.
std::set<std::string> files_in(const std::string& directory);

// A 32-bit little-endian word of a byte vector.
uint32_t le32(const std::vector<uint8_t>& bytes, size_t offset);
uint16_t le16(const std::vector<uint8_t>& bytes, size_t offset);

}  // namespace mkimage_test
