// The payload stream's 13-byte header, as the LZMA encoder writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bootimage {

constexpr size_t kStreamHeaderSize = 13;

}  // namespace bootimage
