// lp_Print built for the host from the board's source, over a console_output
// that records every output run.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

namespace {

// These tests call lp_Print through a variadic wrapper and record each run it hands to
// console_output, empty ones included. print() clears the shared list, makes the call, and returns
// a copy of the runs with a flag for the fatal stop. The tests then compare either the joined text
// or the exact division into runs, and probe the limit of 256 characters per run from both sides.
struct OutputRun {
  int count;
  std::string chars;
  bool operator==(const OutputRun& o) const { return count == o.count && chars == o.chars; }
};
std::vector<OutputRun> g_runs;

const std::string kFatal = "fatal error in lp_Print!";
struct FatalStop {};

}  // namespace

// The engine loops for ever after its fatal message; leave it by throwing.
extern "C" void console_output(uint32_t context, const char* chars, int count) {
  EXPECT_EQ(context, 0u);
  // Recorded before the throw below, so the fatal message is the last run of a stopped call.
  // Characters are read only for a positive count.
  g_runs.push_back({count, count > 0 ? std::string(chars, size_t(count)) : std::string()});
  if (count == 24 && g_runs.back().chars == kFatal) throw FatalStop{};
}

namespace {

// Every argument travels as one machine word, as on the board.
using W = uintptr_t;

struct Outcome {
  std::vector<OutputRun> runs;
  bool fatal = false;

