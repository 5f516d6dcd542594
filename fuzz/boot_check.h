// Boots one payload stream, linked into a real boot image, on the emulated
// board, and checks everything the campaign holds every boot to: how it
// ended (one of the four outcomes, with its exact console text and, for a
// halt, the PC in the halt's loop), where it wrote, which cache lines it
// maintained, and for a hand-off the registers and the kernel's bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/outcome.h"

namespace stream_campaign {

struct BootReport {
  Outcome outcome = Outcome::Other;
  std::vector<std::string> violations;  // empty when every check held
  uint64_t instructions = 0;
};

// a0..a3 as the boot monitor leaves them; the hand-off must pass them on.
BootReport check_boot(const std::vector<uint8_t>& stream, const std::array<uint32_t, 4>& boot_args);

}  // namespace stream_campaign
