// Tracing CACHE and SYNC: operation, effective address and PC, in order, in
// the same sequence as the UART's events; also for code that is copied to
// another address and run there, as the loader does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/emuboard/program_run.h"

namespace emuboard_test {
namespace {

using emuboard::CacheEvent;
using emuboard::StopReason;

constexpr unsigned kHitWritebackInvD = 0x15;
constexpr unsigned kHitInvI = 0x10;
constexpr uint32_t kLine = 32;
constexpr uint32_t kLinkAddress = 0x82000000;

struct Op {
  CacheEvent::Kind kind;
  uint32_t op, addr, pc;
  bool operator==(const Op& o) const { return kind == o.kind && op == o.op && addr == o.addr && pc == o.pc; }
};

std::ostream& operator<<(std::ostream& os, const Op& o) {
  return os << (o.kind == CacheEvent::Cache ? "cache " : "sync ") << std::hex << o.op << " @" << o.addr << " pc "
            << o.pc;
}

std::vector<Op> ops(const emuboard::Board& board) {
  std::vector<Op> out;
  for (const CacheEvent& e : board.cache_events()) out.push_back({e.kind, e.op, e.addr, e.pc});
  return out;
}

// Maintains `lines` cache lines from a0: write back D, invalidate I, per
// line; then SYNC. Position-independent, so it runs wherever it is copied.
struct Maintenance {
  uint32_t d_op, i_op, sync;  // offsets from the routine's start
};

Maintenance emit_maintenance(Code& c, unsigned lines) {
  const uint32_t start = c.here();
  c.li(A1, lines);
  const uint32_t loop = c.cache(kHitWritebackInvD, 0, A0);
  c.cache(kHitInvI, 0, A0);
  c.addiu(A1, A1, -1);
  c.bnez(A1, loop);
  c.addiu(A0, A0, int16_t(kLine));
  const uint32_t sync = c.sync();
  c.spin();
  return {loop - start, loop + 4 - start, sync - start};
}

std::vector<Op> expected_ops(uint32_t routine, const Maintenance& m, uint32_t from, unsigned lines) {
  std::vector<Op> out;
  for (unsigned i = 0; i < lines; i++) {
    out.push_back({CacheEvent::Cache, kHitWritebackInvD, from + i * kLine, routine + m.d_op});
    out.push_back({CacheEvent::Cache, kHitInvI, from + i * kLine, routine + m.i_op});
  }
  out.push_back({CacheEvent::Sync, 0, 0, routine + m.sync});
  return out;
}

TEST(CacheTrace, RecordsOperationsAddressesAndPcsInOrder) {
  Code c(kLoad);
  c.li(A0, kData + 4);  // not line-aligned: the address is recorded as computed
  const uint32_t routine = c.here();
  const Maintenance m = emit_maintenance(c, 3);
  const ProgramRun r = run(c, {}, {}, [&](emuboard::Board& b) { b.trace_cache_ops(kLoad, c.here()); });

  EXPECT_EQ(r.result.reason, StopReason::EndlessLoop) << r.result.detail;
  EXPECT_EQ(ops(*r.board), expected_ops(routine, m, kData + 4, 3));
  // li, li, three rounds, then SYNC with the spin's first round in one block.
  EXPECT_EQ(r.result.instructions, 2 + 2 + 5 * 3 + 3) << "translating again for the hooks must not count twice";
}

TEST(CacheTrace, RecordsNothingOutsideTheTracedRange) {
  Code c(kLoad);
  c.li(A0, kData);
  emit_maintenance(c, 2);
  const ProgramRun r = run(c, {}, {}, [&](emuboard::Board& b) { b.trace_cache_ops(kData, kData + 0x1000); });
  EXPECT_TRUE(r.board->cache_events().empty());
}

// The loader's pattern: copy a routine to the link address, jump there.
// Tracing the link address sees the copy's operations, from its first run.
TEST(CacheTrace, FollowsCodeCopiedDuringTheRun) {
  Code routine(kLinkAddress);
  const Maintenance m = emit_maintenance(routine, 2);
  const std::vector<uint32_t>& words = routine.words();

  Code c(kLoad);
  const uint32_t source = kData + 0x10000;
  c.li(T0, source);
  c.li(T1, kLinkAddress);
  c.li(T2, uint32_t(words.size()));
  const uint32_t copy = c.lw(T3, 0, T0);
  c.sw(T3, 0, T1);
  c.addiu(T0, T0, 4);
  c.addiu(T2, T2, -1);
  c.bnez(T2, copy);
  c.addiu(T1, T1, 4);
  c.li(A0, kData);
  c.li(T1, kLinkAddress);
  c.jr(T1);
  c.nop();
  const ProgramRun r = run(c, {}, {}, [&](emuboard::Board& b) {
    b.write(source, routine.bytes());
    b.trace_cache_ops(kLoad, c.here());
    b.trace_cache_ops(kLinkAddress, kLinkAddress + 4 * uint32_t(words.size()));
  });

  EXPECT_EQ(r.result.reason, StopReason::EndlessLoop) << r.result.detail;
  EXPECT_EQ(r.result.pc, kLinkAddress + m.sync + 4);
  EXPECT_EQ(ops(*r.board), expected_ops(kLinkAddress, m, kData, 2));
}

TEST(CacheTrace, SharesTheSequenceWithTheUart) {
  Code c(kLoad);
  c.li(T0, kUart);
  c.li(T1, 'a');
  put_char(c, T1, T0);
  c.li(A0, kData);
  c.cache(kHitWritebackInvD, 0, A0);
  c.li(T1, 'b');
  put_char(c, T1, T0);
  c.sync();
  c.spin();
  const ProgramRun r = run(c, {}, {}, [&](emuboard::Board& b) { b.trace_cache_ops(kLoad, c.here()); });

  const auto& uart = r.board->uart_events();
  const auto& cache = r.board->cache_events();
  ASSERT_EQ(cache.size(), 2u);
  ASSERT_EQ(r.board->console_text(), "ab");
  auto data_write_seq = [&](int n) {
    for (const auto& e : uart)
      if (e.kind == emuboard::UartEvent::DataWrite && n-- == 0) return e.seq;
    return uint64_t(0);
  };
  EXPECT_LT(data_write_seq(0), cache[0].seq);
  EXPECT_LT(cache[0].seq, data_write_seq(1));
  EXPECT_LT(data_write_seq(1), cache[1].seq);
}

}  // namespace
}  // namespace emuboard_test

