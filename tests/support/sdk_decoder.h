// The LZMA SDK's decoder (LzmaDec.c as Debian's lzma-dev installs it, built
// for the host), run over a whole .lzma file: the reference that crafted
// streams and the loader's results are checked against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace lzma_craft {

// How the SDK's decoder ended.
enum class SdkVerdict {
  EndMarker,    // found the end marker (with a known size: right at the size)
  SizeReached,  // produced the header's unpacked size; no end marker
  OutputFull,   // unknown size and no end marker within the output limit
  InputEnd,     // the data ended before the stream did
  DataError,    // an impossible symbol (a distance before the start, a bad first byte...)
  Unsupported,  // the properties byte is above 224
  Other,
};
const char* to_string(SdkVerdict verdict);
std::ostream& operator<<(std::ostream& out, SdkVerdict verdict);

struct SdkResult {
  SdkVerdict verdict = SdkVerdict::Other;
  std::vector<uint8_t> output;  // what it produced, also when it failed
  size_t data_used = 0;         // range-coded bytes it took (after the header)
};

// Decodes with a known unpacked size exactly that many bytes, requiring the
// stream to end there (with or without an end marker); with an unknown size
// (or one above output_limit) until the end marker, at most output_limit bytes.
SdkResult sdk_decode(const std::vector<uint8_t>& file, size_t output_limit = size_t{1} << 24);

}  // namespace lzma_craft
