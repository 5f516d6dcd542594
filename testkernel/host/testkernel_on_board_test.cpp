// The test kernel on the emulated board, started the way the loader starts
// it: placed at the kernel load address and entered at its first byte with
// a0..a3 and CP0 state set. What it reports must be what it was handed, and
// its checksum the host's over the same image.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "config/settings.h"
#include "emuboard/board.h"
#include "testkernel/host/padding.h"
#include "testkernel/host/report.h"
#include "hostlib/file_bytes.h"

namespace testkernel {
namespace {

constexpr uint32_t kBranchToItself = 0x1000FFFF;  // b . (beq zero, zero, -1)

emuboard::BootState boot_state() {
  emuboard::BootState state;
  state.a[0] = 0x00000003;
  state.a[1] = 0x80ffe000;
  state.a[2] = 0xdeadbeef;
  state.a[3] = 0x0000000c;
  state.status = 0x10400004;   // CU0, BEV, ERL; interrupts off
  state.cause = 0x00800000;    // IV
  // Set, but the emulated core keeps Compare and Count at 0 (Unicorn runs
  // no CP0 timer), so the test expects what the core holds instead.
  state.compare = 0x7fffffff;  // far ahead of Count: no timer interrupt
  state.count = 0x00000100;
  state.watchlo = 0x12345000;  // no I, R or W bit: watches nothing
  state.watchhi = 0x40000000;  // G
  return state;
}

TEST(TestKernelOnBoard, ReportsExactlyWhatItWasHanded) {
  const std::vector<uint8_t> raw = file_bytes::read(TESTKERNEL_BIN);
  ASSERT_FALSE(raw.empty());
  struct Case {
    const char* name;
    uint32_t size;
    const char* fill;
  };
  const Case cases[] = {
      {"the raw image", static_cast<uint32_t>(raw.size()), "zeros"},
      {"three bytes of padding: the size is no word multiple", static_cast<uint32_t>(raw.size() + 3), "text"},
      {"64 KiB, text", 64u << 10, "text"},
      {"1 MiB, random", 1u << 20, "random"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> image = pad_test_kernel(raw, c.size, *parse_fill(c.fill));
    emuboard::Board board;
    board.write(KERNEL_LOAD_ADDRESS, image);
    board.watch_writes(KERNEL_LOAD_ADDRESS, KERNEL_LOAD_ADDRESS + c.size);
    const emuboard::BootState state = boot_state();
    const emuboard::RunResult run = board.boot(KERNEL_LOAD_ADDRESS, state);

    ASSERT_EQ(run.reason, emuboard::StopReason::EndlessLoop) << run.detail;
    EXPECT_EQ(board.read32(run.pc), kBranchToItself);
    const std::optional<KernelReport> report = parse_kernel_report(board.console_text());
    ASSERT_TRUE(report.has_value()) << board.console_text();

    KernelReport expected;
    for (int i = 0; i < 4; ++i) expected.a[i] = state.a[i];
    expected.status = *state.status;
    expected.cause = *state.cause;
    expected.compare = board.cp0(11);  // what the core holds (see the note at boot_state)
    expected.watchlo = *state.watchlo;
    expected.watchhi = *state.watchhi;
    expected.count = report->count;  // checked below
    expected.size = c.size;
    expected.fnv1a = image_checksum(image);
    EXPECT_EQ(board.console_text(), format_kernel_report(expected));
    EXPECT_LE(report->count, board.cp0(9));  // read before the run ended; Count never goes back

    EXPECT_TRUE(board.writes().empty()) << "the kernel wrote into its own image";
    EXPECT_EQ(board.read(KERNEL_LOAD_ADDRESS, c.size), image);
  }
}

TEST(TestKernelOnBoard, TheElfFileHoldsExactlyTheBinary) {
  const std::vector<uint8_t> bin = file_bytes::read(TESTKERNEL_BIN);
  emuboard::Board board;
  EXPECT_EQ(board.load_elf(file_bytes::read(TESTKERNEL_ELF)), KERNEL_LOAD_ADDRESS);
  EXPECT_EQ(board.read(KERNEL_LOAD_ADDRESS, bin.size()), bin);
  // The fill before and after stays: nothing outside the image is loaded.
  EXPECT_EQ(board.read(KERNEL_LOAD_ADDRESS - 16, 16), std::vector<uint8_t>(16, emuboard::kDefaultFill));
  EXPECT_EQ(board.read(KERNEL_LOAD_ADDRESS + bin.size(), 16), std::vector<uint8_t>(16, emuboard::kDefaultFill));
}

}  // namespace
}  // namespace testkernel
