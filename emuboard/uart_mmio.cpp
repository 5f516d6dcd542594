// The UART's page as the core reaches it: every access is checked, the
// line status reads and data writes are recorded, and the console sink gets
// each byte as it arrives.
#include "emuboard/board_impl.h"

namespace emuboard {

uint64_t Board::Impl::on_uart_read(uint32_t offset, unsigned size) {
  const uint32_t phys = kUartPagePhys + offset;
  if (ending || probing) return 0;
  if (auto why = UartModel::misuse(phys, size, false)) {
    uart_misuse(*why, phys, size, false);
    return 0;
  }
  const uint32_t value = uart.read_lsr();
  if (recording_uart && !record_full()) uart_events.push_back({seq++, UartEvent::LsrRead, value});
  return value;
}

void Board::Impl::on_uart_write(uint32_t offset, unsigned size, uint32_t value) {
  const uint32_t phys = kUartPagePhys + offset;
  if (ending || probing) return;
  if (auto why = UartModel::misuse(phys, size, true)) {
    uart_misuse(*why, phys, size, true);
    return;
  }
  uart.write_data();
  if (recording_uart && !record_full()) uart_events.push_back({seq++, UartEvent::DataWrite, value});
  if (console_sink) console_sink(uint8_t(value));
}

void Board::Impl::uart_misuse(const std::string& why, uint32_t phys, unsigned size, bool write) {
  const std::optional<Located> at = locate_access(phys, size, write, true);
  end_run(StopReason::UartMisuse, at ? at->pc : block.start, why);
  ending->address = at ? at->ea : kseg1(phys);
}

}  // namespace emuboard
