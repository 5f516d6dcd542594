// startup on the emulated board: the copy to the link address, the cache
// maintenance over it, the zeroed variables, the stack and the registers.
#include <gtest/gtest.h>

#include "tests/on_board/boot_run.h"
#include "tests/on_board/streams.h"

namespace boot_test {
namespace {

using emuboard::CacheEvent;

// Addresses the linker gave to the symbols these tests measure against.
struct Layout {
  uint32_t image_end, variables_start, stack_top, boot_main;
};

Layout layout_of(const bootimage::BootImage& image) {
  return {image.symbol("image_end"), image.symbol("variables_start"), image.symbol("stack_top"),
          image.symbol("boot_main")};
}

uint64_t first_uart_seq(const emuboard::Board& board) {
  const auto& events = board.uart_events();
  // With no output at all, every cache event counts as startup's; that suits runs stopped before
  // the loader prints.
  return events.empty() ? UINT64_MAX : events.front().seq;
}

// Cache events that come before the loader's first output: startup's.
std::vector<CacheEvent> startup_cache_events(const emuboard::Board& board) {
  std::vector<CacheEvent> events;
  for (const CacheEvent& e : board.cache_events())
    if (e.seq < first_uart_seq(board)) events.push_back(e);
  return events;
}

// The image is linked once and only read by the tests; every boot runs on its own board, so no
// test sees another's memory.
class Startup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    image_ = new bootimage::BootImage(bootimage::link_boot_image(pack(sample_kernel(3000))));
  }
  static void TearDownTestSuite() { delete image_; }
  static bootimage::BootImage* image_;
};
bootimage::BootImage* Startup::image_ = nullptr;

TEST_F(Startup, CopiesTheImageAndReserveAndMaintainsEveryLineOfTheCopy) {
  const Layout l = layout_of(*image_);
  // The copy runs up to variables_start, past the end of the image, so it includes the reserved
  // space between the two.
  const uint32_t copied = l.variables_start - kLinkAddress;
  std::vector<uint8_t> past_image(copied - image_->bytes.size());
  // A changing pattern (3, 10, 17, ...) makes bytes that were skipped or shifted in the copy
  // visible, which a constant fill would not.
  for (size_t i = 0; i < past_image.size(); i++) past_image[i] = uint8_t(i * 7 + 3);

  BootOptions options;
  options.stop_at = l.boot_main;
  // Has to run from `prepare`: the board does not exist before boot(), and the bytes must be in
  // RAM before startup copies them.
  options.prepare = [&](emuboard::Board& board) {
    board.write(kLoadAddress + uint32_t(image_->bytes.size()), past_image);
  };
  const BootRun run = boot(*image_, options);
  ASSERT_EQ(run.result.reason, emuboard::StopReason::StopAddress) << run.result.detail;

  // The copy: the image, then whatever RAM held past the loaded image.
  EXPECT_EQ(run.board->read(kLinkAddress, image_->bytes.size()), image_->bytes);
  // The pattern must arrive in full, up to the last byte before variables_start.
  EXPECT_EQ(run.board->read(l.image_end, past_image.size()), past_image);

  // Each line of [link address, variables_start): D then I, then one SYNC.
  std::vector<CacheEvent> expected;
  // Ending on inequality relies on variables_start being a whole number of 32-byte lines from the
  // link address.
  for (uint32_t line = kLinkAddress; line != l.variables_start; line += 32) {
    // The zeros at both ends are not compared; kind, op and address are.
    expected.push_back({0, CacheEvent::Cache, 0x15, line, 0});
    expected.push_back({0, CacheEvent::Cache, 0x10, line, 0});
  }
  expected.push_back({0, CacheEvent::Sync, 0, 0, 0});
  const std::vector<CacheEvent> seen = startup_cache_events(*run.board);
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); i++) {
    ASSERT_EQ(seen[i].kind, expected[i].kind) << i;
    ASSERT_EQ(seen[i].op, expected[i].op) << i;
    ASSERT_EQ(seen[i].addr, expected[i].addr) << i;
  }
}

// Covers both ways into startup: from the load address, where the image must be copied, and from
// the link address, where it already lies in place.
TEST_F(Startup, EntersBootMainWithVariablesZeroStackSetAndArgumentsUntouched) {
  const Layout l = layout_of(*image_);
  for (uint32_t load_address : {kLoadAddress, kLinkAddress}) {
    SCOPED_TRACE(load_address);
    BootOptions options;
    options.load_address = load_address;
    options.stop_at = l.boot_main;
    options.state.a[0] = 0x11111111;
    options.state.a[1] = 0x22222222;
    options.state.a[2] = 0x33333333;
    options.state.a[3] = 0x44444444;
    const BootRun run = boot(*image_, options);
    ASSERT_EQ(run.result.reason, emuboard::StopReason::StopAddress) << run.result.detail;
    EXPECT_EQ(run.board->read(l.variables_start, 32), std::vector<uint8_t>(32, 0));
    // Register 29 is the stack pointer. It starts 16 bytes below the top because the o32 calling
    // convention lets a callee use 16 bytes above it to store its four register arguments.
    EXPECT_EQ(run.board->reg(29), l.stack_top - 16);
    // Registers 4 to 7 are a0 to a3.
    for (int i = 0; i < 4; i++) EXPECT_EQ(run.board->reg(4 + i), options.state.a[i]);
    if (load_address == kLinkAddress)
      EXPECT_TRUE(startup_cache_events(*run.board).empty()) << "no copy, no cache operation, no SYNC";
  }
}

