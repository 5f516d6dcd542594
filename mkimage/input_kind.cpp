/*
 * Tells what kind of file some bytes are from the first few of them, and turns a kind the command
 * cannot take into an error that says what to do instead. recognise_input does the telling;
 * check_raw_kernel and check_not_foreign_format call it for the two ways input is given, return
 * quietly when the kind will do and otherwise throw std::runtime_error with the path in front.
 */
#include "mkimage/input_kind.h"

#include <stdexcept>

#include "hostlib/hex.h"
#include "mkimage/stream_header.h"

namespace bootimage {

using hostlib::hex;
namespace {

bool starts_with(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> magic) {
  if (bytes.size() < magic.size()) return false;
  size_t i = 0;
  for (uint8_t b : magic)
    if (bytes[i++] != b) return false;
  return true;
}

// 2^n or 2^n + 2^(n-1): the sizes the LZMA encoders write into the header.
bool encoder_dictionary_size(uint32_t size) {
  constexpr uint32_t kSmallest = 1u << 12, kLargest = 3u << 29;
  if (size < kSmallest || size > kLargest) return false;
  // size & -size leaves the lowest set bit. The sizes let through are that bit alone or with the
  // next one above it, which makes 3 times the bit. 0x00C00000 is 3 times 0x00400000 and passes;
  // 0x5000 is 5 times 0x1000 and does not. Size 0 has already been refused by the lower limit.
  const uint32_t lowest_bit = size & -size;
  return size == lowest_bit || size == 3 * lowest_bit;
}

// The name to suggest for the unpacked file: without the format's usual
// suffix, or with .raw added when it has none.
std::string unpacked_name(const std::string& path, const std::string& suffix) {
  const size_t slash = path.rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  // The strict comparison keeps a name that is nothing but the suffix: boot/x.gz becomes boot/x,
  // but boot/.gz becomes boot/.gz.raw, not a bare directory.
  if (path.size() > name_start + suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
    return path.substr(0, path.size() - suffix.size());
  return path + ".raw";
}

std::string unpack_first(const std::string& what, const std::string& command, const std::string& path,
                         const std::string& suffix) {
  const std::string unpacked = unpacked_name(path, suffix);
  return "it is " + what + ", not a raw kernel image; the loader boots raw bytes: unpack it first (`" + command +
         " " + path + " > " + unpacked + "`) and give " + unpacked;
}

std::string lzma_header_text(const std::vector<uint8_t>& bytes) {
  // Needs a whole header. check_raw_kernel calls this only for an LzmaStream, whose length
  // plausible_lzma_header has checked.
  const StreamHeader h = read_stream_header(bytes);
  const std::string size = h.unpacked_size == kUnknownSize ? "not stated" : std::to_string(h.unpacked_size);
  return "lc " + std::to_string(h.lc()) + ", lp " + std::to_string(h.lp()) + ", pb " + std::to_string(h.pb()) +
         ", dictionary " + hex(h.dictionary_size) + ", unpacked size " + size;
}

// What a file of another kind is, in words, for a --stream input.
std::string kind_name(InputKind kind) {
  switch (kind) {
    case InputKind::Elf: return "an ELF file";
    case InputKind::Gzip: return "a gzip file";
    case InputKind::Xz: return "an xz file";
    case InputKind::Bzip2: return "a bzip2 file";
    case InputKind::Zstd: return "a zstd file";
    case InputKind::Lz4: return "an lz4 file";
    case InputKind::UImage: return "a U-Boot image (uImage)";
    case InputKind::LzmaStream: return "an LZMA stream";
    case InputKind::RawKernel: break;
  }
  return "a raw kernel image";
}

}  // namespace

// This header has no magic number, so three fields are judged together: the properties byte, a
// dictionary size that an encoder would write, and an unpacked size that is either not stated or
// from 1 to 0xFFFFFFFF. The length comes first, because the header is read next.
bool plausible_lzma_header(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kStreamHeaderSize) return false;
  const StreamHeader h = read_stream_header(bytes);
  const bool size_plausible =
      h.unpacked_size == kUnknownSize || (h.unpacked_size >= 1 && h.unpacked_size >> 32 == 0);
  return h.properties < kPropertiesLimit && encoder_dictionary_size(h.dictionary_size) && size_plausible;
}

// The formats with a magic number are tried before the LZMA header, which is only a guess from
// plausible fields. RawKernel means that nothing matched, so empty input gets that answer too.
InputKind recognise_input(const std::vector<uint8_t>& bytes) {
  if (starts_with(bytes, {0x7F, 'E', 'L', 'F'})) return InputKind::Elf;
  if (starts_with(bytes, {0x1F, 0x8B})) return InputKind::Gzip;
  if (starts_with(bytes, {0xFD, '7', 'z', 'X', 'Z', 0x00})) return InputKind::Xz;
  // The block size digit after the three letters must be there as well, which makes a chance match
  // in a raw kernel less likely.
  if (starts_with(bytes, {'B', 'Z', 'h'}) && bytes.size() > 3 && bytes[3] >= '1' && bytes[3] <= '9')
    return InputKind::Bzip2;
  if (starts_with(bytes, {0x28, 0xB5, 0x2F, 0xFD})) return InputKind::Zstd;
  // The frame format, and the legacy format that Linux's own lz4 compression writes.
  if (starts_with(bytes, {0x04, 0x22, 0x4D, 0x18}) || starts_with(bytes, {0x02, 0x21, 0x4C, 0x18}))
    return InputKind::Lz4;
  // The uImage header's magic is stored big-endian.
  if (starts_with(bytes, {0x27, 0x05, 0x19, 0x56})) return InputKind::UImage;
  if (plausible_lzma_header(bytes)) return InputKind::LzmaStream;
  return InputKind::RawKernel;
}

// Only RawKernel returns; the other kinds set why and go on to the throw at the end.
void check_raw_kernel(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& objcopy) {
  std::string why;
  switch (recognise_input(bytes)) {
    case InputKind::RawKernel: return;
    case InputKind::Elf:
      why = "it is an ELF file (such as vmlinux), not a raw kernel image; the loader boots the raw bytes: make "
            "them with `" + objcopy + " -O binary " + path + " " + path + ".bin" + "` and give " +
            path + ".bin";
      break;
    case InputKind::Gzip: why = unpack_first("a gzip file", "gunzip -c", path, ".gz"); break;
    case InputKind::Xz: why = unpack_first("an xz file", "unxz -c", path, ".xz"); break;
    case InputKind::Bzip2: why = unpack_first("a bzip2 file", "bunzip2 -c", path, ".bz2"); break;
    case InputKind::Zstd: why = unpack_first("a zstd file", "unzstd -c", path, ".zst"); break;
    case InputKind::Lz4: why = unpack_first("an lz4 file", "unlz4 -c", path, ".lz4"); break;
    case InputKind::UImage:
      // tail counts bytes from 1, so +65 starts right after the 64-byte header.
      why = "it is a U-Boot image (uImage: a 64-byte header, then the kernel, mostly compressed), not a raw "
            "kernel image; take the kernel out (`dumpimage -l " + path + "` says what it holds; `tail -c +65 " +
            path + "` is the data), unpack it if it is compressed, and give the raw image";
      break;
    case InputKind::LzmaStream:
      why = "it starts with the 13-byte header of an LZMA stream (" + lzma_header_text(bytes) +
            "), not with a raw kernel's first instruction; give it with --stream, or unpack it (`unlzma -c " +
            path + " > " + unpacked_name(path, ".lzma") + "`) and give the raw image";
      break;
  }
  throw std::runtime_error(path + ": " + why);
}

// RawKernel passes as well, because a stream with an unusual header, say a dictionary size of
// 0x5000, is recognised as that. build_boot_image looks at the header itself through
// check_stream_header.
void check_not_foreign_format(const std::string& path, const std::vector<uint8_t>& bytes) {
  const InputKind kind = recognise_input(bytes);
  if (kind == InputKind::RawKernel || kind == InputKind::LzmaStream) return;
  throw std::runtime_error(path + ": it is " + kind_name(kind) + ", not an LZMA stream of the 13-byte-header "
                           "kind; --stream takes such a stream as it is (as `lzma_alone e` writes it); for a "
                           "kernel in another form, make the raw kernel image from it and give that without "
                           "--stream");
}

}  // namespace bootimage
