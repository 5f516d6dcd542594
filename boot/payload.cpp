/*
 * Steps through the payload in memory, moving payload_cursor and payload_remaining together so
 * unpack_kernel can take over from the header reads.
 */
#include "boot/payload.h"

#include "boot/loader_variables.h"

extern "C" uint32_t payload_next_byte() {
  payload_remaining--;
  const uint8_t* byte = reinterpret_cast<const uint8_t*>(payload_cursor);
  payload_cursor++;
  return *byte;
}
