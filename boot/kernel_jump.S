/*
 * kernel_jump(a0, a1, a2, a3, entry): enters the kernel.
 *   a0..a3  the boot arguments, left as they are
 *   entry   the fifth argument, in the caller's argument area at 16(sp)
 * Never returns. Clobbers t9.
 */
	.section .text.kernel_jump, "ax"
	.align	2
	.set	push
	.set	noreorder
	.globl	kernel_jump
	.type	kernel_jump, @function
kernel_jump:
	lw	$t9, 16($sp)
	/* The hazard-barrier jump: the kernel's code is fetched afresh. */
	jr.hb	$t9
	 nop
	.size	kernel_jump, . - kernel_jump
	.set	pop
