// The LZMA decoder copies its few bytes of look-ahead with memcpy.
#include <stddef.h>

extern "C" void* memcpy(void* dest, const void* src, size_t n) {
  unsigned char* d = static_cast<unsigned char*>(dest);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  while (n--) *d++ = *s++;
  return dest;
}
