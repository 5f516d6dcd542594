// The kernel's own boot file, vmlinuz: an ELF program that unpacks the
// kernel from the XZ stream it carries to the kernel's link address and
// jumps to the kernel's entry. Booted on the emulated board from its ELF
// entry to the first instruction it runs in the unpacked kernel, which is
// what the loader is weighed against.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "emuboard/board.h"

namespace bench {

// Where Debian's kernel for the Malta board is linked, and so where its
// vmlinuz unpacks it.
constexpr uint32_t kMaltaKernelAddress = 0x80100000;

struct SelfDecompressorFigures {
  uint32_t entry = 0;           // vmlinuz's ELF entry
  uint32_t kernel_entry = 0;    // the first instruction it ran in the kernel
  uint64_t instructions = 0;    // from its entry to there
  size_t cache_operations = 0;  // CACHE instructions it ran
  size_t cp0_writes = 0;        // MTC0 instructions it ran
  std::string console;          // what it sent to the board's UART
  // The cache model's counts over the whole boot (the file has no symbols
  // to split it by); all zero unless `prepare` enabled the model.
  emuboard::CacheCounts cache;
};

// Throws std::runtime_error when the file is no ELF program for the board,
// the run ends anywhere but in the kernel or RAM from kMaltaKernelAddress
// differs from `kernel`. `prepare` runs on the board before the boot.
SelfDecompressorFigures boot_self_decompressor(const std::vector<uint8_t>& vmlinuz,
                                               const std::vector<uint8_t>& kernel,
                                               const std::function<void(emuboard::Board&)>& prepare = {});

}  // namespace bench
