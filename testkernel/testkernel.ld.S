/*
 * The test kernel's link layout: one piece of code and constants at the
 * kernel load address, entered at its first byte.
 *
 *   image_start   start-up code with the header (start.S), first
 *                 the rest of the code, then constants
 *   image_end     end of the raw image; padding may follow
 *
 * The kernel writes nothing inside its image (its checksum runs over all of
 * it), so there is no .data or .bss; the stack lies at TESTKERNEL_STACK_TOP.
 */
#include "config/settings.h"
#include "testkernel/header.h"

OUTPUT_FORMAT("elf32-tradlittlemips")
OUTPUT_ARCH(mips)
ENTRY(testkernel_start)

/* One loadable segment holding exactly the image, so a loader of the ELF file
   writes nothing outside [image_start, image_end). */
PHDRS
{
	image PT_LOAD;
}

SECTIONS
{
	. = KERNEL_LOAD_ADDRESS;
	image_start = .;

	.text : {
		KEEP(*(.text.start))
		*(.text .text.*)
	} :image

	.rodata : {
		*(.rodata .rodata.*)
	} :image
	image_end = .;
	image_size = image_end - image_start;

	.no_data (NOLOAD) : {
		*(.data .data.* .sdata .sdata.* .bss .bss.* .sbss .sbss.* COMMON)
	} :NONE
	ASSERT(SIZEOF(.no_data) == 0, "the test kernel must have no .data or .bss")

	ASSERT(testkernel_start == KERNEL_LOAD_ADDRESS, "the header must be the image's first bytes")
	ASSERT(testkernel_image_size == KERNEL_LOAD_ADDRESS + TESTKERNEL_SIZE_OFFSET, "the size word is misplaced")
	ASSERT(image_end <= TESTKERNEL_STACK_TOP - 0x10000, "the image reaches the kernel's stack")

	/DISCARD/ : {
		*(.reginfo) *(.MIPS.abiflags) *(.MIPS.options) *(.pdr) *(.mdebug.*) *(.gnu.attributes)
		*(.comment) *(.note .note.*) *(.eh_frame) *(.rel.*) *(.rela.*)
	}
}
