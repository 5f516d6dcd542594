/*
 * The test kernel's image header and stack, named once. Included by its
 * start-up code, its linker script and C++ on both sides (the host's padding
 * tool patches the size field), so it holds preprocessor numbers only.
 *
 * The image, at KERNEL_LOAD_ADDRESS, entered at its first byte:
 *   +0x00  b entry             step over the header
 *   +0x04  nop                 the branch's delay slot
 *   +0x08  TESTKERNEL_MAGIC    marks a test kernel image
 *   +0x0C  image size          bytes from +0x00 to the end of the padding
 *   +0x10  entry               the start-up code, then the program, then padding
 */
#ifndef TESTKERNEL_HEADER_H
#define TESTKERNEL_HEADER_H

#define TESTKERNEL_MAGIC_OFFSET 0x08
#define TESTKERNEL_SIZE_OFFSET 0x0C
#define TESTKERNEL_HEADER_SIZE 0x10

/* "TKRN" in memory order, read as a little-endian word. */
#define TESTKERNEL_MAGIC 0x4E524B54

/* The kernel's own stack, growing down, far above the loader's regions. */
#define TESTKERNEL_STACK_TOP 0x87F00000

#endif
