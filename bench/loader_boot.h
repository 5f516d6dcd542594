// The loader's boot of a kernel: packed with the image tool's packer (at its
// default settings, or as the caller packed it), linked, booted on the emulated board from the loader's
// entry to the kernel's first instruction, and the unpacked kernel checked
// byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "emuboard/board.h"

namespace bench {

struct LoaderFigures {
  size_t kernel_bytes = 0, stream_bytes = 0, image_bytes = 0;
  uint32_t code_bytes = 0, string_bytes = 0;
  uint64_t instructions = 0;                 // from the loader's entry to the kernel's first instruction
  std::map<std::string, uint64_t> stages;    // the same, split by stage
  // The cache model's counts by the same stages; empty unless `prepare`
  // enabled the model on the board.
  std::map<std::string, emuboard::CacheCounts> cache_stages;
};

// Throws std::runtime_error when packing fails, the boot does not reach the
// kernel or the kernel in RAM differs from `kernel`. `prepare` runs on the
// board before the boot.
LoaderFigures boot_loader(const std::vector<uint8_t>& kernel,
                          const std::function<void(emuboard::Board&)>& prepare = {});

// The same for a `stream` packed from `kernel` by other means (other
// settings): linked with the loader, booted and checked as above.
LoaderFigures boot_stream(const std::vector<uint8_t>& kernel, const std::vector<uint8_t>& stream,
                          const std::function<void(emuboard::Board&)>& prepare = {});

}  // namespace bench
