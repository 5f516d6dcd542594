/*
 * The console probe's entry: a stack, one call of probe_main, then the
 * endless loop at probe_done that tells the host the call returned.
 */
	.section .text.start, "ax"
	.set	push
	.set	noreorder
	.globl	probe_start
probe_start:
	la	$sp, 0x80300000
	jal	probe_main
	 nop
	.globl	probe_done
probe_done:
	b	probe_done
	 nop
	.set	pop
