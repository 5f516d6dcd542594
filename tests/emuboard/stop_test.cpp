// How runs end when nothing goes wrong: a branch to itself, the stop
// address, the stop range, the budget; and the instruction count they report.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "tests/emuboard/program_run.h"

namespace emuboard_test {
namespace {

using emuboard::StopReason;

struct LoopCase {
  const char* name;
  std::function<uint32_t(Code&)> program;  // returns the loop's address
  uint64_t instructions;                   // executed before it
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class EndlessLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(EndlessLoop, IsReportedAtItsAddress) {
  const LoopCase& lc = GetParam();
  Code c(kLoad);
  const uint32_t loop = lc.program(c);
  const ProgramRun r = run(c);
  EXPECT_EQ(r.result.reason, StopReason::EndlessLoop) << r.result.detail;
  EXPECT_EQ(r.result.pc, loop);
  EXPECT_EQ(r.result.instructions, lc.instructions);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndlessLoop,
    ::testing::Values(
        LoopCase{"BAtTheEntry", [](Code& c) { return c.spin(); }, 0},
        LoopCase{"BeqOnOneRegisterAfterABranch",
                 [](Code& c) {
                   c.li(T0, 7);
                   c.b(c.here() + 8);
                   c.nop();
                   const uint32_t loop = c.beq(T0, T0, c.here());
                   c.nop();
                   return loop;
                 },
                 4},
        LoopCase{"JToItself",
                 [](Code& c) {
                   c.j(c.here() + 8);
                   c.nop();
                   const uint32_t loop = c.j(c.here());
                   c.nop();
                   return loop;
                 },
                 2},
        // Reached by falling through, the loop runs once inside the block
        // before it and is recognised when it starts a block of its own.
        LoopCase{"ReachedByFallingThrough",
                 [](Code& c) {
                   c.li(T0, 7);
                   return c.spin();
                 },
                 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EndlessLoop, ALoopOverSeveralInstructionsIsNotOne) {
  Code c(kLoad);
  const uint32_t loop = c.addiu(T0, T0, 1);
  c.b(loop);
  c.nop();
  const ProgramRun r = run(c, {}, {std::nullopt, 3000});
  EXPECT_EQ(r.result.reason, StopReason::Budget) << r.result.detail;
}

// entry:  addiu t0, t0, 1       t0 counts the rounds
//         li    t1, 2           (lui, then ori: inside the first block)
//         beq   t0, t1, done    the second time round: done
//         nop
//  next:  addiu t2, t2, 1       a block of its own
//         b     entry
//         nop
//         nop
//  done:  b     .
struct StopProgram {
  Code code{kLoad};
  uint32_t inside, next, done;
  StopProgram() {
    code.addiu(T0, T0, 1);
    inside = code.li(T1, 2) + 4;
    code.beq(T0, T1, kLoad + 4 * 9);
    code.nop();
    next = code.addiu(T2, T2, 1);
    code.b(kLoad);
    code.nop();
    code.nop();
    done = code.spin();
  }
};

struct StopCase {
  const char* name;
  std::function<std::optional<uint32_t>(const StopProgram&)> stop_at;
  StopReason reason;
  std::function<uint32_t(const StopProgram&)> pc;
  uint64_t instructions;
  uint32_t t0, t2;  // how far it got
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopAddress : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopAddress, EndsTheRunBeforeTheInstructionThere) {
  const StopCase& sc = GetParam();
  const StopProgram p;
  const ProgramRun r = run(p.code, {}, {sc.stop_at(p)});
  EXPECT_EQ(r.result.reason, sc.reason) << r.result.detail;
  EXPECT_EQ(r.result.pc, sc.pc(p));
  EXPECT_EQ(r.result.instructions, sc.instructions);
  EXPECT_EQ(r.board->reg(T0), sc.t0);
  EXPECT_EQ(r.board->reg(T2), sc.t2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopAddress,
    ::testing::Values(
        // The entry is not a stop as the first instruction: only when the
        // program comes back to it.
        StopCase{"AtTheEntry", [](const StopProgram&) { return kLoad; }, StopReason::StopAddress,
                 [](const StopProgram&) { return kLoad; }, 8, 1, 1},
        StopCase{"AtABlockStart", [](const StopProgram& p) { return p.next; }, StopReason::StopAddress,
                 [](const StopProgram& p) { return p.next; }, 5, 1, 0},
        StopCase{"InsideABlock", [](const StopProgram& p) { return p.inside; }, StopReason::StopAddress,
                 [](const StopProgram& p) { return p.inside; }, 2, 1, 0},
        // A stop address on a branch to itself is a stop, not a loop: a
        // kernel may well begin with one.
        StopCase{"OnABranchToItself", [](const StopProgram& p) { return p.done; }, StopReason::StopAddress,
                 [](const StopProgram& p) { return p.done; }, 13, 2, 1},
        StopCase{"NeverReached", [](const StopProgram&) { return kData; }, StopReason::EndlessLoop,
                 [](const StopProgram& p) { return p.done; }, 13, 2, 1},
        StopCase{"NoneGiven", [](const StopProgram&) { return std::nullopt; }, StopReason::EndlessLoop,
                 [](const StopProgram& p) { return p.done; }, 13, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The stop range, over the same program: the run ends where the PC enters
// the range from outside it, which is not where it stays inside.
struct RangeCase {
  const char* name;
  std::function<emuboard::AddressRange(const StopProgram&)> range;
  StopReason reason;
  std::function<uint32_t(const StopProgram&)> pc;
  uint64_t instructions;
  uint32_t t0, t2;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class StopRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(StopRange, EndsTheRunWhereThePcEntersIt) {
  const RangeCase& rc = GetParam();
  const StopProgram p;
  emuboard::StopConditions stop;
  stop.stop_in = rc.range(p);
  const ProgramRun r = run(p.code, {}, stop);
  EXPECT_EQ(r.result.reason, rc.reason) << r.result.detail;
  EXPECT_EQ(r.result.pc, rc.pc(p));
  EXPECT_EQ(r.result.instructions, rc.instructions);
  EXPECT_EQ(r.board->reg(T0), rc.t0);
  EXPECT_EQ(r.board->reg(T2), rc.t2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopRange,
    ::testing::Values(
        RangeCase{"JumpedToAtABlockStart", [](const StopProgram& p) { return emuboard::AddressRange{p.next, p.done}; },
                  StopReason::StopAddress, [](const StopProgram& p) { return p.next; }, 5, 1, 0},
        // Entered by falling through, in the middle of the entry's block.
        RangeCase{"EnteredInsideABlock",
                  [](const StopProgram& p) { return emuboard::AddressRange{p.inside, p.inside + 4}; },
                  StopReason::StopAddress, [](const StopProgram& p) { return p.inside; }, 2, 1, 0},
        // The run starts in the range: its first four instructions stay
        // there; it enters when it comes back from `next`.
        RangeCase{"LeftAndEnteredAgain", [](const StopProgram& p) { return emuboard::AddressRange{kLoad, p.next}; },
                  StopReason::StopAddress, [](const StopProgram&) { return kLoad; }, 8, 1, 1},
        RangeCase{"OnABranchToItself", [](const StopProgram& p) { return emuboard::AddressRange{p.done, p.done + 4}; },
                  StopReason::StopAddress, [](const StopProgram& p) { return p.done; }, 13, 2, 1},
        // The whole program inside: it never enters, so it runs to its loop.
        RangeCase{"NeverLeft", [](const StopProgram& p) { return emuboard::AddressRange{kLoad, p.done + 4}; },
                  StopReason::EndlessLoop, [](const StopProgram& p) { return p.done; }, 13, 2, 1},
        RangeCase{"NeverReached", [](const StopProgram&) { return emuboard::AddressRange{kData, kData + 0x1000}; },
                  StopReason::EndlessLoop, [](const StopProgram& p) { return p.done; }, 13, 2, 1},
        RangeCase{"Empty", [](const StopProgram& p) { return emuboard::AddressRange{p.next, p.next}; },
                  StopReason::EndlessLoop, [](const StopProgram& p) { return p.done; }, 13, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct BudgetCase {
  uint64_t budget;
  uint64_t instructions;  // whole blocks of 3 that fit
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << "budget " << c.budget; }

class Budget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(Budget, StopsAtTheFirstBlockThatWouldExceedIt) {
  Code c(kLoad);
  const uint32_t loop = c.addiu(T0, T0, 1);
  c.b(loop);
  c.nop();
  const ProgramRun r = run(c, {}, {std::nullopt, GetParam().budget});
  EXPECT_EQ(r.result.reason, StopReason::Budget) << r.result.detail;
  EXPECT_EQ(r.result.pc, loop);
  EXPECT_EQ(r.result.instructions, GetParam().instructions);
  EXPECT_EQ(r.board->reg(T0), GetParam().instructions / 3) << "the block that did not fit must not run";
}

INSTANTIATE_TEST_SUITE_P(Cases, Budget,
                         ::testing::Values(BudgetCase{0, 0}, BudgetCase{2, 0}, BudgetCase{3, 3}, BudgetCase{5, 3},
                                           BudgetCase{6, 6}, BudgetCase{3001, 3000}));

class InstructionCount : public ::testing::TestWithParam<uint32_t> {};

// li t1, n; loop: addiu t1, t1, -1; bnez t1, loop; nop; b .
TEST_P(InstructionCount, IsExactForACountedLoop) {
  const uint32_t n = GetParam();
  Code c(kLoad);
  c.li(T1, n);
  const uint32_t loop = c.addiu(T1, T1, -1);
  c.bnez(T1, loop);
  c.nop();
  c.spin();
  auto board = std::make_unique<emuboard::Board>();
  board->enable_profile();
  board->write(kLoad, c.bytes());
  const emuboard::RunResult r = board->boot(kLoad);

  EXPECT_EQ(r.reason, StopReason::EndlessLoop) << r.detail;
  EXPECT_EQ(r.instructions, 2 + 3 * uint64_t(n));
  // The first pass round the loop shares the entry's block.
  const std::unordered_map<uint32_t, uint64_t> expected =
      n == 1 ? std::unordered_map<uint32_t, uint64_t>{{kLoad, 5}}
             : std::unordered_map<uint32_t, uint64_t>{{kLoad, 5}, {loop, 3 * uint64_t(n - 1)}};
  EXPECT_EQ(board->profile(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstructionCount, ::testing::Values(1u, 10u, 1000u));

}  // namespace
}  // namespace emuboard_test

namespace emuboard_test {
namespace {

struct RecordCase {
  const char* name;
  std::function<void(Code&)> loop_body;  // runs for ever unless the record fills
  std::function<void(emuboard::Board&)> prepare;
  std::function<size_t(const emuboard::Board&)> recorded;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordLimit : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordLimit, EndsARunThatWouldRecordMore) {
  constexpr size_t kLimit = 100;
  const RecordCase& rc = GetParam();
  Code c(kLoad);
  c.li(T0, kUart);
  c.li(T2, kData);
  const uint32_t loop = c.here();
  rc.loop_body(c);
  c.b(loop);
  c.nop();
  const ProgramRun r = run(c, {}, {}, [&](emuboard::Board& b) {
    b.set_record_limit(kLimit);
    if (rc.prepare) rc.prepare(b);
  });
  EXPECT_EQ(r.result.reason, StopReason::RecordFull) << r.result.detail;
  EXPECT_NE(r.result.detail.find("record is full: 100 events"), std::string::npos) << r.result.detail;
  EXPECT_EQ(rc.recorded(*r.board), kLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordLimit,
    ::testing::Values(
        RecordCase{"UartEvents", [](Code& c) { put_char(c, T0, T0); }, {},
                   [](const emuboard::Board& b) { return b.uart_events().size(); }},
        RecordCase{"WatchedStores", [](Code& c) { c.sw(T1, 0, T2); },
                   [](emuboard::Board& b) { b.watch_writes(kData, kData + 4); },
                   [](const emuboard::Board& b) { return b.writes().size(); }},
        RecordCase{"CacheOperations", [](Code& c) { c.sync(); },
                   [](emuboard::Board& b) { b.trace_cache_ops(kLoad, kLoad + 0x100); },
                   [](const emuboard::Board& b) { return b.cache_events().size(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace emuboard_test
