/*
 * Grows a raw test kernel to an exact size and makes its header agree. pad_test_kernel checks the
 * header and the limits, appends what make_filler produces, and then stores the new size in the
 * header; image_size_word and image_checksum read that word back to tell what the kernel should
 * report. The filler comes from a seeded generator, so the same kernel, size, fill and seed give
 * the same image.
 */
#include "testkernel/host/padding.h"

#include <random>
#include <stdexcept>

#include "config/settings.h"
#include "testkernel/fnv1a.h"
#include "testkernel/header.h"

namespace testkernel {
namespace {

uint32_t read_le32(const std::vector<uint8_t>& bytes, size_t offset) {
  return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
         uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24;
}

void write_le32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Sentences of common words, a line break after every few: text of the kind
// LZMA compresses about three to one.
void append_text(std::vector<uint8_t>& out, size_t size, std::mt19937& random) {
  static const char* const kWords[] = {
      "the",    "of",     "and",    "to",     "in",      "is",     "that",   "for",
      "it",     "as",     "with",   "was",    "on",      "be",     "by",     "this",
      "are",    "from",   "or",     "at",     "which",   "an",     "but",    "not",
      "kernel", "loader", "board",  "memory", "address", "stream", "window", "literal",
      "match",  "length", "signal", "clock",  "serial",  "line",   "byte",   "word",
      "copy",   "start",  "stop",   "state",  "model",   "range",  "bit",    "cache",
  };
  constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);
  unsigned words_on_line = 0;
  while (out.size() < size) {
    for (const char* c = kWords[random() % kWordCount]; *c != '\0' && out.size() < size; ++c)
      out.push_back(static_cast<uint8_t>(*c));
    // The size was reached in or just after a word; a separator now would make the text one byte
    // too long.
    if (out.size() == size) break;
    ++words_on_line;
    // The threshold is drawn anew after each word, from 6 to 13, so a line has at least 6 words
    // and at most 13.
    const bool line_break = words_on_line >= 6 + random() % 8;
    out.push_back(line_break ? '\n' : ' ');
    if (line_break) words_on_line = 0;
  }
}

}  // namespace

std::optional<Fill> parse_fill(const std::string& text) {
  if (text == "zeros") return Fill{FillKind::Zeros, 0};
  if (text == "text") return Fill{FillKind::Text, 0};
  if (text == "random") return Fill{FillKind::Random, 100};
  const std::string prefix = "random:";
  // "random:" with no number is refused. "random:100" is accepted but is not the same as "random":
  // it goes through the Sparse branch, which draws twice for each byte and so gives other bytes
  // for the same seed.
  if (text.compare(0, prefix.size(), prefix) != 0 || text.size() == prefix.size()) return std::nullopt;
  unsigned percent = 0;
  for (size_t i = prefix.size(); i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    percent = percent * 10 + static_cast<unsigned>(text[i] - '0');
    // Checked at each digit, so a long number is refused before it can overflow.
    if (percent > 100) return std::nullopt;
  }
  return Fill{FillKind::Sparse, percent};
}

std::vector<uint8_t> make_filler(size_t size, const Fill& fill, uint32_t seed) {
  // The standard fixes this generator's output for a given seed, so the bytes do not depend on the
  // library. Adding or reordering draws changes the images.
  std::mt19937 random(seed);
  std::vector<uint8_t> out;
  out.reserve(size);
  switch (fill.kind) {
    case FillKind::Zeros:
      out.resize(size, 0);
      break;
    case FillKind::Text:
      append_text(out, size, random);
      break;
    case FillKind::Random:
      while (out.size() < size) out.push_back(static_cast<uint8_t>(random()));
      break;
    case FillKind::Sparse:
      while (out.size() < size) {
        // At 0 percent no byte is random and at 100 percent each one is. A random byte can itself
        // be zero, so the share of nonzero bytes is slightly lower than asked.
        const bool is_random = random() % 100 < fill.random_percent;
        out.push_back(is_random ? static_cast<uint8_t>(random()) : 0);
      }
      break;
  }
  return out;
}

std::vector<uint8_t> pad_test_kernel(const std::vector<uint8_t>& raw, uint32_t total_size,
                                     const Fill& fill, uint32_t seed) {
  // The length is tested first because read_le32 does not check its bounds.
  if (raw.size() < TESTKERNEL_HEADER_SIZE || read_le32(raw, TESTKERNEL_MAGIC_OFFSET) != TESTKERNEL_MAGIC)
    throw std::invalid_argument("not a test kernel image: no header magic");
  // Without this the subtraction below would wrap round to a huge filler size. Equal sizes are
  // fine and add no filler.
  if (total_size < raw.size())
    throw std::invalid_argument("the padded size is smaller than the kernel itself");
  if (total_size > MAX_KERNEL_SIZE)
    throw std::invalid_argument("the padded size is above the largest kernel the loader takes");

  std::vector<uint8_t> image = raw;
  const std::vector<uint8_t> filler = make_filler(total_size - raw.size(), fill, seed);
  image.insert(image.end(), filler.begin(), filler.end());
  // The raw image's size word does not count the padding. It is replaced before any checksum is
  // taken, since the word is itself among the bytes hashed.
  write_le32(image, TESTKERNEL_SIZE_OFFSET, total_size);
  return image;
}

uint32_t image_size_word(const std::vector<uint8_t>& image) {
  // An image too short to hold the word counts as size 0, and image_checksum then returns the hash
  // of no bytes, 0x811C9DC5.
  if (image.size() < TESTKERNEL_SIZE_OFFSET + 4) return 0;
  return read_le32(image, TESTKERNEL_SIZE_OFFSET);
}

uint32_t image_checksum(const std::vector<uint8_t>& image) {
  const uint32_t size = image_size_word(image);
  // The hash covers as many bytes as the size word says, not the whole vector, so a larger word
  // would read past the end.
  if (size > image.size()) throw std::invalid_argument("the size word runs past the image");
  return fnv1a32(image.data(), size);
}

}  // namespace testkernel
