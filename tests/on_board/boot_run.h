// Boots a real boot image on the emulated board as the boot monitor would,
// with everything recorded that the boot tests look at.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emuboard/board.h"
#include "mkimage/link.h"

namespace boot_test {

constexpr uint32_t kLoadAddress = 0x80001000;
constexpr uint32_t kLinkAddress = 0x82000000;

// The console text of every boot up to the header, as the loader prints it.
extern const std::string kBanner;

struct BootOptions {
  uint32_t load_address = kLoadAddress;
  emuboard::BootState state;
  // Where to stop: the kernel's first instruction unless told otherwise;
  // nothing to run on into the kernel (until its endless loop).
  std::optional<uint32_t> stop_at = kLoadAddress;
  std::vector<std::pair<uint32_t, uint32_t>> watch;  // store ranges to record
  uint64_t budget = 3'000'000'000ull;
  uint8_t fill = emuboard::kDefaultFill;
  bool profile = false;
  // Runs after the image is placed, before the boot: to seed memory.
  std::function<void(emuboard::Board&)> prepare;
};

struct BootRun {
  std::unique_ptr<emuboard::Board> board;  // for memory and records after the run
  emuboard::RunResult result;
  std::string console;  // as the UART received it (CR after each LF)

  bool reached_kernel() const {
    return result.reason == emuboard::StopReason::StopAddress && result.pc == kLoadAddress;
  }
  bool halted() const { return result.reason == emuboard::StopReason::EndlessLoop; }
};

// Places the image at the load address (or wherever asked), traces the
// loader's cache operations at both of its addresses, and boots it.
BootRun boot(const bootimage::BootImage& image, const BootOptions& options = {});

// The size the link gives a routine.
uint32_t symbol_size(const bootimage::BootImage& image, const std::string& name);

// Console text as the UART receives it: a CR after each LF.
std::string on_wire(const std::string& text);

}  // namespace boot_test
