#include "bench/stages.h"

#include <algorithm>
#include <utility>

#include "tests/on_board/boot_run.h"

namespace bench {
namespace {

using boot_test::kLinkAddress;
using boot_test::kLoadAddress;

constexpr uint8_t kFunctionSymbol = 2;  // STT_FUNC

// The stage of a routine. The console's routines, its own static helpers
// among them, lie together: the console library is linked last.
class Stages {
 public:
  explicit Stages(const bootimage::BootImage& image) {
    for (const char* entry : {"console_printf", "lp_Print", "format_number", "console_output", "uart_putc"}) {
      const uint32_t at = image.symbol(entry);
      console_begin_ = std::min(console_begin_, at);
      console_end_ = std::max(console_end_, at + boot_test::symbol_size(image, entry));
    }
  }

  std::string of(const std::string& routine, uint32_t address) const {
    if (routine == "startup") return "copy (startup)";
    if (routine.rfind("Lzma", 0) == 0 || routine == "kernel_decode" || routine == "memcpy" ||
        routine.find("unpack_kernel") != std::string::npos)
      return "unpacking";
    if (routine.find("start_kernel") != std::string::npos || routine == "kernel_jump") return "cache maintenance";
    if (address >= console_begin_ && address < console_end_) return "console";
    return "boot sequence";
  }

 private:
  uint32_t console_begin_ = UINT32_MAX, console_end_ = 0;
};

}  // namespace

std::map<std::string, uint64_t> split_by_stage(const bootimage::BootImage& image,
                                               const std::unordered_map<uint32_t, uint64_t>& per_block) {
  std::map<uint32_t, std::pair<uint32_t, std::string>> routines;  // start -> (end, name)
  for (const elf32::Symbol& s : image.linked.symbols())
    if ((s.info & 0xF) == kFunctionSymbol && s.size > 0) routines[s.value] = {s.value + s.size, s.name};
  const Stages stages(image);

  std::map<std::string, uint64_t> split;
  for (const auto& [block, count] : per_block) {
    const uint32_t at = block < kLinkAddress ? block + (kLinkAddress - kLoadAddress) : block;
    auto it = routines.upper_bound(at);
    std::string stage = "outside any routine";
    if (it != routines.begin() && at < (--it)->second.first) stage = stages.of(it->second.second, at);
    split[stage] += count;
  }
  return split;
}

}  // namespace bench
