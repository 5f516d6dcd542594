/*
 * Turns the variadic arguments into a va_list for lp_Print, which does the formatting.
 */
#include "console/console.h"

extern "C" void console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  lp_Print(format, args);
  va_end(args);
}
