/*
 * Boots vmlinuz as an ELF program on the emulated board until it runs an instruction in the range
 * the raw kernel fills, then checks RAM there against that kernel. Tracing and the caller's
 * `prepare` are set up before the boot so that they cover it from its first instruction. The
 * figures are read from the result and the board only once both checks have passed.
 */
#include "bench/self_decompressor_boot.h"

#include <stdexcept>

#include "elf32/elf32_file.h"

namespace bench {

constexpr uint32_t kPtLoad = 1;
constexpr uint64_t kBudget = 8'000'000'000ull;

SelfDecompressorFigures boot_self_decompressor(const std::vector<uint8_t>& vmlinuz,
                                               const std::vector<uint8_t>& kernel,
                                               const std::function<void(emuboard::Board&)>& prepare) {
  const elf32::File elf(vmlinuz);
  emuboard::Board board;
  const uint32_t entry = board.load_elf(vmlinuz);
  // Everything it loads may hold code: record the cache maintenance and CP0
  // writes it does, to see what it asks of the board.
  for (const elf32::Segment& s : elf.segments())
    if (s.type == kPtLoad) board.trace_cache_ops(s.vaddr, s.vaddr + s.memsz);
  if (prepare) prepare(board);

  const emuboard::AddressRange kernel_range{kMaltaKernelAddress, kMaltaKernelAddress + uint32_t(kernel.size())};
  // The run stops at the first instruction inside this range, so an entry within it would end the
  // boot before anything was unpacked.
  if (kernel_range.holds(entry)) throw std::runtime_error("the vmlinuz's entry lies where the kernel unpacks");
  emuboard::StopConditions stop;
  stop.stop_in = kernel_range;
  stop.budget = kBudget;
  const emuboard::RunResult r = board.boot(entry, {}, stop);
  if (r.reason != emuboard::StopReason::StopAddress)
    throw std::runtime_error("the vmlinuz did not reach the kernel: " + r.detail);
  if (board.read(kMaltaKernelAddress, kernel.size()) != kernel)
    throw std::runtime_error("the kernel the vmlinuz unpacked differs from the raw image");

  SelfDecompressorFigures f;
  f.entry = entry;
  f.kernel_entry = r.pc;
  f.instructions = r.instructions;
  for (const emuboard::CacheEvent& e : board.cache_events())
    if (e.kind == emuboard::CacheEvent::Cache) f.cache_operations++;
  for (const emuboard::Cp0Event& e : board.cp0_events())
    if (e.kind == emuboard::Cp0Event::Mtc0) f.cp0_writes++;
  f.console = board.console_text();
  // The per-block counts are summed whole; with none recorded, f.cache keeps its initial value.
  for (const auto& [block, counts] : board.cache_counts()) f.cache += counts;
  return f;
}

}  // namespace bench
