/*
 * Names the loader stage a code address belongs to and adds up per-block counts by stage. The
 * constructor builds a table of routines and one address range for the console from the image's
 * symbols; split sends each block through of_block, which finds the routine, and of_routine, which
 * picks the stage.
 */
#include "bench/stages.h"

#include <algorithm>

#include "tests/on_board/boot_run.h"

namespace bench {

using boot_test::kLinkAddress;
using boot_test::kLoadAddress;

constexpr uint8_t kFunctionSymbol = 2;  // STT_FUNC

LoaderStages::LoaderStages(const bootimage::BootImage& image) {
  for (const elf32::Symbol& s : image.linked.symbols())
    if ((s.info & 0xF) == kFunctionSymbol && s.size > 0) routines_[s.value] = {s.value + s.size, s.name};
  for (const char* entry : {"console_printf", "lp_Print", "format_number", "console_output", "uart_putc"}) {
    const uint32_t at = image.symbol(entry);
    // One range spans all five routines, so anything linked between them counts as console too,
    // unless of_routine matches its name first.
    console_begin_ = std::min(console_begin_, at);
    console_end_ = std::max(console_end_, at + boot_test::symbol_size(image, entry));
  }
}

std::string LoaderStages::of_block(uint32_t block) const {
  // The symbols hold link addresses, so a block that ran at kLoadAddress + 0x40 is looked up as
  // kLinkAddress + 0x40.
  const uint32_t at = block < kLinkAddress ? block + (kLinkAddress - kLoadAddress) : block;
  auto it = routines_.upper_bound(at);
  // The end is exclusive: a routine at 0x100 of size 0x40 holds 0x13C but not 0x140.
  if (it == routines_.begin() || at >= (--it)->second.first) return "outside any routine";
  return of_routine(it->second.second, at);
}

std::map<std::string, uint64_t> LoaderStages::split(const std::unordered_map<uint32_t, uint64_t>& per_block) const {
  std::map<std::string, uint64_t> stages;
  for (const auto& [block, count] : per_block) stages[of_block(block)] += count;
  return stages;
}

std::string LoaderStages::of_routine(const std::string& routine, uint32_t address) const {
  if (routine == "startup") return "copy (startup)";
  if (routine.rfind("Lzma", 0) == 0 || routine == "kernel_decode" || routine == "memcpy" ||
      routine.find("unpack_kernel") != std::string::npos)
    return "unpacking";
  if (routine.find("start_kernel") != std::string::npos || routine == "kernel_jump") return "cache maintenance";
  if (address >= console_begin_ && address < console_end_) return "console";
  return "boot sequence";
}

}  // namespace bench
