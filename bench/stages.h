// Which stage of the loader's boot each executed basic block belongs to:
// the copy, the unpacking, the cache maintenance, the console or the rest of
// the boot sequence, by the routine of the linked loader that holds it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "mkimage/link.h"

namespace bench {

class LoaderStages {
 public:
  explicit LoaderStages(const bootimage::BootImage& image);

  // The stage of the basic block that starts at `block`. Blocks run at the
  // load address, before the copy, are taken at their link address.
  std::string of_block(uint32_t block) const;

  // Sums counts kept per basic-block start (the board's profile, or
  // anything else it counts that way) by stage.
  std::map<std::string, uint64_t> split(const std::unordered_map<uint32_t, uint64_t>& per_block) const;

 private:
  std::string of_routine(const std::string& routine, uint32_t address) const;

  std::map<uint32_t, std::pair<uint32_t, std::string>> routines_;  // start -> (end, name)
  // The console's routines, its own static helpers among them, lie
  // together: the console library is linked last.
  uint32_t console_begin_ = UINT32_MAX, console_end_ = 0;
};

}  // namespace bench
