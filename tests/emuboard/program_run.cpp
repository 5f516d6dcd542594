/*
 * Boots a program on a board of its own and returns the board with the result, so that tests can
 * read registers and UART records afterwards. The image is written first, then `prepare` runs,
 * then the boot starts at the program's origin.
 */
#include "tests/emuboard/program_run.h"

namespace emuboard_test {

ProgramRun run(const Code& program, const emuboard::BootState& state, const emuboard::StopConditions& stop,
        const std::function<void(emuboard::Board&)>& prepare) {
  ProgramRun r;
  r.board = std::make_unique<emuboard::Board>();
  r.board->write(program.origin(), program.bytes());
  if (prepare) prepare(*r.board);
  r.result = r.board->boot(program.origin(), state, stop);
  return r;
}

void put_char(Code& c, unsigned reg, unsigned base) {
  auto wait_for_temt = [&] {
    // lw returns its own address, which the branch below uses to poll again while TEMT is clear.
    const uint32_t poll = c.lw(T9, int16_t(emuboard::kUartLsrOffset), base);
    c.andi(T9, T9, emuboard::kLsrTemt);
    c.beqz(T9, poll);
    c.nop();
  };
  wait_for_temt();
  c.sw(reg, int16_t(emuboard::kUartDataOffset), base);
  wait_for_temt();
}

}  // namespace emuboard_test
