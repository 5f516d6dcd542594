# A program in three parts for the ELF loader test: code, initialised data
# in a segment of its own, and zero-initialised data after it. It reads a
# word of each data part and spins.
	.set	noreorder
	.text
	.globl	_start
text_start:
	.word	0x11111111, 0x22222222, 0x33333333, 0x44444444  # before the entry
_start:
	lui	$t0, %hi(message)
	lw	$t1, %lo(message)($t0)		# "DATA"
	lui	$t2, %hi(counter)
	lw	$t3, %lo(counter)($t2)		# 0
	.globl	spin
spin:	b	spin
	 nop

	.data
	.globl	message
message:
	.ascii	"DATA in its own segment."

	.bss
	.globl	counter
counter:
	.space	64
