// Links the loader with one payload stream into a boot image: the link
// fixes payload_start, image_end and everything placed above the image, so
// every boot image is linked as a whole, never appended to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf32/elf32_file.h"
#include "mkimage/loader_files.h"

namespace bootimage {

struct BootImage {
  std::vector<uint8_t> bytes;  // from the link address up to image_end
  elf32::File linked;          // the link's output, for its symbols

  uint32_t symbol(const std::string& name) const { return linked.symbol(name); }
};

// Throws std::runtime_error, saying what is wrong, when the stream is
// shorter than its 13-byte header or the link fails (an image too long).
BootImage link_boot_image(const std::vector<uint8_t>& stream,
                          const LoaderFiles& loader = LoaderFiles::located());

}  // namespace bootimage
