// Watching stores: address as issued, size, value and the store's PC.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/emuboard/program_run.h"

namespace emuboard_test {
namespace {

using emuboard::StopReason;
using emuboard::WriteEvent;

// Each test assembles a small MIPS program, sets the watch in the callback given to run(), and
// compares the events the board kept with the stores the program was built to make. The emit calls
// return the address of their instruction, which is where the expected PCs come from. WriteWatch
// compares whole events over one fixed range; WatchRanges varies the ranges and compares only the
// addresses. Ranges are half-open: the byte at the end address is outside.
constexpr uint32_t kBegin = kData + 0x100;  // the watched range
constexpr uint32_t kEnd = kBegin + 0x10;

struct Store {
  uint32_t addr, size;
  uint64_t value;
  uint32_t pc;
  bool operator==(const Store& o) const { return addr == o.addr && size == o.size && value == o.value && pc == o.pc; }
};

// gtest prints differing lists with this; every number, the size too, comes out in hex.
std::ostream& operator<<(std::ostream& os, const Store& s) {
  return os << std::hex << s.size << " bytes " << s.value << " @" << s.addr << " pc " << s.pc;
}

struct WatchCase {
  const char* name;
  // Emits stores with t0 = kBegin and t1 = 0x11223344; returns what the
  // watch must record.
  std::function<std::vector<Store>(Code&)> stores;
};

void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

class WriteWatch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(WriteWatch, RecordsTheStoresThatTouchTheRange) {
  Code c(kLoad);
  c.li(T0, kBegin);
  c.li(T1, 0x11223344);
  const std::vector<Store> expected = GetParam().stores(c);
  c.spin();
  const ProgramRun r = run(c, {}, {}, [](emuboard::Board& b) { b.watch_writes(kBegin, kEnd); });

  // Checked first: a program that stopped before spin() would also leave the lists different, and
  // the detail tells why.
  ASSERT_EQ(r.result.reason, StopReason::EndlessLoop) << r.result.detail;
  std::vector<Store> seen;
  for (const WriteEvent& w : r.board->writes()) seen.push_back({w.addr, w.size, w.value, w.pc});
  EXPECT_EQ(seen, expected);
  for (size_t i = 1; i < r.board->writes().size(); i++)
    EXPECT_LT(r.board->writes()[i - 1].seq, r.board->writes()[i].seq);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteWatch,
    ::testing::Values(
        WatchCase{"WordHalfAndByte",
                  [](Code& c) {
                    // Declarators run left to right, so the stores are emitted in this order. The
                    // halfword and byte keep only the low bits of T1, and offset 15 is the last
                    // watched byte.
                    const uint32_t w = c.sw(T1, 0, T0), h = c.sh(T1, 6, T0), b = c.sb(T1, 15, T0);
                    return std::vector<Store>{{kBegin, 4, 0x11223344, w}, {kBegin + 6, 2, 0x3344, h},
                                              {kBegin + 15, 1, 0x44, b}};
                  }},
        WatchCase{"OutsideOnBothSides",
                  [](Code& c) {
                    // This word covers kBegin - 4 to kBegin - 1 and the byte below lands on kEnd,
                    // so both miss by nothing.
                    c.sw(T1, -4, T0);
                    c.sb(T1, 16, T0);
                    return std::vector<Store>{};
                  }},
        WatchCase{"SameAddressTwiceInOneBlock",
                  [](Code& c) {
                    // A store of zero counts too, and a later store to the same address must not
                    // replace or merge with it.
                    const uint32_t first = c.sw(ZERO, 8, T0);
                    c.addiu(T2, T2, 1);
                    const uint32_t second = c.sw(T1, 8, T0);
                    return std::vector<Store>{{kBegin + 8, 4, 0, first}, {kBegin + 8, 4, 0x11223344, second}};
                  }},
        WatchCase{"ThroughTheOtherSegmentIsAnotherAddress",
                  [](Code& c) {
                    c.li(T2, kBegin | 0x20000000);  // the same bytes through KSEG1
                    c.sw(T1, 0, T2);
                    return std::vector<Store>{};
                  }},
        WatchCase{"SwlArrivesByteByByte",
                  [](Code& c) {
                    const uint32_t s = c.swl(T1, 5, T0);  // the two high bytes, into kBegin + 4..5
                    // One instruction gives two events with the same PC, the higher address first.
                    return std::vector<Store>{{kBegin + 5, 1, 0x11, s}, {kBegin + 4, 1, 0x22, s}};
                  }},
        WatchCase{"InALoop",
                  [](Code& c) {
                    c.li(T2, 3);
                    const uint32_t loop = c.addiu(T2, T2, -1);
                    const uint32_t s = c.sb(T2, 0, T0);
                    c.bnez(T2, loop);
                    // This sits in the branch delay slot, so it runs on each pass, after the
                    // store. T2 is lowered before the store, which gives 2, 1, 0 at offsets 0, 1,
                    // 2.
                    c.addiu(T0, T0, 1);
                    return std::vector<Store>{{kBegin, 1, 2, s}, {kBegin + 1, 1, 1, s}, {kBegin + 2, 1, 0, s}};
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

struct RangesCase {
  const char* name;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  std::vector<uint32_t> recorded;  // which of the word stores at kBegin + 0, 4, 8, 12
};

void PrintTo(const RangesCase& c, std::ostream* os) { *os << c.name; }

class WatchRanges : public ::testing::TestWithParam<RangesCase> {};

TEST_P(WatchRanges, SeeEveryStoreThatTouchesThemOnce) {
  Code c(kLoad);
  c.li(T0, kBegin);
  std::vector<uint32_t> pcs;
  for (int16_t offset : {0, 4, 8, 12}) pcs.push_back(c.sw(T0, offset, T0));
  c.spin();
  const ProgramRun r = run(c, {}, {}, [&](emuboard::Board& b) {
    // Each call adds a range; the case Apart fails if a later one replaces an earlier one.
    for (const auto& [begin, end] : GetParam().ranges) b.watch_writes(begin, end);
  });
  std::vector<uint32_t> seen;
  for (const WriteEvent& w : r.board->writes()) seen.push_back(w.addr - kBegin);
  EXPECT_EQ(seen, GetParam().recorded);
}

// The word at 4 covers bytes 4 to 7 and touches both ranges of Overlapping, yet is listed once. In
// OneByte, byte 9 lies inside the word at 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatchRanges,
    ::testing::Values(
        // A word store that starts before the range and runs into it.
        RangesCase{"StoresRunningIntoTheRange", {{kBegin + 2, kBegin + 6}}, {0, 4}},
        RangesCase{"OneByte", {{kBegin + 9, kBegin + 10}}, {8}},
        RangesCase{"Overlapping", {{kBegin, kBegin + 8}, {kBegin + 4, kBegin + 12}}, {0, 4, 8}},
        RangesCase{"Apart", {{kBegin, kBegin + 4}, {kBegin + 12, kBegin + 16}}, {0, 12}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace emuboard_test
