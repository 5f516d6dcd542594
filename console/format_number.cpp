#include "console/console.h"

static void fill(char* buf, int from, int to, char c) {
  for (int i = from; i < to; i++) buf[i] = c;
}

static void reverse(char* buf, int first, int last) {
  while (first < last) {
    char c = buf[first];
    buf[first++] = buf[last];
    buf[last--] = c;
  }
}

// The digits go in least significant first, then the sign and the fill, and
// one reversal puts the field in reading order: no scratch buffer needed.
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
  const char pad_char = static_cast<char>(pad);
  if (left_adjust) {
    fill(buf, length, field, ' ');
    reverse(buf, 0, length - 1);
  } else if (negative && pad_char == '0') {
    // Zeros go between the sign and the digits: "-00042".
    fill(buf, length - 1, field - 1, '0');
    buf[field - 1] = '-';
    reverse(buf, 0, field - 1);
  } else {
    fill(buf, length, field, pad_char);
    reverse(buf, 0, field - 1);
  }
  return field;
}
