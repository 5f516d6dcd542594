// The UART model: what it records, how its line status register answers,
// and the accesses that end a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/emuboard/program_run.h"

namespace emuboard_test {
namespace {

using emuboard::StopReason;
using emuboard::UartEvent;

TEST(Uart, RecordsEveryDataWordAndTheirLowBytesAsText) {
  // Words as a loader may write them: plain characters, a character loaded
  // with lb and so sign-extended, and stray high bits.
  const std::vector<uint32_t> words = {0x48, 0x69, 0x0A, 0xFFFFFF80, 0x12345641};
  Code c(kLoad);
  c.li(T0, kUart);
  for (uint32_t w : words) {
    c.li(T1, w);
    put_char(c, T1, T0);
  }
  c.spin();

  auto board = std::make_unique<emuboard::Board>();
  std::string streamed;
  // The callback runs during boot and appends to `streamed` through a reference, so it has to be
  // installed before the boot.
  board->on_console([&](uint8_t byte) { streamed += char(byte); });
  board->write(kLoad, c.bytes());
  const emuboard::RunResult r = board->boot(kLoad);

  EXPECT_EQ(r.reason, StopReason::EndlessLoop) << r.detail;
  // The words are kept in full; only the console text below is cut to the low bytes, so 0xFFFFFF80
  // gives 0x80 and 0x12345641 gives "A".
  EXPECT_EQ(board->uart_words(), words);
  // The literal is split because A is a hex digit: written together, the escape would read as
  // \x80A.
  EXPECT_EQ(board->console_text(), std::string("Hi\n\x80" "A"));
  EXPECT_EQ(streamed, board->console_text());
}

// Event strings: b = a busy LSR read (THRE only), r = a ready one (THRE and
// TEMT), W = a data write.
std::string event_string(const emuboard::Board& board) {
  std::string s;
  for (const UartEvent& e : board.uart_events()) {
    if (e.kind == UartEvent::DataWrite) s += 'W';
    else if (e.value == emuboard::kLsrThre) s += 'b';
    else if (e.value == (emuboard::kLsrThre | emuboard::kLsrTemt)) s += 'r';
    else s += '?';
  }
  return s;
}

// `busy_reads` is how many status reads answer busy at the start of the run and again after each
// write.
struct BusyCase {
  unsigned busy_reads;
  int characters;
  std::string events;
};

void PrintTo(const BusyCase& c, std::ostream* os) {
  *os << "busy " << c.busy_reads << ", " << c.characters << " characters";
}

class UartBusy : public ::testing::TestWithParam<BusyCase> {};

TEST_P(UartBusy, LineStatusReadsBusyAtTheStartAndAfterEachWrite) {
  const BusyCase& bc = GetParam();
  Code c(kLoad);
  c.li(T0, kUart);
  c.li(T1, 'x');
  for (int i = 0; i < bc.characters; i++) put_char(c, T1, T0);
  c.spin();
  // The busy count is set through the `prepare` hook because it has to be in place before the
  // first poll.
  const ProgramRun r = run(c, {}, {}, [&](emuboard::Board& b) { b.set_uart_busy_reads(bc.busy_reads); });

  EXPECT_EQ(event_string(*r.board), bc.events);
  // Each 'b' or 'r' stands for one status read, so their sum has to match the board's own counter.
  EXPECT_EQ(r.board->lsr_reads(), unsigned(std::count(bc.events.begin(), bc.events.end(), 'b') +
                                           std::count(bc.events.begin(), bc.events.end(), 'r')));
  // Reads and writes share one sequence, and it has to rise strictly from each event to the next.
  for (size_t i = 1; i < r.board->uart_events().size(); i++)
    EXPECT_LT(r.board->uart_events()[i - 1].seq, r.board->uart_events()[i].seq);
}

// With 1 busy read and 2 characters, the first put_char polls b, r, writes, then polls b, r. That
// second wait has used up the busy reads, so the next put_char finds the line ready at once: r, W,
// b, r. Only the very first wait and those after a write see busy answers.
INSTANTIATE_TEST_SUITE_P(Cases, UartBusy,
                         ::testing::Values(BusyCase{0, 2, "rWr" "rWr"},
                                           BusyCase{1, 2, "brWbr" "rWbr"},
                                           BusyCase{2, 1, "bbrWbbr"},
                                           BusyCase{2, 2, "bbrWbbr" "rWbbr"},
                                           BusyCase{5, 1, "bbbbbrWbbbbbr"}));

struct MisuseCase {
  const char* name;
  std::function<uint32_t(Code&)> access;  // emits the access, returns its address
  uint32_t address;
  const char* why;
};

void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }

class UartMisuse : public ::testing::TestWithParam<MisuseCase> {};

TEST_P(UartMisuse, EndsTheRunAtTheAccess) {
  const MisuseCase& mc = GetParam();
  Code c(kLoad);
  c.li(T0, kUart);
  c.li(T1, 'x');
  put_char(c, T1, T0);  // a proper character first: it is recorded
  // The access is emitted with T0 holding the UART base and T1 holding 'x'.
  const uint32_t culprit = mc.access(c);
  c.li(T2, 1);  // must not run
  c.spin();
  const ProgramRun r = run(c);

  EXPECT_EQ(r.result.reason, StopReason::UartMisuse) << r.result.detail;
  EXPECT_EQ(r.result.pc, culprit);
  EXPECT_EQ(r.result.address, mc.address);
  EXPECT_NE(r.result.detail.find(mc.why), std::string::npos) << r.result.detail;
  // This holds only if no poll had to repeat, so it relies on a new board having no busy reads.
  // The count is then 2 + 2 for the li pairs and 9 for put_char: 13 instructions, with the culprit
  // at kLoad + 0x34.
  EXPECT_EQ(r.result.instructions, (culprit - kLoad) / 4);
  EXPECT_EQ(r.board->reg(T2), 0u);
  // The refused access leaves no trace on the console. The byte and halfword stores also carry
  // 'x', so letting one through would show as "xx".
  EXPECT_EQ(r.board->console_text(), "x");
}

// The page starts below the UART's registers, so offset -0xC00 still reaches the UART model and is
// reported as misuse, not as an unmapped address. A wrong width is reported as such even at a
// register that may be read or written.
INSTANTIATE_TEST_SUITE_P(
    Cases, UartMisuse,
    ::testing::Values(
        MisuseCase{"ByteStoreToData", [](Code& c) { return c.sb(T1, 0x00, T0); }, kUart, "32-bit accesses only"},
        MisuseCase{"HalfwordStoreToData", [](Code& c) { return c.sh(T1, 0x00, T0); }, kUart, "32-bit accesses only"},
        MisuseCase{"ByteReadOfLsr", [](Code& c) { return c.lbu(T1, 0x14, T0); }, kUart + 0x14, "32-bit accesses only"},
        MisuseCase{"ReadOfData", [](Code& c) { return c.lw(T1, 0x00, T0); }, kUart, "only written"},
        MisuseCase{"WriteOfLsr", [](Code& c) { return c.sw(T1, 0x14, T0); }, kUart + 0x14, "only read"},
        MisuseCase{"ReadOfAnotherRegister", [](Code& c) { return c.lw(T1, 0x08, T0); }, kUart + 0x08,
                   "only the data register"},
        MisuseCase{"WriteOfAnotherRegister", [](Code& c) { return c.sw(T1, 0x0C, T0); }, kUart + 0x0C,
                   "only the data register"},
        MisuseCase{"ReadElsewhereInThePage", [](Code& c) { return c.lw(T1, -0xC00, T0); }, kUart - 0xC00,
                   "only the data register"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace emuboard_test
