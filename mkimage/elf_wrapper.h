// The ELF wrapper: the boot image as the one loadable segment of an ELF file,
// at the load address and with its first byte as the entry, for boot
// monitors that load ELF files. Written here field by field, so its layout
// is ours and not whatever a linker happens to emit.
#pragma once

#include <cstdint>
#include <vector>

namespace bootimage {

// Throws std::length_error when the image is longer than fits below the
// loader's link address.
std::vector<uint8_t> make_elf_wrapper(const std::vector<uint8_t>& image);

}  // namespace bootimage
