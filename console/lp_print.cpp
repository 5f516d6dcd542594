// The format engine: literal runs straight from the format, each conversion
// rendered into a 256-byte buffer on the stack, every run handed to
// console_output, and the end mark after the format's NUL.
#include "console/console.h"
#include "console/spin_forever.h"

namespace {

constexpr int kMaxRun = 256;

// Every argument is one machine word: 32 bits on the board, whatever it
// stands for (a number, a character, a string's address).
using ArgWord = uintptr_t;

// The end mark is the NUL of this empty string; the link puts it first in
// the string block.
__attribute__((section(".rodata.end_mark"))) const char end_mark[] = "";

struct Conversion {
  int left_adjust = 0;
  char pad = ' ';
  int width = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void run_too_long() {
  console_output(0, "fatal error in lp_Print!", 24);
  spin_forever();
}

void check_run_length(int length) {
  if (length > kMaxRun) run_too_long();
}

// Reads the prefix after the "%": each element at most once, in this order.
// Leaves the format on the conversion letter.
const char* read_prefix(const char* fmt, Conversion& conv) {
  if (*fmt == 'l') fmt++;
  if (*fmt == '-') {
    conv.left_adjust = 1;
    fmt++;
  }
  if (*fmt == '0') {
    conv.pad = '0';
    fmt++;
  }
  for (; is_digit(*fmt); fmt++) {
    // Once past the limit the width stays past it: no overflow, and the
    // run is refused as too long.
    if (conv.width <= kMaxRun) conv.width = conv.width * 10 + (*fmt - '0');
  }
  if (*fmt == '.') {
    for (fmt++; is_digit(*fmt); fmt++) {
    }
  }
  return fmt;
}

int digit_count(uint32_t value, uint32_t base) {
  int count = 1;
  while (value >= base) {
    value /= base;
    count++;
  }
  return count;
}

void put_number(char* buf, uint32_t word, uint32_t base, bool is_signed, int upper_case,
                const Conversion& conv) {
  int negative = 0;
  if (is_signed && static_cast<int32_t>(word) < 0) {
    word = 0u - word;
    negative = 1;
  }
  int length = digit_count(word, base) + negative;
  check_run_length(conv.width > length ? conv.width : length);
  int count = format_number(buf, word, base, negative, conv.width, conv.left_adjust, conv.pad,
                            upper_case);
  console_output(0, buf, count);
}

void put_char(char* buf, uint32_t word, const Conversion& conv) {
  const int length = conv.width == 0 ? 1 : conv.width;
  check_run_length(length);
  const int char_at = conv.left_adjust ? 0 : length - 1;
  for (int i = 0; i < length; i++) buf[i] = ' ';
  buf[char_at] = static_cast<char>(word);
  console_output(0, buf, length);
}

void put_string(char* buf, const char* s, const Conversion& conv) {
  // Measuring stops past the limit: such a string is refused anyway.
  int s_length = 0;
  while (s_length <= kMaxRun && s[s_length] != '\0') s_length++;
  const int length = conv.width > s_length ? conv.width : s_length;
  check_run_length(length);
  const int s_at = conv.left_adjust ? 0 : length - s_length;
  for (int i = 0; i < length; i++) buf[i] = ' ';
  for (int i = 0; i < s_length; i++) buf[s_at + i] = s[i];
  console_output(0, buf, length);
}

}  // namespace

extern "C" void lp_Print(const char* fmt, va_list args) {
  char buf[kMaxRun];
  for (;;) {
    const char* run = fmt;
    while (*fmt != '\0' && *fmt != '%') fmt++;
    const int run_length = static_cast<int>(fmt - run);
    check_run_length(run_length);
    console_output(0, run, run_length);
    if (*fmt == '\0') {
      console_output(0, end_mark, 1);
      return;
    }

    Conversion conv;
    fmt = read_prefix(fmt + 1, conv);
    const char letter = *fmt;
    switch (letter) {
      case 'b': put_number(buf, uint32_t(va_arg(args, ArgWord)), 2, false, 0, conv); break;
      case 'o':
      case 'O': put_number(buf, uint32_t(va_arg(args, ArgWord)), 8, false, 0, conv); break;
      case 'd':
      case 'D': put_number(buf, uint32_t(va_arg(args, ArgWord)), 10, true, 0, conv); break;
      case 'u':
      case 'U': put_number(buf, uint32_t(va_arg(args, ArgWord)), 10, false, 0, conv); break;
      case 'x': put_number(buf, uint32_t(va_arg(args, ArgWord)), 16, false, 0, conv); break;
      case 'X': put_number(buf, uint32_t(va_arg(args, ArgWord)), 16, false, 1, conv); break;
      case 'c': put_char(buf, uint32_t(va_arg(args, ArgWord)), conv); break;
      case 's': put_string(buf, reinterpret_cast<const char*>(va_arg(args, ArgWord)), conv); break;
      case '\0': continue;  // the format ends inside the conversion
      default: console_output(0, fmt, 1); break;  // prints itself, takes no word
    }
    fmt++;
  }
}