  // What reaches the console: runs of exactly one NUL (the end mark among
  // them) are dropped.
  std::string text() const {
    std::string t;
    // Only a run that is a single NUL is left out: "%c" of 0 adds nothing, but "%2c" of 0 adds a
    // space and a NUL.
    for (const OutputRun& r : runs)
      if (!(r.count == 1 && r.chars[0] == '\0')) t += r.chars;
    return t;
  }
  bool ends_with_end_mark() const {
    return !runs.empty() && runs.back() == OutputRun{1, std::string(1, '\0')};
  }
};

void call(const char* format, ...) {
  va_list args;
  va_start(args, format);
  lp_Print(format, args);
  va_end(args);
}

// All six words are passed whatever the format uses; the spare ones are zero unless given.
Outcome print(const char* format, W a = 0, W b = 0, W c = 0, W d = 0, W e = 0, W f = 0) {
  g_runs.clear();
  Outcome o;
  try {
    call(format, a, b, c, d, e, f);
  } catch (FatalStop) {
    o.fatal = true;
  }
  // Copied after the catch, so a stopped call still reports what it sent before stopping.
  o.runs = g_runs;
  return o;
}

W str(const char* s) { return reinterpret_cast<W>(s); }

struct TextCase {
  const char* format;
  std::vector<W> args;
  std::string text;
};

TEST(LpPrint, SendsTheTextOfEachFormat) {
  // Negative arguments go through uint32_t so that a 64-bit host passes -42 as 0xFFFFFFD6 with a
  // zero upper half. The accepted order is one l, one minus, zeros, width, then a point and digits
  // that have no effect. A character out of that order ends the conversion, takes no argument and
  // is printed itself: "%-ld" gives "ld", and "%q%d" with 9 gives "q9". A format that ends inside
  // a conversion prints nothing for it.
  const TextCase kCases[] = {
      {"hello", {}, "hello"},
      {"", {}, ""},
      {"[%d]", {42}, "[42]"},
      {"[%d]", {W(uint32_t(-42))}, "[-42]"},
      {"[%d]", {0}, "[0]"},
      {"[%d]", {0x80000000u}, "[-2147483648]"},
      {"[%d]", {0xFFFFFFFFu}, "[-1]"},
      {"[%u]", {0xFFFFFFFFu}, "[4294967295]"},
      {"[%D]", {W(uint32_t(-7))}, "[-7]"},
      {"[%U]", {7}, "[7]"},
      {"[%x]", {0xBEEF}, "[beef]"},
      {"[%X]", {0xBEEF}, "[BEEF]"},
      {"[%o]", {8}, "[10]"},
      {"[%O]", {64}, "[100]"},
      {"[%b]", {5}, "[101]"},
      {"[%5d]", {42}, "[   42]"},
      {"[%-5d]", {42}, "[42   ]"},
      {"[%05d]", {42}, "[00042]"},
      {"[%05d]", {W(uint32_t(-42))}, "[-0042]"},
      {"[%5d]", {W(uint32_t(-42))}, "[  -42]"},
      {"[%-05d]", {W(uint32_t(-42))}, "[-42  ]"},
      {"[%02d]", {W(uint32_t(-12345))}, "[-12345]"},
      {"[%08x]", {0x1234}, "[00001234]"},
      {"[%08b]", {5}, "[00000101]"},
      {"[%-5X]", {0xBEEF}, "[BEEF ]"},
      {"[%ld]", {7}, "[7]"},
      {"[%l-5d]", {7}, "[7    ]"},
      {"[%5.3d]", {7}, "[    7]"},
      {"[%.3d]", {7}, "[7]"},
      {"[%00d]", {7}, "[7]"},
      {"[%5s]", {str("abc")}, "[  abc]"},
      {"[%-5s]", {str("abc")}, "[abc  ]"},
      {"[%05s]", {str("abc")}, "[  abc]"},
      {"[%2s]", {str("abcdef")}, "[abcdef]"},
      {"[%.5s]", {str("abcdefgh")}, "[abcdefgh]"},
      {"[%3s]", {str("")}, "[   ]"},
      {"[%s]", {str("")}, "[]"},
      {"[%3c]", {0x41}, "[  A]"},
      {"[%-3c]", {0x41}, "[A  ]"},
      {"[%03c]", {0x41}, "[  A]"},
      {"[%c]", {0x141}, "[A]"},
      {"[%c]", {0}, "[]"},
      {"[%2c]", {0}, std::string("[ \0]", 4)},
      {"[%%]", {}, "[%]"},
      {"[%5%]", {}, "[%]"},
      {"[%q%d]", {9}, "[q9]"},
      {"[%i]", {}, "[i]"},
      {"[%B%C%S]", {}, "[BCS]"},
      {"[%-ld]", {}, "[ld]"},
      {"[%lld]", {}, "[ld]"},
      {"[%0-5d]", {}, "[-5d]"},
      {"[%--5d]", {}, "[-5d]"},
      {"[%5-d]", {}, "[-d]"},
      {"[%.-5d]", {}, "[-5d]"},
      {"[%5.3.2d]", {}, "[.2d]"},
      {"[%\xE9]", {}, "[\xE9]"},
      {"abc%", {}, "abc"},
      {"abc%l-012.34", {}, "abc"},
      {"%d %s %c %x %d", {1, str("two"), 0x33, 4, 5}, "1 two 3 4 5"},
      {"%d %d %d %d %d %d", {1, 2, 3, 4, 5, 6}, "1 2 3 4 5 6"},
      {"[%d]", {1, 2}, "[1]"},
      {"Starting kernel at %08x...\n\n", {0x80001000}, "Starting kernel at 80001000...\n\n"},
      {"[%256d]", {42}, "[" + std::string(254, ' ') + "42]"},
      {"[%257q]", {}, "[q]"},
      {"[%99999999999999q]", {}, "[q]"},
  };
  for (const TextCase& c : kCases) {
    std::vector<W> a = c.args;
    // Fills the missing arguments with zeros, since print() below reads six elements.
    a.resize(6);
    const Outcome o = print(c.format, a[0], a[1], a[2], a[3], a[4], a[5]);
    SCOPED_TRACE(c.format);
    EXPECT_FALSE(o.fatal);
    EXPECT_EQ(o.text(), c.text);
    EXPECT_TRUE(o.ends_with_end_mark());
  }
}

TEST(LpPrint, HandsOverOneRunPerLiteralConversionAndEndMark) {
  const std::string nul(1, '\0');
  const OutputRun end_mark{1, nul};
  struct Case {
    const char* format;
    W a, b;
    // A literal run goes out before each conversion and at the end, even when empty, so "%d%d"
    // makes five runs and then the end mark. A "%c" of 0 sends the same run as the end mark. After
    // the fatal message no end mark follows.
    std::vector<OutputRun> runs;
  } const kCases[] = {
      {"ab%dcd", 5, 0, {{2, "ab"}, {1, "5"}, {2, "cd"}, end_mark}},
      {"%d%d", 1, 2, {{0, ""}, {1, "1"}, {0, ""}, {1, "2"}, {0, ""}, end_mark}},
      {"abc%", 0, 0, {{3, "abc"}, {0, ""}, end_mark}},
      {"[%c]", 0, 0, {{1, "["}, {1, nul}, {1, "]"}, end_mark}},
      {"", 0, 0, {{0, ""}, end_mark}},
      {"[%257c]", 0x41, 0, {{1, "["}, {24, kFatal}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(print(c.format, c.a, c.b).runs, c.runs);
  }
}

// What counts is the length of the run to be sent, whether it comes from the width, the string or
// literal text. A wide field on a character that is no conversion, as in "%257q" above, therefore
// does not stop.
TEST(LpPrint, StopsOnAnyRunLongerThan256) {
  const std::string s257(257, 's');
  struct Case {
    std::string format;
    W arg;
    std::string sent_before;  // the text that goes out before the fatal message
  } const kCases[] = {
      {"xy%257d", 42, "xy"},
      {"[%257c]", 0x41, "["},
      {"[%257s]", str(""), "["},
      {"[%s]", str(s257.c_str()), "["},
      {"[%99999999999999d]", 1, "["},  // a width past the limit stays past it
      {std::string(257, 'L'), 0, ""},
      {"ok%d" + std::string(257, 'L'), 7, "ok7"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format.substr(0, 20));
    const Outcome o = print(c.format.c_str(), c.arg);
    // An assertion, because the checks below only make sense after a stop, and back() needs at
    // least one run.
    ASSERT_TRUE(o.fatal);
    EXPECT_EQ(o.runs.back(), (OutputRun{24, kFatal}));
    EXPECT_EQ(o.text(), c.sent_before + kFatal);
  }
}

// The limit holds for each run, not for the call: two_runs sends 256, 1 and 256 characters, 513 in
// all. Padding counts towards it, so "%0256x" of 0xAB fits exactly with 254 zeros and two digits.
TEST(LpPrint, AllowsRunsOf256) {
  const std::string s256(256, 's');
  const std::string lit255 = std::string(255, 'L') + "\n";
  const std::string two_runs = std::string(256, 'a') + "%d" + std::string(256, 'b');
  struct Case {
    std::string format;
    W arg;
    std::string text;
  } const kCases[] = {
      {std::string(256, 'L'), 0, std::string(256, 'L')},
      {lit255, 0, lit255},
      {two_runs, 5, std::string(256, 'a') + "5" + std::string(256, 'b')},
      {"%s", str(s256.c_str()), s256},
      {"%256s", str("abc"), std::string(253, ' ') + "abc"},
      {"%-256c", 0x41, "A" + std::string(255, ' ')},
      {"%0256x", 0xAB, std::string(254, '0') + "ab"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format.substr(0, 20));
    const Outcome o = print(c.format.c_str(), c.arg);
    EXPECT_FALSE(o.fatal);
    EXPECT_EQ(o.text(), c.text);
  }
}

}  // namespace
