// The serial console: formatted printing to the SoC's UART.
#pragma once

#include <stdarg.h>
#include <stdint.h>

extern "C" {

// Prints the format with its 32-bit argument words; returns once the last
// character has left the UART.
void console_printf(const char* format, ...);

// The format engine behind console_printf.
void lp_Print(const char* format, va_list args);

// Renders value in base into buf, backwards then reversed in place; returns
// the number of characters written (no NUL).
int format_number(char* buf, uint32_t value, uint32_t base, int negative, int width,
                  int left_adjust, int pad, int upper_case);

// Sends count characters, a carriage return after each line feed. A run of
// exactly one NUL (the end mark) sends nothing.
void console_output(uint32_t context, const char* chars, int count);

// Sends one character (sign-extended) and waits until it has left the UART.
void uart_putc(int c);
}
