// Makes the one console call that the host left in the mailbox.
#include "console/console.h"
#include "tests/board_programs/console_probe/mailbox.h"

using namespace console_probe;

extern "C" void probe_main() {
  const Mailbox& m = *reinterpret_cast<const Mailbox*>(kMailboxAddress);
  const char* text = reinterpret_cast<const char*>(m.text);
  const uint32_t* a = m.args;
  switch (m.call) {
    case kPrintf: console_printf(text, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
    case kOutput: console_output(a[0], text, m.count); break;
  }
}
