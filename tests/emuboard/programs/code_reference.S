# The instructions mips_code_test.cpp builds with emuboard::mips::Code, in
# the same order, for GNU as to encode: the two must agree word for word.
	.set	noreorder
	.set	noat
	.text
	lui	$t0, 0x1234		# li t0, 0x12345678
	ori	$t0, $t0, 0x5678
	lui	$t0, 0x1234
	ori	$t0, $t0, 0x5678
	andi	$t1, $t2, 0x40
	addiu	$sp, $sp, -16
	addi	$t3, $t2, 1
	addu	$v0, $a0, $a1
	add	$v1, $a2, $a3
	lw	$t1, 0x14($t0)
	lh	$t1, -2($t0)
	lb	$t1, 1($t0)
	lbu	$t1, 0x7fff($t0)
	sw	$t1, -0x8000($t0)
	sh	$t1, 2($t0)
	sb	$t1, 3($t0)
	swl	$t1, 5($t0)
1:	beq	$t0, $t1, 1b
	 nop
	bne	$t0, $zero, 2f
	 nop
2:	b	2b
	 nop
	j	3f
	 nop
3:	jr	$ra
	 nop
	mtc0	$k0, $12
	mtc0	$k0, $16, 1
	mfc0	$s0, $18
	mfc0	$s0, $16, 1
	ehb
	mfc1	$t2, $f0
	cache	0x15, 0($a0)
	cache	0x10, 32($a0)
	sync
	sync	4
	syscall
	break
	teq	$t0, $t1
4:	b	4b
	 nop
