// The test kernel's report: what it was handed, on the UART, one item a line.
//
// Every line but the last is "kernel: <name>=<8 lowercase hex digits>\n"
// (the console sends a carriage return after each line feed), in this order:
//   a0 a1 a2 a3    the argument registers at entry
//   status         CP0 Status
//   cause          CP0 Cause
//   compare        CP0 Compare
//   watchlo        CP0 WatchLo (register 18, select 0)
//   watchhi        CP0 WatchHi (register 19, select 0)
//   count          CP0 Count, read after the others and before any output,
//                  so it tells how long everything before the kernel took
//   size           the image size word of the header
//   fnv1a          FNV-1a 32 over [image_start, image_start + size)
// and then the line "kernel: end\n".
#include <stdint.h>

#include "boot/cp0.h"
#include "console/console.h"
#include "testkernel/fnv1a.h"

#define STRINGIFY(x) #x
#define EXPAND_AND_STRINGIFY(x) STRINGIFY(x)
// Reads a CP0 register (select 0) by its boot/cp0.h name into out.
#define READ_CP0(reg, out) asm volatile("mfc0 %0, " EXPAND_AND_STRINGIFY(reg) : "=r"(out))

extern "C" {

extern const uint8_t image_start[];         // from the linker script
extern const uint32_t testkernel_image_size;  // the header's size word

void testkernel_main(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
  uint32_t status, cause, compare, watchlo, watchhi, count;
  READ_CP0(CP0_STATUS, status);
  READ_CP0(CP0_CAUSE, cause);
  READ_CP0(CP0_COMPARE, compare);
  READ_CP0(CP0_WATCHLO, watchlo);
  READ_CP0(CP0_WATCHHI, watchhi);
  READ_CP0(CP0_COUNT, count);

  console_printf("kernel: a0=%08x\n", a0);
  console_printf("kernel: a1=%08x\n", a1);
  console_printf("kernel: a2=%08x\n", a2);
  console_printf("kernel: a3=%08x\n", a3);
  console_printf("kernel: status=%08x\n", status);
  console_printf("kernel: cause=%08x\n", cause);
  console_printf("kernel: compare=%08x\n", compare);
  console_printf("kernel: watchlo=%08x\n", watchlo);
  console_printf("kernel: watchhi=%08x\n", watchhi);
  console_printf("kernel: count=%08x\n", count);

  const uint32_t size = testkernel_image_size;
  console_printf("kernel: size=%08x\n", size);
  console_printf("kernel: fnv1a=%08x\n", fnv1a32(image_start, size));
  console_printf("kernel: end\n");
}
}
