// Makes the boot image for one payload stream: checks the stream and the
// image's length first, then links the loader with that stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mkimage/link.h"

namespace bootimage {

// The loader's code and strings: the image's bytes before payload_start.
size_t loader_length(const LoaderFiles& loader = LoaderFiles::located());

// Throws std::runtime_error, saying what is wrong, for a stream the loader
// cannot use (see check_stream_header) or an image longer than fits between
// the load address and the link address.
BootImage build_boot_image(const std::vector<uint8_t>& stream,
                           const LoaderFiles& loader = LoaderFiles::located());

}  // namespace bootimage
