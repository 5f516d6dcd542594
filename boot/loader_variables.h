// The link layout's boundaries and the loader variables. The linker script
// defines every one of these; the code only reads their addresses.
#pragma once

#include <stdint.h>

extern "C" {

extern const uint8_t payload_start[];  // the payload stream's first byte
extern const uint8_t image_end[];      // one past the boot image's last byte
extern uint32_t decoder_workspace[];   // the decoder's counters, from stack_top up

// Eight words from variables_start, in this order; startup zeroes them.
extern uint32_t payload_remaining;
extern uint32_t payload_cursor;    // address of the next payload byte
extern uint32_t decoder_state[4];  // lc, lp, pb, address of the counters
extern uint32_t kernel_size;
extern uint32_t kernel_load_address;
}
