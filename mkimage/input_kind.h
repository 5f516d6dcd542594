// Recognising what the input file is, by its first bytes: a raw kernel
// image (what the loader boots), or a file of another kind that is given
// by mistake: an ELF file, a compressed file, a U-Boot image, an LZMA
// stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bootimage {

enum class InputKind {
  RawKernel,   // none of those below: the bytes to run
  Elf,
  Gzip,
  Xz,
  Bzip2,
  Zstd,
  Lz4,
  UImage,
  LzmaStream,  // a 13-byte LZMA header that an encoder could have written
};

InputKind recognise_input(const std::vector<uint8_t>& bytes);

// Whether these 13 bytes can be the header of an LZMA stream from a real
// encoder: properties below 225, a dictionary size of 2^n or 2^n + 2^(n-1)
// from 4 KiB to 1.5 GiB, and a stated size from 1 to 2^32 - 1 or all ones.
// A raw MIPS kernel starts with instructions, which never read so.
bool plausible_lzma_header(const std::vector<uint8_t>& bytes);

// Throws std::runtime_error, naming `path`, what the file is and what to
// give instead, unless it is a raw kernel image. `objcopy` is the cross
// objcopy, for the command that makes the raw image from an ELF file.
void check_raw_kernel(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& objcopy);

// Throws std::runtime_error, naming `path`, for a file given with --stream
// that is plainly a file of another kind (an ELF file, a gzip file...).
// None of their magic numbers reads as the header of a real encoder's
// stream, so no stream is taken for one of them.
void check_not_foreign_format(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace bootimage
