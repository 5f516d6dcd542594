/*
 * Boots a linked image on a fresh emulated board and collects what the tests look at. boot() fills
 * RAM, places the image, arms the traces and watches, lets the caller seed memory, then runs and
 * copies the console text out.
 */
#include "tests/on_board/boot_run.h"

#include <stdexcept>

namespace boot_test {

// Already in wire form, with a CR after each LF, so tests compare it without on_wire().
const std::string kBanner =
    "\n\r\n\rKavrune kernel loader for MIPS based SoC\n\r"
    "Written by the Kavrune firmware developers\n\r";

std::string on_wire(const std::string& text) {
  std::string wire;
  for (char c : text) {
    wire += c;
    if (c == '\n') wire += '\r';
  }
  return wire;
}

uint32_t symbol_size(const bootimage::BootImage& image, const std::string& name) {
  for (const elf32::Symbol& s : image.linked.symbols())
    if (s.name == name) return s.size;
  throw std::runtime_error("the boot image has no symbol " + name);
}

BootRun boot(const bootimage::BootImage& image, const BootOptions& options) {
  BootRun run;
  run.board = std::make_unique<emuboard::Board>(options.fill);
  emuboard::Board& board = *run.board;
  board.write(options.load_address, image.bytes);

  // startup's cache loop runs where the image was placed; the hand-off's at
  // the link address.
  const uint32_t code_size = image.symbol("code_end") - kLinkAddress;
  board.trace_cache_ops(options.load_address, options.load_address + code_size);
  // With equal addresses the range above covers the code already.
  if (options.load_address != kLinkAddress) board.trace_cache_ops(kLinkAddress, kLinkAddress + code_size);
  for (const auto& [begin, end] : options.watch) board.watch_writes(begin, end);
  if (options.profile) board.enable_profile();
  // Comes after the image is written, so seeded bytes can lie over the fill or the image.
  if (options.prepare) options.prepare(board);

  emuboard::StopConditions stop;
  stop.stop_at = options.stop_at;
  stop.budget = options.budget;
  run.result = board.boot(options.load_address, options.state, stop);
  run.console = board.console_text();
  return run;
}

}  // namespace boot_test
