#pragma once

#include <stdint.h>

// Makes the caches coherent over the kernel, announces it and jumps to it
// with the boot arguments in a0..a3.
[[noreturn]] void start_kernel(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3);

// Enters the kernel at `entry` with a0..a3 as passed (kernel_jump.S).
extern "C" [[noreturn]] void kernel_jump(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3,
                                         uint32_t entry);
