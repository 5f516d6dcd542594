#include "mkimage/build_image.h"

#include <stdexcept>
#include <string>

#include "config/settings.h"
#include "hostlib/hex.h"
#include "mkimage/stream_header.h"

namespace bootimage {

using hostlib::hex;
namespace {

// A header-only stream, for measuring the loader: its contents do not matter.
std::vector<uint8_t> header_only_stream() {
  std::vector<uint8_t> stream(kStreamHeaderSize, 0);
  stream[0] = properties_byte(1, 2, 2);
  return stream;
}

std::string image_too_long(size_t loader, size_t stream) {
  return "the boot image would be " + std::to_string(loader + stream) + " bytes (the loader " +
         std::to_string(loader) + ", the stream " + std::to_string(stream) + "), longer than the " +
         std::to_string(MAX_IMAGE_SIZE) + " (" + hex(MAX_IMAGE_SIZE) + ") bytes that fit from " +
         hex(KERNEL_LOAD_ADDRESS) + " up to the loader's link address " + hex(LINK_ADDRESS) +
         "; the kernel must pack smaller";
}

}  // namespace

size_t loader_length(const LoaderFiles& loader) {
  // payload_start does not depend on the stream linked after it.
  const BootImage measure = link_boot_image(header_only_stream(), loader);
  return measure.symbol("payload_start") - LINK_ADDRESS;
}

BootImage build_boot_image(const std::vector<uint8_t>& stream, const LoaderFiles& loader) {
  check_stream_header(stream);
  // Checked here so that the linker's own check of the same limit never has
  // to be the one that speaks.
  const size_t code_and_strings = loader_length(loader);
  if (code_and_strings + stream.size() > MAX_IMAGE_SIZE)
    throw std::runtime_error(image_too_long(code_and_strings, stream.size()));

  BootImage image = link_boot_image(stream, loader);
  if (image.bytes.size() != code_and_strings + stream.size())
    throw std::runtime_error("the linked boot image is " + std::to_string(image.bytes.size()) +
                             " bytes, not the loader's " + std::to_string(code_and_strings) +
                             " and the stream's " + std::to_string(stream.size()));
  return image;
}

}  // namespace bootimage
