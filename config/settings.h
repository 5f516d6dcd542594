/*
 * Build-time settings of the loader: the one place that names them.
 * Included by the C++ sources, the assembly and the linker script, so it
 * holds preprocessor numbers only.
 */
#ifndef CONFIG_SETTINGS_H
#define CONFIG_SETTINGS_H

/* Where the boot monitor places the boot image, and where the kernel goes. */
#define KERNEL_LOAD_ADDRESS 0x80001000

/* Where the loader runs after moving itself out of the kernel's way. */
#define LINK_ADDRESS 0x82000000

/* Copied along with the image; nothing refers to it. */
#define RESERVE_SIZE 0x80000

#define STACK_SIZE 0x2000

/* The 16550 UART, through KSEG1. Override with -DUART_BASE=... */
#ifndef UART_BASE
#define UART_BASE 0xBE000C00
#endif

/* The kernel must end at or below the link address; so must the loaded image. */
#define MAX_KERNEL_SIZE (LINK_ADDRESS - KERNEL_LOAD_ADDRESS)
#define MAX_IMAGE_SIZE (LINK_ADDRESS - KERNEL_LOAD_ADDRESS)

#endif
