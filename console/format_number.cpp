#include "console/console.h"

// The digits go in least significant first, then the sign and the fill, and
// one reversal puts the field in reading order: no scratch buffer needed.
// The fill and the reversal are loops of this routine, not helpers of their
// own, so that it calls nothing whatever the compiler inlines.
extern "C" int format_number(char* buf, uint32_t value, uint32_t base, int negative, int width,
                             int left_adjust, int pad, int upper_case) {
  const char letters = upper_case ? 'A' : 'a';
  int length = 0;
  do {
    uint32_t digit = value % base;
    value /= base;
    buf[length++] = static_cast<char>(digit < 10 ? '0' + digit : letters + (digit - 10));
  } while (value != 0);
  if (negative) buf[length++] = '-';

  const int field = width > length ? width : length;
  int fill_from = length, fill_to = field;
  char fill_char = static_cast<char>(pad);
  int reversed = field;  // the characters, from the first, that the reversal turns round
  if (left_adjust) {
    // Sign and digits first, then spaces: only they are turned round.
    fill_char = ' ';
    reversed = length;
  } else if (negative && fill_char == '0') {
    // Zeros go between the sign and the digits: "-00042".
    fill_from = length - 1;
    fill_to = field - 1;
    buf[field - 1] = '-';
  }
  for (int i = fill_from; i < fill_to; i++) buf[i] = fill_char;
  for (int first = 0, last = reversed - 1; first < last; first++, last--) {
    const char c = buf[first];
    buf[first] = buf[last];
    buf[last] = c;
  }
  return field;
}
