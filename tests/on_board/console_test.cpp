// The cross-compiled console on the emulated board: what the UART receives,
// word for word, for console_output runs and console_printf formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elf32/elf32_file.h"
#include "emuboard/board.h"
#include "tests/board_programs/console_probe/mailbox.h"
#include "tests/on_board/board_files.h"
#include "tests/on_board/boot_run.h"

namespace {

using namespace console_probe;
using boot_test::on_wire;
using emuboard::StopReason;

// What one call left behind, copied out because the board in run() is destroyed when run()
// returns.
struct ProbeRun {
  emuboard::RunResult result;
  std::vector<uint32_t> words;
  std::string text;
  unsigned lsr_reads;
  std::vector<emuboard::UartEvent> events;
  bool returned;  // the call came back to probe_done
};

// Reads the probe ELF once for the suite, while each run() builds its own board. Only strings_
// outlives a run: it collects what place_string() was given within one test, and run() writes it
// all into RAM again each time.
class ConsoleOnBoard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { probe_ = new elf32::File(elf32::File::read(board_file("console_probe.elf"))); }
  static void TearDownTestSuite() { delete probe_; }

  // Leaves `text` and `strings` in RAM, the call in the mailbox, and runs it.
  ProbeRun run(Call call, const std::string& text, int count, std::vector<uint32_t> args = {},
               unsigned busy_reads = 0) {
    emuboard::Board board;
    const uint32_t entry = board.load_elf(probe_->bytes());
    // The extra byte is the terminating NUL. Taking size() rather than a string length keeps NULs
    // inside the text, which the kOutput cases need.
    board.write(kDataAddress, text.c_str(), text.size() + 1);
    // Argument slots that the loop below does not fill stay zero.
    Mailbox m{call, kDataAddress, count, {}};
    for (size_t i = 0; i < args.size(); i++) m.args[i] = args[i];
    for (const auto& [addr, s] : strings_) board.write(addr, s.c_str(), s.size() + 1);
    board.write(kMailboxAddress, &m, sizeof m);
    board.set_uart_busy_reads(busy_reads);

    ProbeRun r;
    // There is no stop address: the run ends in an endless loop or when the budget is used up, and
    // the reason tells which.
    r.result = board.boot(entry, {}, {std::nullopt, 50'000'000});
    r.words = board.uart_words();
    r.text = board.console_text();
    r.lsr_reads = board.lsr_reads();
    r.events = board.uart_events();
    // An endless loop alone is no proof of a return, since the fatal error path also ends in one.
    // The pc tells the two apart.
    r.returned = r.result.reason == StopReason::EndlessLoop && r.result.pc == probe_->symbol("probe_done");
    return r;
  }

  // A string for "%s", placed in RAM; returns its address.
  uint32_t place_string(const std::string& s) {
    // Strings start 0x4000 past the format and stand 0x1000 apart, so the second lies at
    // kDataAddress + 0x5000. A string with its NUL must fit in 4096 bytes, and the format in
    // 0x4000, or they overlap.
    const uint32_t addr = kDataAddress + 0x4000 + uint32_t(strings_.size()) * 0x1000;
    strings_.push_back({addr, s});
    return addr;
  }

  ProbeRun printf(const std::string& format, std::vector<uint32_t> args = {}) {
    return run(kPrintf, format, 0, args);
  }

  static elf32::File* probe_;
  std::vector<std::pair<uint32_t, std::string>> strings_;
};
elf32::File* ConsoleOnBoard::probe_ = nullptr;

