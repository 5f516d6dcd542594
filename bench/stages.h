// Which stage of the loader's boot each executed basic block belongs to:
// the copy, the unpacking, the cache maintenance, the console or the rest of
// the boot sequence, by the routine of the linked loader that holds it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "mkimage/link.h"

namespace bench {

// Sums counts kept per basic-block start (instructions, or anything else
// counted that way) by stage. Blocks run at the load address, before the
// copy, are taken at their link address.
std::map<std::string, uint64_t> split_by_stage(const bootimage::BootImage& image,
                                               const std::unordered_map<uint32_t, uint64_t>& per_block);

}  // namespace bench
