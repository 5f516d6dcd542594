// The loader's kernel decoder over the LZMA SDK's release 9.22: the same
// interface and outcomes as kernel_decode (boot/kernel_decoder.h), for the
// differential check. Its counters number 1846 + (768 << (lc + lp)).
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int kernel_decode_922(unsigned lc, unsigned lp, unsigned pb, uint32_t* probs, const uint8_t* in,
                      size_t in_size, uint8_t* out, size_t out_size);

#ifdef __cplusplus
}
#endif
