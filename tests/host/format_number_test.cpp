// format_number built for the host from the board's source.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"

namespace {

// Runs format_number over a table of arguments and checks the returned length, the characters
// written and the byte just after them. A row lists the arguments in a different order from the
// call, which passes base before negative.
struct Case {
  uint32_t value, base;
  int negative, width, left_adjust, pad, upper_case;
  std::string text;
};

// With pad '0' the sign goes before the zeros, "-00042"; with another pad it stays next to the
// digits, "**-42". Left adjustment fills with spaces whatever the pad. The width includes the
// sign, and one that is too small or negative cuts nothing.
const Case kCases[] = {
    {42, 10, 0, 0, 0, ' ', 0, "42"},
    {42, 10, 1, 0, 0, ' ', 0, "-42"},
    {42, 10, 0, 5, 0, ' ', 0, "   42"},
    {42, 10, 1, 6, 0, ' ', 0, "   -42"},
    {42, 10, 0, 6, 0, '0', 0, "000042"},
    {42, 10, 1, 6, 0, '0', 0, "-00042"},
    {42, 10, 1, 6, 1, '0', 0, "-42   "},
    {42, 10, 0, 6, 1, ' ', 0, "42    "},
    {42, 10, 1, 5, 0, '*', 0, "**-42"},
    {123, 10, 1, 2, 0, '0', 0, "-123"},
    {7, 10, 0, -3, 0, ' ', 0, "7"},
    {0, 10, 0, 0, 0, ' ', 0, "0"},
    {0, 10, 1, 0, 0, ' ', 0, "-0"},
    {5, 2, 0, 6, 0, '0', 0, "000101"},
    {0xABC, 16, 0, 0, 0, ' ', 0, "abc"},
    {0xABC, 16, 0, 0, 0, ' ', 1, "ABC"},
    {0xABC, 16, 0, 6, 0, '0', 1, "000ABC"},
    {35, 36, 0, 0, 0, ' ', 1, "Z"},
    {35, 36, 0, 0, 0, ' ', 0, "z"},
    {0xFFFFFFFF, 10, 0, 0, 0, ' ', 0, "4294967295"},
    {0xFFFFFFFF, 8, 0, 0, 0, ' ', 0, "37777777777"},
    {0xFFFFFFFF, 2, 1, 0, 0, ' ', 0, "-11111111111111111111111111111111"},
    {0x80000000, 10, 1, 0, 0, ' ', 0, "-2147483648"},
    {42, 10, 2, 0, 0, ' ', 0, "-42"},           // any nonzero flag counts
    {42, 10, 0, 4, 0, 0x130, 0, "0042"},        // only the pad word's low byte counts
    {42, 10, 0, 256, 0, ' ', 0, std::string(254, ' ') + "42"},
};

TEST(FormatNumber, RendersWorkedExamples) {
  for (const Case& c : kCases) {
    char buf[300];
    // The fill value makes a stray write, even a terminating NUL, show up at buf[n]. The buffer
    // leaves room beyond the longest text, 256 characters.
    memset(buf, 0xA5, sizeof buf);
    const int n = format_number(buf, c.value, c.base, c.negative, c.width, c.left_adjust, c.pad,
                                c.upper_case);
    SCOPED_TRACE("expected \"" + c.text + "\"");
    EXPECT_EQ(n, int(c.text.size()));
    EXPECT_EQ(std::string(buf, size_t(n)), c.text);
    EXPECT_EQ(uint8_t(buf[n]), 0xA5) << "wrote past its text";
  }
}

}  // namespace
