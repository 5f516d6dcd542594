// Where the host leaves the console probe its one call, and what it may ask.
// Shared by the probe (board side) and its tests (host side).
#pragma once

#include <stdint.h>

namespace console_probe {

constexpr uint32_t kMailboxAddress = 0x80200000;  // a Mailbox
constexpr uint32_t kDataAddress = 0x80210000;     // formats and strings the host writes

enum Call : uint32_t {
  kPrintf = 1,  // console_printf(text, args[0..7])
  kOutput = 2,  // console_output(args[0], text, count)
};

struct Mailbox {
  uint32_t call;
  uint32_t text;   // address of the format or of the run's characters
  int32_t count;
  uint32_t args[8];
};

}  // namespace console_probe
