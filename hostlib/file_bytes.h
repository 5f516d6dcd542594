// Whole files as bytes, on the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace file_bytes {

// Throws std::runtime_error naming the file when it cannot be read.
std::vector<uint8_t> read(const std::string& path);

// Throws std::runtime_error naming the file when it cannot be written whole.
void write(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace file_bytes
