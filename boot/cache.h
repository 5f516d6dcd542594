// Cache maintenance on single 32-bit-addressed lines of the primary caches.
#pragma once

#include <stdint.h>

#include "boot/cp0.h"

inline void dcache_writeback_invalidate_line(uint32_t line) {
  asm volatile("cache %0, 0(%1)" : : "i"(CACHE_HIT_WRITEBACK_INV_D), "r"(line) : "memory");
}

inline void icache_invalidate_line(uint32_t line) {
  asm volatile("cache %0, 0(%1)" : : "i"(CACHE_HIT_INVALIDATE_I), "r"(line) : "memory");
}

// Orders the write-backs before whatever follows.
inline void sync() { asm volatile("sync" : : : "memory"); }
