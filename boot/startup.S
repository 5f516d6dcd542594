/*
 * startup: the boot image's first instruction.
 *
 * Entered by the boot monitor at the load address (or at the link address,
 * then nothing is copied), in kernel mode with the caches initialised.
 *   a0..a3  boot arguments: never written here, passed on to boot_main
 *   clobbers t0..t5, ra, sp
 *
 * It may run at the load address until its final jump, so it uses only
 * relative branches, the run offset it measures, and link addresses as data.
 */
#include "config/settings.h"
#include "boot/cp0.h"

	.section .text.startup, "ax"
	.set	push
	.set	noreorder
	.globl	startup
	.type	startup, @function
startup:
	/* Watchpoint 0 off, Cause's writable bits clear. */
	mtc0	$zero, CP0_WATCHLO
	mtc0	$zero, CP0_WATCHHI
	mtc0	$zero, CP0_CAUSE

	/* Kernel mode, interrupts off, no exception or error level; CP0 usable. */
	mfc0	$t0, CP0_STATUS
	li	$t1, ST0_CU0
	or	$t0, $t0, $t1
	li	$t1, ~(ST0_KSU | ST0_ERL | ST0_EXL | ST0_IE)
	and	$t0, $t0, $t1
	mtc0	$t0, CP0_STATUS
	ehb

	/* The timer starts from zero with no interrupt pending. */
	mtc0	$zero, CP0_COUNT
	mtc0	$zero, CP0_COMPARE
	ehb

	/* Run offset: where `here` runs minus where it is linked. */
	bal	here
	 nop
here:
	la	$t0, here
	subu	$t0, $ra, $t0
	beqz	$t0, enter_main
	 nop

	/* Copy the image and the reserve up to the link address, word by word. */
	li	$t1, LINK_ADDRESS
	addu	$t2, $t1, $t0
	la	$t3, variables_start
copy_word:
	lw	$t4, 0($t2)
	addiu	$t2, $t2, 4
	sw	$t4, 0($t1)
	addiu	$t1, $t1, 4
	bne	$t1, $t3, copy_word
	 nop

	/* Write back and invalidate every line of the copy, end exclusive. */
	li	$t1, LINK_ADDRESS & ~(CACHE_LINE_SIZE - 1)
	li	$t5, ~(CACHE_LINE_SIZE - 1)
	and	$t3, $t3, $t5
	b	next_line
	 nop
maintain_line:
	cache	CACHE_HIT_WRITEBACK_INV_D, 0($t1)
	cache	CACHE_HIT_INVALIDATE_I, 0($t1)
	addiu	$t1, $t1, CACHE_LINE_SIZE
next_line:
	bne	$t1, $t3, maintain_line
	 nop
	sync

enter_main:
	/* The loader variables start at zero. */
	la	$t0, variables_start
	sw	$zero, 0($t0)
	sw	$zero, 4($t0)
	sw	$zero, 8($t0)
	sw	$zero, 12($t0)
	sw	$zero, 16($t0)
	sw	$zero, 20($t0)
	sw	$zero, 24($t0)
	sw	$zero, 28($t0)

	la	$sp, stack_top - 16

	/* From here on everything runs at its link address. */
	la	$t0, boot_main
	jr	$t0
	 nop
	.size	startup, . - startup
	.set	pop
