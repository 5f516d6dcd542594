#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Decodes the range-coded data `in` into `out`, which is also the
 * dictionary, in one call, with lc, lp and pb as given and the probability
 * counters at `probs` (1984 + (768 << (lc + lp)) words, set by the decoder).
 * Returns 1 on success: out_size bytes produced or an end marker decoded;
 * 0 on a data error. */
int kernel_decode(unsigned lc, unsigned lp, unsigned pb, uint32_t* probs, const uint8_t* in,
                  size_t in_size, uint8_t* out, size_t out_size);

#ifdef __cplusplus
}
#endif
