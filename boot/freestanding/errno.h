/* The LZMA SDK's 7zTypes.h includes <errno.h> for error codes the decoder
 * never uses. Found ahead of the cross toolchain's C library headers, which
 * a freestanding loader must not depend on: nothing to declare. */
#ifndef BOOT_FREESTANDING_ERRNO_H
#define BOOT_FREESTANDING_ERRNO_H
#endif
