/*
 * MIPS32 coprocessor 0 registers, Status bits and cache operations, named
 * once. Included by assembly and C++, so it holds preprocessor names only.
 */
#ifndef BOOT_CP0_H
#define BOOT_CP0_H

/* CP0 registers by number (select 0), as the assembler writes them. */
#define CP0_COUNT $9
#define CP0_COMPARE $11
#define CP0_STATUS $12
#define CP0_CAUSE $13
#define CP0_WATCHLO $18
#define CP0_WATCHHI $19

/* Status bits. */
#define ST0_IE 0x00000001
#define ST0_EXL 0x00000002
#define ST0_ERL 0x00000004
#define ST0_KSU 0x00000018
#define ST0_CU0 0x10000000

/* CACHE operation codes: cache in bits 0-1, operation in bits 2-4. */
#define CACHE_HIT_INVALIDATE_I 0x10
#define CACHE_HIT_WRITEBACK_INV_D 0x15

#define CACHE_LINE_SIZE 32

#endif