namespace emuboard_test {
namespace {

TEST(CacheTrace, RecordsCp0WritesAndHazardBarriersInOrder) {
  Code c(kLoad);
  c.li(T0, 0x12345678);
  const uint32_t first = c.mtc0(T0, emuboard::mips::kCp0Compare);
  const uint32_t barrier = c.ehb();
  const uint32_t second = c.mtc0(ZERO, emuboard::mips::kCp0WatchLo);
  c.spin();
  const ProgramRun r = run(c, {}, {}, [&](emuboard::Board& b) { b.trace_cache_ops(kLoad, c.here()); });
  EXPECT_EQ(r.result.reason, StopReason::EndlessLoop) << r.result.detail;

  using emuboard::Cp0Event;
  const std::vector<Cp0Event>& e = r.board->cp0_events();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_TRUE(e[0].kind == Cp0Event::Mtc0 && e[0].reg == 11 && e[0].sel == 0 && e[0].value == 0x12345678 && e[0].pc == first);
  EXPECT_TRUE(e[1].kind == Cp0Event::Ehb && e[1].pc == barrier);
  EXPECT_TRUE(e[2].kind == Cp0Event::Mtc0 && e[2].reg == 18 && e[2].value == 0 && e[2].pc == second);
  EXPECT_LT(e[0].seq, e[1].seq);
  EXPECT_LT(e[1].seq, e[2].seq);
}

}  // namespace
}  // namespace emuboard_test
