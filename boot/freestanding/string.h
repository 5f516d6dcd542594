/* The one C library routine the LZMA SDK's decoder uses (boot/memcpy.cpp).
 * Found ahead of the cross toolchain's C library headers, which a
 * freestanding loader must not depend on. */
#ifndef BOOT_FREESTANDING_STRING_H
#define BOOT_FREESTANDING_STRING_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif
void *memcpy(void *dest, const void *src, size_t n);
#ifdef __cplusplus
}
#endif

#endif
