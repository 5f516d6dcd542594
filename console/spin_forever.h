// The loader's terminal state: an endless loop on a branch to itself.
// Interrupts are off, so nothing leaves it.
#pragma once

[[noreturn]] inline void spin_forever() {
  for (;;) asm volatile("");
}
