/*
 * Makes the freshly unpacked kernel fetchable as instructions, line by line, before entering it.
 */
#include "boot/handoff.h"

#include "boot/cache.h"
#include "boot/loader_variables.h"
#include "console/console.h"

void start_kernel(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
  const uint32_t entry = kernel_load_address;
  const uint32_t size = kernel_size;
  constexpr uint32_t line_mask = ~uint32_t(CACHE_LINE_SIZE - 1);

  // Every line from the kernel's first byte to its last, both included.
  uint32_t line = entry & line_mask;
  // The - 1 keeps the next line out: entry 0x80001000 with size 0x40 gives 0x80001020, not
  // 0x80001040. It needs a size above 0, which boot_main has checked.
  const uint32_t last = (entry + size - 1) & line_mask;
  for (;;) {
    dcache_writeback_invalidate_line(line);
    icache_invalidate_line(line);
    if (line == last) break;
    line += CACHE_LINE_SIZE;
  }
  sync();

  console_printf("Starting kernel at %08x...\n\n", entry);
  kernel_jump(a0, a1, a2, a3, entry);
}