// Pins the rules for a raw run. A lone NUL is dropped, but NULs in a longer run are sent. An LF is
// followed by a CR even when a CR came just before it. Bytes from 0x80 up arrive sign-extended,
// and a count of zero or less sends nothing.
TEST_F(ConsoleOnBoard, OutputRunsReachTheUartWordForWord) {
  struct Case {
    std::string run;
    int count;
    std::vector<uint32_t> words;
  } const kCases[] = {
      {std::string(1, '\0'), 1, {}},
      {"\x41", 1, {0x41}},
      {"\x0A", 1, {0x0A, 0x0D}},
      {"\x0D", 1, {0x0D}},
      {"\x61\x0A\x62", 3, {0x61, 0x0A, 0x0D, 0x62}},
      {"\x0D\x0A", 2, {0x0D, 0x0A, 0x0D}},
      {"\x0A\x0A", 2, {0x0A, 0x0D, 0x0A, 0x0D}},
      {std::string(2, '\0'), 2, {0x00, 0x00}},
      {std::string("\0\x78", 2), 2, {0x00, 0x78}},
      {"\xE9\x80\xFF\x7F", 4, {0xFFFFFFE9, 0xFFFFFF80, 0xFFFFFFFF, 0x7F}},
      {"abc", 0, {}},
      {"abc", -5, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    const ProbeRun r = run(kOutput, c.run, c.count);
    ASSERT_TRUE(r.returned) << r.result.detail;
    EXPECT_EQ(r.words, c.words);
    if (c.words.empty()) EXPECT_EQ(r.lsr_reads, 0u) << "a run that sends nothing reads no register";
  }
}

TEST_F(ConsoleOnBoard, WaitsForTheTransmitterBeforeAndAfterEachCharacter) {
  // Two busy reads make the polling visible, and the recorded order of reads and writes shows on
  // which side of a write each wait falls. Totals alone could not show that.
  const ProbeRun r = run(kOutput, "AB", 2, {}, /*busy_reads=*/2);
  ASSERT_TRUE(r.returned) << r.result.detail;
  using E = emuboard::UartEvent;
  std::string shape;
  for (const E& e : r.events) shape += e.kind == E::LsrRead ? 'r' : 'W';
  // First character: busy twice, then empty; write; busy twice, then empty.
  // Second: already empty at the first read.
  EXPECT_EQ(shape, "rrrWrrrrWrrr");
  EXPECT_EQ(r.words, (std::vector<uint32_t>{'A', 'B'}));
}

// Arguments travel as raw 32-bit words, so -42 is passed as its unsigned pattern. Zero padding
// goes between sign and digits. "%2c" with 0 sends its NUL because the padded run is two
// characters long, while "%c" with 0 is a run of one NUL and sends nothing.
TEST_F(ConsoleOnBoard, PrintsFormatsWithCarriageReturnsAfterLineFeeds) {
  const uint32_t abc = place_string("abc");
  struct Case {
    std::string format;
    std::vector<uint32_t> args;
    std::string text;
  } const kCases[] = {
      {"hello", {}, "hello"},
      {"", {}, ""},
      {"[%d]", {uint32_t(-42)}, "[-42]"},
      {"[%05d]", {uint32_t(-42)}, "[-0042]"},
      {"[%-5X]", {0xBEEF}, "[BEEF ]"},
      {"[%5s]", {abc}, "[  abc]"},
      {"[%2c]", {0}, std::string("[ \0]", 4)},
      {"[%c]", {0}, "[]"},
      {"%d %d %d %d %d %d %d %d", {1, 2, 3, 4, 5, 6, 7, 8}, "1 2 3 4 5 6 7 8"},
      {"Starting kernel at %08x...\n\n", {0x80001000}, "Starting kernel at 80001000...\n\n"},
      {"\n\nKavrune kernel loader for MIPS based SoC\n", {}, "\n\nKavrune kernel loader for MIPS based SoC\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format);
    const ProbeRun r = printf(c.format, c.args);
    ASSERT_TRUE(r.returned) << r.result.detail;
    EXPECT_EQ(r.text, on_wire(c.text));
  }
}

TEST_F(ConsoleOnBoard, SignExtendsHighCharactersInTheDataWord) {
  // 0xE9 is literal format text and 0x80 comes through %c, so both routes to the UART are covered.
  const ProbeRun r = printf("\xE9%c", {0x80});
  ASSERT_TRUE(r.returned) << r.result.detail;
  EXPECT_EQ(r.words, (std::vector<uint32_t>{0xFFFFFFE9, 0xFFFFFF80}));
}

// 256 characters is the longest run that gets through, whether literal text, a padded number, a
// padded character or a string. The limit counts characters before the CR is added: 255 L's and an
// LF make a run of 256 but 257 UART words.
TEST_F(ConsoleOnBoard, SendsRunsOf256) {
  const uint32_t s256 = place_string(std::string(256, 's'));
  struct Case {
    std::string format;
    uint32_t arg;
    std::string text;
  } const kCases[] = {
      {std::string(256, 'L'), 0, std::string(256, 'L')},
      {std::string(255, 'L') + "\n", 0, std::string(255, 'L') + "\n"},
      {"[%256d]", 42, "[" + std::string(254, ' ') + "42]"},
      {"%256c", 'A', std::string(255, ' ') + "A"},
      {"%s", s256, std::string(256, 's')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format.substr(0, 12));
    const ProbeRun r = printf(c.format, {c.arg});
    ASSERT_TRUE(r.returned) << r.result.detail;
    EXPECT_EQ(r.text, on_wire(c.text));
  }
}

// One character over the limit ends in the fatal loop. Runs completed earlier are already out, so
// "xy%257d" shows "xy" first, while nothing of the long run itself appears. The empty string shows
// that padding alone can pass the limit.
TEST_F(ConsoleOnBoard, StopsForEverOnARunOf257) {
  const uint32_t s257 = place_string(std::string(257, 's'));
  const uint32_t empty = place_string("");
  const std::string fatal = "fatal error in lp_Print!";
  struct Case {
    std::string format;
    uint32_t arg;
    std::string sent_before;
  } const kCases[] = {
      {"xy%257d", 42, "xy"},
      {"[%257c]", 'A', "["},
      {"[%257s]", empty, "["},
      {"[%s]", s257, "["},
      {std::string(257, 'L'), 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format.substr(0, 12));
    const ProbeRun r = printf(c.format, {c.arg});
    EXPECT_EQ(r.result.reason, StopReason::EndlessLoop) << r.result.detail;
    // The loop must be a different one from probe_done.
    EXPECT_FALSE(r.returned);
    EXPECT_EQ(r.text, c.sent_before + fatal) << "no end mark, no line end, nothing after";
  }
}

}  // namespace
