// A long run moves to a fresh core every kCoreRenewalInterval instructions,
// and each fresh core must get every hook of the run again. A loop that runs
// two and a half intervals makes a known number of loads, stores and CACHE
// instructions; what the board counts and records of them must be exact to
// the last iteration.
#include <gtest/gtest.h>

#include <functional>

#include "emuboard/board_impl.h"
#include "emuboard/cache_model.h"
#include "tests/emuboard/program_run.h"

namespace emuboard {
std::ostream& operator<<(std::ostream& os, const CacheCounts& c);  // cache_model_test.cpp
}

namespace emuboard_test {
namespace {

using emuboard::Board;
using emuboard::CacheCounts;
using emuboard::StopReason;

constexpr unsigned kHitWritebackInvD = 0x15;
constexpr uint32_t kLoopInstructions = 7;
constexpr uint32_t kIterations = uint32_t(5 * emuboard::kCoreRenewalInterval / 2 / kLoopInstructions);
constexpr uint32_t kCached = kData;                          // through KSEG0
constexpr uint32_t kUncached = (kData + 0x1000) | 0x20000000;  // other RAM, through KSEG1

struct Loop {
  Code code{kLoad};
  uint32_t top = 0, end = 0;         // the loop's first instruction, and the one after its branch's slot
  uint32_t store = 0, cache_op = 0;  // their addresses
};

// Each iteration: a load and a store through KSEG0 to one line, the line
// written back and dropped, a load through KSEG1.
Loop long_loop() {
  Loop l;
  Code& c = l.code;
  c.li(T0, kCached);
  c.li(T1, kUncached);
  c.li(T4, kIterations);
  const uint32_t top = l.top = c.lw(T2, 0, T0);
  l.store = c.sw(T2, 4, T0);
  l.cache_op = c.cache(kHitWritebackInvD, 0, T0);
  c.lw(T3, 0, T1);
  c.addiu(T4, T4, -1);
  c.bnez(T4, top);
  c.nop();
  l.end = c.here();
  c.spin();
  return l;
}

CacheCounts total(const std::unordered_map<uint32_t, CacheCounts>& per_block) {
  CacheCounts sum;
  for (const auto& [block, counts] : per_block) sum += counts;
  return sum;
}

struct RenewalCase {
  const char* name;
  std::function<void(Board&, const Loop&)> prepare;
  std::function<void(const ProgramRun&, const Loop&)> check;
};

void PrintTo(const RenewalCase& c, std::ostream* os) { *os << c.name; }

class AcrossCoreRenewals : public ::testing::TestWithParam<RenewalCase> {};

TEST_P(AcrossCoreRenewals, EveryIterationIsSeen) {
  const Loop loop = long_loop();
  ASSERT_EQ((loop.end - loop.top) / 4, kLoopInstructions);
  const RenewalCase& c = GetParam();
  const ProgramRun r = run(loop.code, {}, {}, [&](Board& b) { c.prepare(b, loop); });
  ASSERT_EQ(r.result.reason, StopReason::EndlessLoop) << r.result.detail;
  ASSERT_GT(r.result.instructions, 2 * emuboard::kCoreRenewalInterval);
  c.check(r, loop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcrossCoreRenewals,
    ::testing::Values(
        RenewalCase{"CacheModel", [](Board& b, const Loop&) { b.enable_cache_model(); },
                    [](const ProgramRun& r, const Loop&) {
                      // Every iteration's load misses the L1, since the CACHE
                      // instruction wrote the line back into the L2 and dropped
                      // it; only the first misses the L2 too.
                      // accesses, l1 misses, l2 misses, l1 write-backs, l2 write-backs, uncached
                      const CacheCounts expected{2 * kIterations, kIterations, 1, kIterations, 0, kIterations};
                      EXPECT_EQ(total(r.board->cache_counts()), expected);
                    }},
        RenewalCase{"StoreWatch", [](Board& b, const Loop&) { b.watch_writes(kCached, kCached + 32); },
                    [](const ProgramRun& r, const Loop& l) {
                      ASSERT_EQ(r.board->writes().size(), kIterations);
                      EXPECT_EQ(r.board->writes().back().pc, l.store);
                    }},
        RenewalCase{"CacheOpTrace", [](Board& b, const Loop& l) { b.trace_cache_ops(kLoad, l.code.here()); },
                    [](const ProgramRun& r, const Loop& l) {
                      ASSERT_EQ(r.board->cache_events().size(), kIterations);
                      EXPECT_EQ(r.board->cache_events().back().pc, l.cache_op);
                    }},
        RenewalCase{"Profile", [](Board& b, const Loop&) { b.enable_profile(); },
                    [](const ProgramRun& r, const Loop&) {
                      uint64_t instructions = 0;
                      for (const auto& [block, count] : r.board->profile()) instructions += count;
                      EXPECT_EQ(instructions, r.result.instructions);
                    }}));

}  // namespace
}  // namespace emuboard_test
