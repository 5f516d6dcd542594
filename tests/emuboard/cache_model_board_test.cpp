// The cache model on the board: a small program's loads, stores and CACHE
// instruction, counted per basic block, the uncached ones apart.
#include <gtest/gtest.h>

#include <unordered_map>

#include "emuboard/cache_model.h"
#include "tests/emuboard/program_run.h"

namespace emuboard {
std::ostream& operator<<(std::ostream& os, const CacheCounts& c);  // cache_model_test.cpp
}

namespace emuboard_test {
namespace {

using emuboard::CacheCounts;
using emuboard::StopReason;

constexpr unsigned kHitWritebackInvD = 0x15;

struct Program {
  Code code{kLoad};
  uint32_t second_block = 0;
};

// First block: two stores into one line, a load from the next line, a
// store through KSEG1. Second block: the first line written back and
// dropped, then loaded again.
Program cache_program() {
  Program p;
  Code& c = p.code;
  c.li(T0, kData);
  c.li(T1, kData | 0x20000000);  // the same RAM through KSEG1
  c.sw(T0, 0, T0);
  c.sw(T0, 4, T0);
  c.lw(T2, 32, T0);
  c.sw(T0, 64, T1);
  const uint32_t branch = c.here();
  c.b(branch + 8);
  c.nop();
  p.second_block = c.cache(kHitWritebackInvD, 0, T0);
  c.lw(T2, 0, T0);
  c.spin();
  return p;
}

TEST(CacheModelOnTheBoard, CountsEachBlocksAccessesAndMisses) {
  const Program p = cache_program();
  const ProgramRun r = run(p.code, {}, {}, [](emuboard::Board& b) { b.enable_cache_model(); });
  ASSERT_EQ(r.result.reason, StopReason::EndlessLoop) << r.result.detail;

  const std::unordered_map<uint32_t, CacheCounts> expected = {
      // accesses, l1 misses, l2 misses, l1 write-backs, l2 write-backs, uncached
      {kLoad, {3, 2, 2, 0, 0, 1}},
      // The line comes back from the L2, where the CACHE instruction wrote it.
      {p.second_block, {1, 1, 0, 1, 0, 0}},
  };
  EXPECT_EQ(r.board->cache_counts(), expected);
}

TEST(CacheModelOnTheBoard, IsOffUnlessEnabled) {
  const ProgramRun r = run(cache_program().code);
  ASSERT_EQ(r.result.reason, StopReason::EndlessLoop) << r.result.detail;
  EXPECT_TRUE(r.board->cache_counts().empty());
  EXPECT_TRUE(r.board->cache_events().empty());
}

TEST(CacheModelOnTheBoard, IsEnabledBeforeTheBoot) {
  emuboard::Board board;
  board.write(kLoad, cache_program().code.bytes());
  board.boot(kLoad);
  EXPECT_THROW(board.enable_cache_model(), std::logic_error);
}

}  // namespace
}  // namespace emuboard_test
