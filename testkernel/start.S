/*
 * The test kernel's first instructions, at KERNEL_LOAD_ADDRESS.
 *
 * In:  a0..a3 as the loader left them; nothing else is assumed.
 * a0..a3 are not touched before testkernel_main, which takes them as its
 * arguments. sp is set to a stack of the kernel's own. Never returns: after
 * the report it stays on a branch to itself.
 */
#include "testkernel/header.h"

	.section .text.start, "ax"
	.globl	testkernel_start
	.globl	testkernel_image_size

	.set	push
	.set	noreorder

testkernel_start:
	b	entry			# step over the header
	 nop

	.word	TESTKERNEL_MAGIC
testkernel_image_size:
	.word	image_size		# the raw image's size; the padding tool patches it

entry:
	li	$sp, TESTKERNEL_STACK_TOP	# own stack; a0..a3 stay as they came
	jal	testkernel_main		# report a0..a3, CP0, size and checksum
	 nop
halt:
	b	halt			# done: stay here for good
	 nop

	.set	pop
