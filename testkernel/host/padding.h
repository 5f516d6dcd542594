// Pads a raw test kernel image to a chosen size with filler of a chosen
// compressibility, and sets the header's size word to the padded size, so the
// kernel's checksum runs over the whole padded image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkernel {

// What the padding is made of.
enum class FillKind {
  Zeros,   // all zero: compresses to almost nothing
  Text,    // words, spaces and line breaks: compresses like prose
  Random,  // uniformly random bytes: does not compress
  Sparse,  // zeros with a given share of random bytes scattered among them
};

struct Fill {
  FillKind kind = FillKind::Zeros;
  unsigned random_percent = 0;  // Sparse only: 0..100
};

// Parses "zeros", "text", "random" or "random:P" (P percent of the bytes
// random, the rest zero; P in 0..100). Empty when the text is none of these.
std::optional<Fill> parse_fill(const std::string& text);

// size bytes of filler; the same seed gives the same bytes.
std::vector<uint8_t> make_filler(size_t size, const Fill& fill, uint32_t seed);

// The raw image with filler appended up to total_size bytes and the size word
// set to total_size. Throws std::invalid_argument if raw lacks the test
// kernel's header, or total_size is below raw.size() or above MAX_KERNEL_SIZE.
std::vector<uint8_t> pad_test_kernel(const std::vector<uint8_t>& raw, uint32_t total_size,
                                     const Fill& fill, uint32_t seed = 1);

// The header's size word of an image (0 if the image is too short to hold it).
uint32_t image_size_word(const std::vector<uint8_t>& image);

// The checksum the kernel reports for this image: FNV-1a 32 over the first
// image_size_word bytes.
uint32_t image_checksum(const std::vector<uint8_t>& image);

}  // namespace testkernel
