// Checks the files mkbootimage wrote for one case: the ELF wrapper parses
// and holds the image as its one segment at the load address, the raw
// image equals that segment, and the image is the loader followed by the
// stream given (or a packing that unpacks to the kernel given).
#pragma once

#include <string>
#include <vector>

#include "fuzz/hostile_inputs.h"

namespace mkbootimage_campaign {

// The problems found; empty when the outputs are good.
std::vector<std::string> check_written_image(const HostileCase& c);

}  // namespace mkbootimage_campaign
