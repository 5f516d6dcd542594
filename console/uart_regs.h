// The SoC's 16550-compatible UART: registers 4 bytes apart, reached through
// KSEG1 with 32-bit accesses only. The loader uses the transmitter alone.
#pragma once

#include <stdint.h>

#include "config/settings.h"

constexpr uint32_t UART_THR = 0x00;  // register 0: transmitter holding register
constexpr uint32_t UART_LSR = 0x14;  // register 5: line status register
constexpr uint32_t LSR_TEMT = 0x40;  // holding register and shift register both empty

inline uint32_t uart_read(uint32_t reg) {
  return *reinterpret_cast<volatile uint32_t*>(UART_BASE + reg);
}

inline void uart_write(uint32_t reg, uint32_t value) {
  *reinterpret_cast<volatile uint32_t*>(UART_BASE + reg) = value;
}