// The order of the writes is part of what is checked: WatchLo (18), WatchHi (19), Cause (13) and
// Status (12), an EHB so that they take effect before the code goes on, then Count (9) and Compare
// (11) with another EHB.
TEST_F(Startup, SetsTheProcessorStateInOrderBeforeAnythingElse) {
  using emuboard::Cp0Event;
  struct Step {
    Cp0Event::Kind kind;
    uint32_t reg, value;
  };
  // The value written is (entry & ~0x1F) | 0x10000000. The last case already has its low five bits
  // clear and CU0 set, so it must come through unchanged.
  struct Case {
    uint32_t status_at_entry, status_written;
  } const kCases[] = {
      {0x2040FF1F, 0x3040FF00},  // CU1, BEV, IM7..IM0 kept; KSU, ERL, EXL, IE cleared; CU0 set
      {0x00000000, 0x10000000},
      {0x3678FF00, 0x3678FF00},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.status_at_entry);
    BootOptions options;
    options.stop_at = layout_of(*image_).boot_main;
    options.state.status = c.status_at_entry;
    const BootRun run = boot(*image_, options);
    ASSERT_EQ(run.result.reason, emuboard::StopReason::StopAddress) << run.result.detail;
    const Step expected[] = {
        {Cp0Event::Mtc0, 18, 0}, {Cp0Event::Mtc0, 19, 0}, {Cp0Event::Mtc0, 13, 0},
        {Cp0Event::Mtc0, 12, c.status_written}, {Cp0Event::Ehb, 0, 0},
        {Cp0Event::Mtc0, 9, 0}, {Cp0Event::Mtc0, 11, 0}, {Cp0Event::Ehb, 0, 0},
    };
    const std::vector<Cp0Event>& seen = run.board->cp0_events();
    ASSERT_EQ(seen.size(), std::size(expected)) << "no other CP0 write";
    for (size_t i = 0; i < seen.size(); i++) {
      EXPECT_EQ(seen[i].kind, expected[i].kind) << i;
      EXPECT_EQ(seen[i].reg, expected[i].reg) << i;
      EXPECT_EQ(seen[i].sel, 0u) << i;
      EXPECT_EQ(seen[i].value, expected[i].value) << i;
    }
    const std::vector<CacheEvent> cache = startup_cache_events(*run.board);
    ASSERT_FALSE(cache.empty());
    // The last CP0 event must precede the first cache operation.
    EXPECT_LT(seen.back().seq, cache.front().seq) << "the processor state comes before the copy";
  }
}

// Runs all the way to the kernel, so a0 to a3 must survive unpacking and the hand-off too, not
// just startup. The last row uses the loader's own addresses as values.
TEST_F(Startup, PassesTheBootArgumentsToTheKernelUnchanged) {
  const uint32_t kArgs[][4] = {
      {0, 0, 0, 0},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {0x12345678, 0x9ABCDEF0, 0xA5A5A5A5, 0x5A5A5A5A},
      {0x80001000, 0x82000000, 0x00000001, 0x80000000},
  };
  for (const auto& args : kArgs) {
    BootOptions options;
    for (int i = 0; i < 4; i++) options.state.a[i] = args[i];
    const BootRun run = boot(*image_, options);
    ASSERT_TRUE(run.reached_kernel()) << run.result.detail;
    for (int i = 0; i < 4; i++) EXPECT_EQ(run.board->reg(4 + i), args[i]) << "a" << i;
  }
}

// This area lies between the initial stack pointer and the decoder's counters, which begin at
// stack_top. Any store here, from either side, in a full boot up to the kernel fails the test.
TEST_F(Startup, NeverWritesTheSixteenBytesBelowStackTop) {
  const Layout l = layout_of(*image_);
  BootOptions options;
  options.watch = {{l.stack_top - 16, l.stack_top}};
  const BootRun run = boot(*image_, options);
  ASSERT_TRUE(run.reached_kernel()) << run.result.detail;
  EXPECT_TRUE(run.board->writes().empty());
}

}  // namespace
}  // namespace boot_test
