// console_output built for the host, over a uart_putc that records.
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"

namespace {
// Holds the words sent to the UART in order; each test clears it before calling console_output,
// then compares it with the expected sequence.
std::vector<uint32_t> g_words;
}

// The cast keeps the sign extension visible: byte 0xE9 is recorded as 0xFFFFFFE9, not 0xE9.
extern "C" void uart_putc(int c) { g_words.push_back(uint32_t(c)); }

namespace {

struct Case {
  std::vector<uint8_t> run;
  int count;
  std::vector<uint32_t> words;
};

TEST(ConsoleOutput, SendsRunsWithCarriageReturnsAfterLineFeeds) {
  // A run of exactly one NUL sends nothing, while NULs in longer runs go out. A line feed gains a
  // carriage return even when one precedes it.
  const Case kCases[] = {
      {{0x00}, 1, {}},
      {{0x41}, 1, {0x41}},
      {{0x0A}, 1, {0x0A, 0x0D}},
      {{0x0D}, 1, {0x0D}},
      {{0x61, 0x0A, 0x62}, 3, {0x61, 0x0A, 0x0D, 0x62}},
      {{0x0D, 0x0A}, 2, {0x0D, 0x0A, 0x0D}},
      {{0x0A, 0x0A}, 2, {0x0A, 0x0D, 0x0A, 0x0D}},
      {{0x00, 0x00}, 2, {0x00, 0x00}},
      {{0x00, 0x78}, 2, {0x00, 0x78}},
      {{0xE9, 0x80, 0xFF, 0x7F}, 4, {0xFFFFFFE9, 0xFFFFFF80, 0xFFFFFFFF, 0x7F}},
  };
  for (const Case& c : kCases) {
    g_words.clear();
    console_output(0, reinterpret_cast<const char*>(c.run.data()), c.count);
    EXPECT_EQ(g_words, c.words) << "run of " << c.count;
  }
}

TEST(ConsoleOutput, ReadsNothingForCountsOfZeroOrLess) {
  for (int count : {0, -5}) {
    g_words.clear();
    // The null pointer makes any read of the characters fail.
    console_output(0, nullptr, count);
    EXPECT_TRUE(g_words.empty()) << count;
  }
}

TEST(ConsoleOutput, IgnoresTheContextWord) {
  g_words.clear();
  console_output(0xDEADBEEF, "a", 1);
  EXPECT_EQ(g_words, std::vector<uint32_t>{0x61});
}

}  // namespace
