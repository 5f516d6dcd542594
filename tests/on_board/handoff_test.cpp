// The hand-off on the emulated board: the cache lines over the kernel, their
// order against the kernel's writes and the console, the start message, the
// jump, and the processor state the kernel finds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/on_board/board_files.h"
#include "tests/on_board/boot_run.h"
#include "tests/on_board/streams.h"
#include "testkernel/host/padding.h"
#include "testkernel/host/report.h"
#include "hostlib/file_bytes.h"

namespace boot_test {
namespace {

using emuboard::CacheEvent;
using lzma_craft::SymbolWriter;

const std::string kStartMessage = "Starting kernel at 80001000...\n\r\n\r";

// Cache, UART and store records are compared by their sequence numbers throughout these tests. The
// bound is exclusive: an event numbered `seq` itself is left out.
std::vector<CacheEvent> cache_events_after(const emuboard::Board& board, uint64_t seq) {
  std::vector<CacheEvent> events;
  for (const CacheEvent& e : board.cache_events())
    if (e.seq > seq) events.push_back(e);
  return events;
}

// The sequence number of the last UART word before `text` has been sent in full.
uint64_t seq_after_console(const emuboard::Board& board, const std::string& text) {
  std::string seen;
  for (const emuboard::UartEvent& e : board.uart_events()) {
    if (e.kind != emuboard::UartEvent::DataWrite) continue;
    seen += char(e.value);
    // Tests whether the text sent so far ends in `text`, so the result is the write that completes
    // its first appearance; for "done!\n\r" that is the CR. The size check keeps the subtraction
    // from wrapping.
    if (seen.size() >= text.size() && seen.compare(seen.size() - text.size(), text.size(), text) == 0)
      return e.seq;
  }
  // Text that never appeared counts as later than every event, so cache_events_after() then
  // returns nothing.
  return UINT64_MAX;
}

// The line count follows the stated size rounded up to 32 bytes, not the bytes produced: 33 bytes
// take 2 lines, and 0x01FFF000 takes 1,048,448 although the stream ends after nine literals.
TEST(Handoff, MaintainsEveryLineOfTheKernelAfterItsLastByteAndAfterDone) {
  struct Case {
    uint32_t size;
    std::string literals;  // then an end marker when shorter than the size
    uint32_t lines;
  } const kCases[] = {
      {1, "k", 1}, {32, std::string(32, 'k'), 1}, {33, std::string(33, 'k'), 2}, {0x01FFF000, "early end", 1048448},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    const std::vector<uint8_t> stream = crafted({3, 0, 2}, c.size, [&](SymbolWriter& w) {
      w.literals(c.literals);
      if (c.literals.size() < c.size) w.end_marker();
    });
    BootOptions options;
    // Watches just the bytes the literals produce; the rest of a larger window is not written by
    // the decoder.
    options.watch = {{kLoadAddress, kLoadAddress + uint32_t(c.literals.size())}};
    const BootRun run = boot(bootimage::link_boot_image(stream), options);
    ASSERT_TRUE(run.reached_kernel()) << run.result.detail;

    const uint64_t done = seq_after_console(*run.board, "done!\n\r");
    ASSERT_FALSE(run.board->writes().empty());
    ASSERT_LT(run.board->writes().back().seq, done) << "the kernel was written before done!";
    const std::vector<CacheEvent> events = cache_events_after(*run.board, done);
    // Two operations for each line and one closing SYNC: a size of 33 gives 2 * 2 + 1 = 5 events.
    ASSERT_EQ(events.size(), 2 * c.lines + 1);
    for (uint32_t i = 0; i < c.lines; i++) {
      const uint32_t line = kLoadAddress + 32 * i;
      // The data cache line has to be written back (0x15) before the instruction cache line is
      // dropped (0x10). The other way round, an instruction fetch could refill from memory that
      // does not hold the kernel yet.
      ASSERT_EQ(events[2 * i].op, 0x15u) << i;
      ASSERT_EQ(events[2 * i].addr, line) << i;
      ASSERT_EQ(events[2 * i + 1].op, 0x10u) << i;
      ASSERT_EQ(events[2 * i + 1].addr, line) << i;
    }
    EXPECT_EQ(events.back().kind, CacheEvent::Sync);
    EXPECT_LT(events.back().seq, seq_after_console(*run.board, "Starting")) << "start message after the maintenance";
  }
}

TEST(Handoff, AnnouncesTheKernelLastAndJumpsToIt) {
  const std::vector<uint8_t> stream = crafted({3, 0, 2}, 4, [](SymbolWriter& w) { w.literals("kern"); });
  const BootRun run = boot(bootimage::link_boot_image(stream));
  ASSERT_TRUE(run.reached_kernel()) << run.result.detail;
  EXPECT_EQ(run.result.pc, kLoadAddress);
  // Compares the whole console, so nothing may be printed between the start message and the jump.
  EXPECT_EQ(run.console, kBanner + on_wire("Decompressing kernel... done!\n") + kStartMessage);
  // Startup accounts for all eight: six register writes and two EHBs.
  EXPECT_EQ(run.board->cp0_events().size(), 8u) << "no CP0 write after startup's";
}

TEST(Handoff, TheTestKernelFindsTheStateItWasPromised) {
  const std::vector<uint8_t> kernel = testkernel::pad_test_kernel(
      file_bytes::read(board_file("testkernel.bin")), 64 * 1024, *testkernel::parse_fill("text"));
  BootOptions options;
  options.stop_at.reset();  // run on until the kernel's own endless loop
  // Four different values, so that exchanged registers would show as well as lost ones.
  options.state.a[0] = 0xA0A0A0A0;
  options.state.a[1] = 0;
  options.state.a[2] = 0xFFFFFFFF;
  options.state.a[3] = 0x12345678;
  options.state.status = 0x2040FF1F;  // CU1, BEV, all IM, and IE, EXL, ERL, KSU set
  options.state.cause = 0x08C00300;   // DC, IV, WP, IP1, IP0
  options.state.compare = 0x1234;
  options.state.count = 0xF0000000;
  options.state.watchlo = 0x00000007;
  options.state.watchhi = 0x40000000;
  const BootRun run = boot(bootimage::link_boot_image(pack(kernel)), options);
  ASSERT_TRUE(run.halted()) << run.result.detail;

  const auto report = testkernel::parse_kernel_report(run.console);
  ASSERT_TRUE(report) << run.console;
  for (int i = 0; i < 4; i++) EXPECT_EQ(report->a[i], options.state.a[i]) << "a" << i;
  // 0x2040FF1F without its low five bits is 0x2040FF00; adding CU0 (0x10000000) gives 0x3040FF00.
  EXPECT_EQ(report->status, 0x3040FF00u) << "bits 0-4 cleared, CU0 set, the rest kept";
  // Tests only the bits that were set at entry; others in Cause may be raised by the hardware.
  EXPECT_EQ(report->cause & 0x08C00300u, 0u);
  EXPECT_EQ(report->compare, 0u);
  EXPECT_EQ(report->watchlo, 0u);
  EXPECT_EQ(report->watchhi & 0x40000FFFu, 0u);
  EXPECT_LT(report->count, 0xF0000000u) << "Count restarted from zero";
  EXPECT_EQ(report->size, kernel.size());
  // The kernel sums its own image in RAM, and the host sums the bytes that were packed; equal sums
  // mean it arrived whole.
  EXPECT_EQ(report->fnv1a, testkernel::image_checksum(kernel));
}

}  // namespace
}  // namespace boot_test
