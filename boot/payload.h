#pragma once

#include <stdint.h>

// The next byte of the payload stream, 0 to 255. Tests nothing.
extern "C" uint32_t payload_next_byte();
