/*
 * Feeds a run to uart_putc character by character; a NUL inside a longer run is sent like any
 * other.
 */
#include "console/console.h"

extern "C" void console_output(uint32_t /*context*/, const char* chars, int count) {
  if (count == 1 && chars[0] == '\0') return;  // the end mark
  for (int i = 0; i < count; i++) {
    int c = static_cast<signed char>(chars[i]);
    uart_putc(c);
    if (c == '\n') uart_putc('\r');
  }
}
