/*
 * Decodes the kernel straight to its load address in one call. The input begins where boot_main's
 * 13 header reads left payload_cursor, so the header must be consumed first.
 */
#include "boot/unpack.h"

#include "boot/halt.h"
#include "boot/kernel_decoder.h"
#include "boot/loader_variables.h"
#include "console/console.h"

void unpack_kernel() {
  console_printf("Decompressing kernel... ");
  // boot_main fills only words 0 to 2.
  decoder_state[3] = reinterpret_cast<uint32_t>(decoder_workspace);

  const bool ok = kernel_decode(decoder_state[0], decoder_state[1], decoder_state[2],
                                reinterpret_cast<uint32_t*>(decoder_state[3]),
                                reinterpret_cast<const uint8_t*>(payload_cursor), payload_remaining,
                                reinterpret_cast<uint8_t*>(kernel_load_address), kernel_size);
  if (!ok) {
    console_printf("failed, ");
    console_printf("data error!\n");
    halt();
  }
  console_printf("done!\n");
}
