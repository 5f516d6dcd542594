// What the boot monitor leaves behind: a0..a3 and the CP0 registers asked
// for, as the program sees them with mfc0, and as cp0() reads them after.
#include <gtest/gtest.h>

#include <string>

#include "tests/emuboard/program_run.h"

namespace emuboard_test {
namespace {

using emuboard::BootState;
using emuboard::StopReason;

// Reads Status, Cause, WatchLo, WatchHi, Count, Compare into s0..s5, then
// branches to a spin: 8 instructions.
Code reading_cp0() {
  Code c(kLoad);
  c.mfc0(S0, kCp0Status);
  c.mfc0(S1, kCp0Cause);
  c.mfc0(S2, kCp0WatchLo);
  c.mfc0(S3, kCp0WatchHi);
  c.mfc0(S4, kCp0Count);
  c.mfc0(S5, kCp0Compare);
  c.b(c.here() + 8);
  c.nop();
  c.spin();
  return c;
}

struct Cp0Case {
  const char* name;
  BootState state;
  uint32_t status, cause, watchlo, watchhi;  // as mfc0 reads them
};

void PrintTo(const Cp0Case& c, std::ostream* os) { *os << c.name; }

BootState with(std::optional<uint32_t> status, std::optional<uint32_t> cause, std::optional<uint32_t> watchlo,
               std::optional<uint32_t> watchhi) {
  BootState s;
  s.status = status;
  s.cause = cause;
  s.watchlo = watchlo;
  s.watchhi = watchhi;
  return s;
}

class BootMonitorCp0 : public ::testing::TestWithParam<Cp0Case> {};

TEST_P(BootMonitorCp0, ReachesTheProgram) {
  const Cp0Case& cc = GetParam();
  const ProgramRun r = run(reading_cp0(), cc.state);
  ASSERT_EQ(r.result.reason, StopReason::EndlessLoop) << r.result.detail;
  EXPECT_EQ(r.board->reg(S0), cc.status);
  EXPECT_EQ(r.board->reg(S1), cc.cause);
  EXPECT_EQ(r.board->reg(S2), cc.watchlo);
  EXPECT_EQ(r.board->reg(S3), cc.watchhi);
  EXPECT_EQ(r.result.instructions, 8u) << "the boot monitor's instructions are not counted";
  // And cp0() reads the same after the run.
  EXPECT_EQ(r.board->cp0(kCp0Status), cc.status);
  EXPECT_EQ(r.board->cp0(kCp0Cause), cc.cause);
  EXPECT_EQ(r.board->cp0(kCp0WatchLo), cc.watchlo);
  EXPECT_EQ(r.board->cp0(kCp0WatchHi), cc.watchhi);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BootMonitorCp0,
    ::testing::Values(
        // The core's reset values where nothing is set (WatchHi.M: there
        // are more watch register pairs).
        Cp0Case{"NothingSet", BootState{}, 0x20400004, 0, 0, 0x80000000},
        Cp0Case{"AllSet", with(0x1000FF01, 0x00800000, 0x80001238, 0x40000FF8), 0x1000FF01, 0x00800000, 0x80001238,
                0x40000FF8},
        Cp0Case{"StatusAllClear", with(0, std::nullopt, std::nullopt, std::nullopt), 0, 0, 0, 0x80000000},
        // The core keeps only the bits it implements: WatchLo's I/R/W
        // enables among them are not.
        Cp0Case{"AllOnes", with(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), 0x3678FF1F, 0x08C00300, 0xFFFFFFF8,
                0x40FF0FF8}),
    [](const auto& info) { return std::string(info.param.name); });

// Unicorn 2.0.1 keeps no timer: Count and Compare read 0 whatever was written.
TEST(BootMonitorCp0, CountAndCompareReadZeroOnThisCore) {
  BootState s;
  s.count = 0x12345678;
  s.compare = 0x9ABCDEF0;
  const ProgramRun r = run(reading_cp0(), s);
  EXPECT_EQ(r.board->reg(S4), 0u);
  EXPECT_EQ(r.board->reg(S5), 0u);
}

TEST(BootMonitor, LoadsTheArgumentRegistersAndLeavesTheOthersZero) {
  BootState s;
  s.a[0] = 1;
  s.a[1] = 0x80002000;
  s.a[2] = 0xFFFFFFFF;
  s.a[3] = 0x12345678;
  Code c(kLoad);
  c.spin();
  const ProgramRun r = run(c, s);
  for (int i = 0; i < 4; i++) EXPECT_EQ(r.board->reg(A0 + i), s.a[i]) << "a" << i;
  for (int i : {1, 2, 3, 8, 9, 16, 25, 28, 29, 31}) EXPECT_EQ(r.board->reg(i), 0u) << "register " << i;
  EXPECT_EQ(r.board->reg(K1), kLoad) << "the stub jumps through k1";
  EXPECT_EQ(r.board->reg(32), kLoad) << "PC";
}

TEST(BootMonitor, LeavesRamAllPattern) {
  // Nothing placed, nothing run but the stub and the entry's loop: the RAM
  // around the entry still holds the pattern.
  emuboard::Board board;
  Code c(kLoad);
  c.spin();
  board.write(kLoad, c.bytes());
  board.boot(kLoad);
  for (uint32_t a : {0x80000000u, 0x80000FFCu, 0x80001008u, 0x87FFFFFCu}) EXPECT_EQ(board.read32(a), 0xA5A5A5A5u) << a;
}

TEST(Cp0Read, ThrowsWhenTheCoreIsInUserMode) {
  // User mode: the first fetch from KSEG0 already faults, and mfc0 is refused.
  BootState s;
  s.status = emuboard::mips::kStatusUm;
  Code c(kLoad);
  c.spin();
  const ProgramRun r = run(c, s);
  EXPECT_EQ(r.result.reason, StopReason::Fault) << r.result.detail;
  EXPECT_THROW(r.board->cp0(kCp0Status), std::runtime_error);
}

}  // namespace
}  // namespace emuboard_test
