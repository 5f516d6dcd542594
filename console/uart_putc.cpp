#include "console/console.h"
#include "console/uart_regs.h"

static void wait_transmitter_empty() {
  while ((uart_read(UART_LSR) & LSR_TEMT) == 0) {
  }
}

// Waiting after the write too means the character has left the UART when
// this returns: nothing of ours is ever left in the transmitter.
extern "C" void uart_putc(int c) {
  wait_transmitter_empty();
  uart_write(UART_THR, static_cast<uint32_t>(c));
  wait_transmitter_empty();
}
