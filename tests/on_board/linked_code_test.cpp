// The loader's code as the link leaves it in a boot image, instruction by
// instruction: what holds whatever the compiler's flags.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "emuboard/mips_isa.h"
#include "tests/on_board/boot_run.h"
#include "tests/on_board/streams.h"

namespace boot_test {
namespace {

namespace mips = emuboard::mips;

std::string hex(uint32_t v) {
  std::ostringstream out;
  out << std::hex << v;
  return out.str();
}

// format_number calls nothing: no linking instruction in it, and every
// branch and jump lands inside it; it leaves only through jr $ra.
TEST(LinkedLoader, FormatNumberCallsNothing) {
  const bootimage::BootImage image = bootimage::link_boot_image(pack(sample_kernel(100)));
  const uint32_t start = image.symbol("format_number");
  const uint32_t end = start + symbol_size(image, "format_number");
  ASSERT_GT(end, start);
  ASSERT_LE(end - kLinkAddress, image.bytes.size());
  unsigned returns = 0;
  for (uint32_t pc = start; pc < end; pc += 4) {
    const uint8_t* b = &image.bytes[pc - kLinkAddress];
    const uint32_t w = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    SCOPED_TRACE("0x" + hex(w) + " at 0x" + hex(pc));
    EXPECT_FALSE(mips::is_call(w)) << "a call";
    if (const std::optional<uint32_t> target = mips::branch_target(w, pc))
      EXPECT_TRUE(*target >= start && *target < end) << "a branch or jump out, to 0x" << hex(*target);
    if (mips::opcode(w) == mips::kSpecial && mips::funct(w) == mips::kFunctJr) {
      EXPECT_EQ(mips::rs(w), mips::RA) << "a jump through a register other than $ra";
      returns++;
    }
  }
  EXPECT_GE(returns, 1u) << "no return found: is this the routine?";
}

}  // namespace
}  // namespace boot_test
