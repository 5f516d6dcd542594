// Payload streams for the boot tests: real encoder output and crafted ones.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/lzma_header.h"
#include "tests/support/lzma_writer.h"

namespace boot_test {

// Bytes of a fixed seed that compress somewhat, like code and data.
std::vector<uint8_t> sample_kernel(size_t size, uint32_t seed = 1);

// `lzma_alone e` with the example image's settings unless told otherwise;
// the size stated, no end marker unless the switches ask for one.
std::vector<uint8_t> pack(const std::vector<uint8_t>& kernel,
                          const std::string& switches = "-lc1 -lp2 -pb2 -d21");

// The same with an end marker after the data; the size is stated too
// (lzma_alone itself states none when it writes a marker).
std::vector<uint8_t> pack_with_end_marker(const std::vector<uint8_t>& kernel,
                                          const std::string& switches = "-lc1 -lp2 -pb2 -d21");

// A stream written symbol by symbol, its header stating `stated_size`.
std::vector<uint8_t> crafted(lzma_craft::Properties properties, uint64_t stated_size,
                             const std::function<void(lzma_craft::SymbolWriter&)>& symbols);

// The stream with the header field at `offset` (1: dictionary size, 5: low
// size word, 9: high size word) set to `value`.
std::vector<uint8_t> with_header_word(std::vector<uint8_t> stream, size_t offset, uint32_t value);

// How many bytes of the stream the loader's decoder needs to succeed: the
// shortest prefix that still decodes (the boot core's decoder, built for the host).
size_t needed_length(const std::vector<uint8_t>& stream);

}  // namespace boot_test
