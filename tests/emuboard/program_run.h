// Runs a small hand-built MIPS program on a fresh board: the programs the
// board tests use are built with emuboard::mips::Code at the load address.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "emuboard/board.h"
#include "emuboard/mips_code.h"

namespace emuboard_test {

using emuboard::mips::Code;
using namespace emuboard::mips;

constexpr uint32_t kLoad = emuboard::kDefaultLoadAddress;
constexpr uint32_t kUart = 0xA0000000 | emuboard::kUartPhysBase;  // through KSEG1
constexpr uint32_t kData = 0x80100000;  // somewhere in RAM away from the code

struct ProgramRun {
  std::unique_ptr<emuboard::Board> board;
  emuboard::RunResult result;
};

// Places the program at its origin, lets `prepare` set the board up, boots.
ProgramRun run(const Code& program, const emuboard::BootState& state = {}, const emuboard::StopConditions& stop = {},
        const std::function<void(emuboard::Board&)>& prepare = {});

// Sends the byte in `reg` as the loader does: waits for TEMT, writes the
// data register, waits for TEMT again. Expects the UART base in `base`;
// clobbers t9.
void put_char(Code& c, unsigned reg, unsigned base);

}  // namespace emuboard_test
