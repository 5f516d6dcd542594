/*
 * Models the transmitter's busy time as a countdown of status reads instead of elapsed time, and
 * words the complaint for accesses that break the register rules.
 */
#include "emuboard/uart_model.h"

#include "emuboard/board.h"
#include "hostlib/hex.h"

namespace emuboard {

using hostlib::hex;

void UartModel::set_busy_reads(unsigned reads) {
  busy_reads_ = reads;
  busy_left_ = reads;
}

std::optional<std::string> UartModel::misuse(uint32_t phys_addr, unsigned size, bool write) {
  const std::string what = std::string(write ? "write" : "read") + " of " + std::to_string(size) +
                           (size == 1 ? " byte" : " bytes") + " at UART address " + hex(phys_addr);
  const uint32_t data = kUartPhysBase + kUartDataOffset;
  const uint32_t lsr = kUartPhysBase + kUartLsrOffset;
  // The address is judged first, so a byte access just past a register's start is reported as a
  // wrong address, not as a wrong size.
  if (phys_addr != data && phys_addr != lsr)
    return what + ": only the data register (" + hex(data) + ") and the line status register (" + hex(lsr) +
           ") may be used";
  if (size != 4) return what + ": UART registers take 32-bit accesses only";
  if (phys_addr == data && !write) return what + ": the data register is only written";
  if (phys_addr == lsr && write) return what + ": the line status register is only read";
  return std::nullopt;
}

// With two busy reads set, successive calls return THRE, THRE, then THRE with TEMT until the next
// data write restarts the count.
uint32_t UartModel::read_lsr() {
  lsr_reads_++;
  if (busy_left_ > 0) {
    busy_left_--;
    return kLsrThre;
  }
  return kLsrThre | kLsrTemt;
}

void UartModel::write_data() { busy_left_ = busy_reads_; }

}  // namespace emuboard
