/*
 * The boot image's link layout: the one truth about the loader's addresses.
 *
 * Linked with exactly one payload stream (its section .payload), so the
 * boundaries below hold for that stream alone:
 *
 *   LINK_ADDRESS     code, startup first
 *                    string block: every string at a multiple of 4, the
 *                    end mark first, zero fill
 *   payload_start    payload stream
 *   image_end        (end of the boot image)
 *                    0..31 alignment bytes, then the reserve
 *   variables_start  eight loader variables
 *                    stack
 *   stack_top        decoder_workspace, growing upward
 */
#include "config/settings.h"

OUTPUT_FORMAT("elf32-tradlittlemips")
OUTPUT_ARCH(mips)
ENTRY(startup)

SECTIONS
{
	. = LINK_ADDRESS;

	.text : {
		KEEP(*(.text.startup))
		*(.text .text.*)
	}
	code_end = .;

	.strings code_end : SUBALIGN(4) {
		KEEP(*(.rodata.end_mark))
		*(.rodata .rodata.*)
		. = ALIGN(4);
	} =0

	payload_start = .;
	.payload : {
		KEEP(*(.payload))
	}
	image_end = .;

	variables_start = ALIGN(image_end, 32) + RESERVE_SIZE;
	payload_remaining = variables_start;
	payload_cursor = variables_start + 4;
	decoder_state = variables_start + 8;
	kernel_size = variables_start + 24;
	kernel_load_address = variables_start + 28;
	stack_top = variables_start + 32 + STACK_SIZE;
	decoder_workspace = stack_top;

	/* The loader keeps no data of its own: everything it writes lies above the image. */
	.no_data (NOLOAD) : {
		*(.data .data.* .sdata .sdata.* .bss .bss.* .sbss .sbss.* COMMON)
	}
	ASSERT(SIZEOF(.no_data) == 0, "the loader must have no .data or .bss")

	ASSERT(startup == LINK_ADDRESS, "startup must be the image's first instruction")
	ASSERT(code_end % 4 == 0, "the code must end on a word boundary")
	ASSERT(image_end - LINK_ADDRESS <= MAX_IMAGE_SIZE, "the boot image is longer than 0x01FFF000 bytes")

	/DISCARD/ : {
		*(.reginfo) *(.MIPS.abiflags) *(.MIPS.options) *(.pdr) *(.mdebug.*) *(.gnu.attributes)
		*(.comment) *(.note .note.*) *(.eh_frame) *(.rel.*) *(.rela.*)
	}
}
