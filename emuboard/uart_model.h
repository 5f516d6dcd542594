// The transmit side of the SoC's 16550 UART, as far as the loader uses it:
// a data register it writes and a line status register it polls, both
// reached with 32-bit accesses only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace emuboard {

class UartModel {
 public:
  // After each data write (and at the start) the line status register reads
  // busy (THRE without TEMT) for `reads` reads before it shows TEMT.
  void set_busy_reads(unsigned reads);

  // Why an access to the UART's page at this physical address is one the
  // loader must never make; nothing when it is a read of the line status or
  // a write of the data register, 4 bytes wide.
  static std::optional<std::string> misuse(uint32_t phys_addr, unsigned size, bool write);

  uint32_t read_lsr();
  void write_data();

  unsigned lsr_reads() const { return lsr_reads_; }

 private:
  unsigned busy_reads_ = 0;
  unsigned busy_left_ = 0;
  unsigned lsr_reads_ = 0;
};

}  // namespace emuboard
