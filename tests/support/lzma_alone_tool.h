// Runs Debian's lzma_alone (the LZMA SDK's own command) on temporary files:
// the second reference for crafted streams, and the encoder for real ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lzma_craft {

// `lzma_alone d`: the decoded bytes, or nothing if it reports an error.
std::optional<std::vector<uint8_t>> lzma_alone_decode(const std::vector<uint8_t>& file);

// `lzma_alone e` with the given switches (e.g. "-lc0 -lp2 -pb0 -d16 -eos"):
// the .lzma file it writes. Throws std::runtime_error if it fails.
std::vector<uint8_t> lzma_alone_encode(const std::vector<uint8_t>& data, const std::string& switches = "");

}  // namespace lzma_craft
