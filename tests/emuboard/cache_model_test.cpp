// The cache model on its own: short access sequences with known costs, on
// small caches whose sets and ways are easy to follow, and on the 1004Kc's.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "emuboard/cache_model.h"

namespace emuboard_test {
namespace {

using emuboard::CacheCounts;
using emuboard::CacheModel;
using emuboard::CacheModelConfig;

// L1: 2 ways of 4 sets, so lines 0x80 apart share a set. L2: 4 ways of 8
// sets, lines 0x100 apart share a set.
const CacheModelConfig kSmall{{256, 2, 32}, {1024, 4, 32}};
constexpr uint32_t A = 0x1000, B = A + 0x80, C = A + 0x100;  // one L1 set; A and C share an L2 set

constexpr uint32_t kHitInvalidateD = 0x11, kHitWritebackInvD = 0x15, kIndexWritebackInvD = 0x01;
constexpr uint32_t kHitWritebackInvS = 0x17, kHitInvalidateI = 0x10;

struct Step {
  enum Kind { Load, Store, Cache } kind;
  uint32_t addr;
  uint32_t size_or_op = 4;  // bytes for Load and Store, the operation for Cache
};
Step load(uint32_t a, uint32_t size = 4) { return {Step::Load, a, size}; }
Step store(uint32_t a, uint32_t size = 4) { return {Step::Store, a, size}; }
Step cache(uint32_t op, uint32_t a) { return {Step::Cache, a, op}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
  CacheCounts expected;  // accesses, l1_misses, l2_misses, writebacks_l1, writebacks_l2, uncached
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

}  // namespace
}  // namespace emuboard_test

namespace emuboard {
std::ostream& operator<<(std::ostream& os, const CacheCounts& c) {
  return os << "{accesses " << c.accesses << ", l1 misses " << c.l1_misses << ", l2 misses " << c.l2_misses
            << ", l1 write-backs " << c.writebacks_l1 << ", l2 write-backs " << c.writebacks_l2 << ", uncached "
            << c.uncached << "}";
}
}  // namespace emuboard

namespace emuboard_test {
namespace {

CacheCounts run_steps(CacheModel& model, const std::vector<Step>& steps) {
  CacheCounts counts;
  for (const Step& s : steps) {
    if (s.kind == Step::Cache) model.cache_op(s.size_or_op, s.addr, counts);
    else model.access(s.addr, s.size_or_op, s.kind == Step::Store, counts);
  }
  return counts;
}

class CacheModelSequences : public ::testing::TestWithParam<Case> {};

TEST_P(CacheModelSequences, CostWhatTheyShould) {
  CacheModel model(kSmall);
  EXPECT_EQ(run_steps(model, GetParam().steps), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CacheModelSequences,
    ::testing::Values(
        Case{"OneMissThenHitsInTheLine", {load(A), load(A + 4), load(A + 28, 4), load(A + 31, 1)}, {4, 1, 1, 0, 0, 0}},
        Case{"TheWaysOfASetHoldThatManyLines", {load(A), load(B), load(A), load(B)}, {4, 2, 2, 0, 0, 0}},
        // C evicts A from the L1; the L2 still holds it.
        Case{"OneLineMoreThanTheWaysConflicts", {load(A), load(B), load(C), load(A)}, {4, 4, 3, 0, 0, 0}},
        // A was used after B, so C takes B's way.
        Case{"TheLeastRecentlyUsedGoes", {load(A), load(B), load(A), load(C), load(A), load(B)}, {6, 4, 3, 0, 0, 0}},
        Case{"AStoreMissAllocates", {store(A), load(A), store(A + 8, 1)}, {3, 1, 1, 0, 0, 0}},
        Case{"ADirtyLineIsWrittenBackWhenEvicted", {store(A), load(B), load(C)}, {3, 3, 3, 1, 0, 0}},
        Case{"ACleanLineIsNot", {load(A), load(B), load(C)}, {3, 3, 3, 0, 0, 0}},
        // Written back into the L2: read from there, not from DRAM.
        Case{"AnEvictedDirtyLineComesBackFromTheL2", {store(A), load(B), load(C), load(A)}, {4, 4, 3, 1, 0, 0}},
        Case{"AStraddlingAccessTouchesBothLines", {load(A + 30, 4), load(A + 32), load(A)}, {3, 2, 2, 0, 0, 0}},
        Case{"HitWritebackInvWritesADirtyLineBackAndDropsIt",
             {store(A), cache(kHitWritebackInvD, A + 4), load(A)}, {2, 2, 1, 1, 0, 0}},
        Case{"HitWritebackInvOnACleanLineOnlyDropsIt", {load(A), cache(kHitWritebackInvD, A), load(A)}, {2, 2, 1, 0, 0, 0}},
        Case{"HitWritebackInvOnAnAbsentLineDoesNothing", {cache(kHitWritebackInvD, A), load(A)}, {1, 1, 1, 0, 0, 0}},
        Case{"HitInvalidateDropsWithoutWritingBack", {store(A), cache(kHitInvalidateD, A), load(A)}, {2, 2, 1, 0, 0, 0}},
        // The first fill of a set goes into way 0; index 0 names set 0, way 0.
        Case{"IndexWritebackInvPicksSetAndWayByIndex",
             {store(A), cache(kIndexWritebackInvD, 0x80), cache(kIndexWritebackInvD, 0), load(A)}, {2, 2, 1, 1, 0, 0}},
        Case{"AnInstructionCacheOperationLeavesTheDataAlone",
             {store(A), cache(kHitInvalidateI, A), load(A)}, {2, 1, 1, 0, 0, 0}},
        // A, written back into the L2, leaves it when four more lines of its L2 set come in.
        Case{"ADirtyL2LineIsWrittenToDramWhenEvicted",
             {store(A), cache(kHitWritebackInvD, A), load(A + 0x200), load(A + 0x400), load(A + 0x600),
              load(A + 0x800)},
             {5, 5, 5, 1, 1, 0}},
        Case{"SecondaryHitWritebackInvWritesToDram",
             {store(A), cache(kHitWritebackInvD, A), cache(kHitWritebackInvS, A), load(A)}, {2, 2, 2, 1, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CacheModel, WhatEachLevelHoldsAfterAConflict) {
  CacheModel model(kSmall);
  run_steps(model, {store(A), load(B), load(A), load(C)});  // C takes B's way: A was used last
  EXPECT_TRUE(model.l1().holds(A));
  EXPECT_TRUE(model.l1().dirty(A));
  EXPECT_FALSE(model.l1().holds(B));
  EXPECT_TRUE(model.l1().holds(C));
  EXPECT_FALSE(model.l1().dirty(C));
  // The L2 was filled with every line, clean: A's store is still only in the L1.
  for (uint32_t line : {A, B, C}) {
    EXPECT_TRUE(model.l2().holds(line));
    EXPECT_FALSE(model.l2().dirty(line));
  }
}

TEST(CacheModel, TheCoresL1HoldsItsSizeAndTheL2Beyond) {
  CacheModel model;  // 32 KB L1, 256 KB L2
  std::vector<Step> twice;
  for (int pass = 0; pass < 2; pass++)
    for (uint32_t a = 0; a < (64u << 10); a += 4) twice.push_back(load(0x100000 + a));
  // 64 KB read twice: the L1 misses every line both times, the L2 only the first.
  EXPECT_EQ(run_steps(model, twice), (CacheCounts{2 * 16384, 4096, 2048, 0, 0, 0}));

  CacheModel fresh;
  std::vector<Step> fits;
  for (int pass = 0; pass < 3; pass++)
    for (uint32_t a = 0; a < (32u << 10); a += 32) fits.push_back(store(0x200000 + a));
  EXPECT_EQ(run_steps(fresh, fits), (CacheCounts{3 * 1024, 1024, 1024, 0, 0, 0}));
}

TEST(CacheModel, RefusesSizesItCannotModel) {
  for (const emuboard::CacheLevelConfig bad :
       {emuboard::CacheLevelConfig{3000, 4, 32}, {32768, 3, 32}, {32768, 4, 24}, {64, 4, 32}, {32768, 4, 0}}) {
    EXPECT_THROW(CacheModel(CacheModelConfig{bad, {256u << 10, 8, 32}}), std::invalid_argument)
        << bad.size << " " << bad.ways << " " << bad.line;
  }
}

}  // namespace
}  // namespace emuboard_test
