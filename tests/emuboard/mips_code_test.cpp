// emuboard::mips::Code encodes as GNU as does: the same instructions as
// programs/code_reference.S, compared word for word.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "tests/emuboard/program_run.h"

namespace emuboard_test {
namespace {

// A missing file gives an empty list, which the size check in the test turns into a failure. One
// to three bytes left over at the end are dropped.
std::vector<uint32_t> reference_words() {
  std::ifstream in(PROGRAMS_DIR "/code_reference.bin", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<uint32_t> words;
  // Puts little-endian words together: 78 56 34 12 becomes 0x12345678. The casts come first so
  // that a high byte of 0x80 or more is not shifted into an int's sign bit.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
    words.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                    uint32_t(bytes[i + 3]) << 24);
  return words;
}

TEST(MipsCode, EncodesAsGnuAsDoes) {
  Code c(kLoad);
  c.li(T0, 0x12345678);
  c.lui(T0, 0x1234);
  c.ori(T0, T0, 0x5678);
  c.andi(T1, T2, 0x40);
  c.addiu(SP, SP, -16);
  c.addi(T3, T2, 1);
  c.addu(V0, A0, A1);
  c.add(V1, A2, A3);
  c.lw(T1, 0x14, T0);
  c.lh(T1, -2, T0);
  c.lb(T1, 1, T0);
  // 0x7FFF here and -0x8000 in the next line are the two ends of the signed 16-bit offset.
  c.lbu(T1, 0x7FFF, T0);
  c.sw(T1, -0x8000, T0);
  c.sh(T1, 2, T0);
  c.sb(T1, 3, T0);
  c.swl(T1, 5, T0);
  // Branch offsets count words from the delay slot, so a branch to itself encodes -1 and one to
  // here() + 8 encodes +1.
  c.beq(T0, T1, c.here());
  c.nop();
  c.bnez(T0, c.here() + 8);
  c.nop();
  c.b(c.here());
  c.nop();
  c.j(c.here() + 8);
  c.nop();
  c.jr(RA);
  c.nop();
  c.mtc0(K0, kCp0Status);
  c.mtc0(K0, kCp0Config, 1);
  c.mfc0(S0, kCp0WatchLo);
  c.mfc0(S0, kCp0Config, 1);
  c.ehb();
  c.mfc1(T2, 0);
  c.cache(0x15, 0, A0);
  c.cache(0x10, 32, A0);
  c.sync();
  c.sync(4);
  c.syscall();
  c.brk();
  c.teq(T0, T1);
  c.spin();

  std::vector<uint32_t> ref = reference_words();
  ASSERT_GE(ref.size(), c.words().size()) << "build the reference: " PROGRAMS_DIR "/code_reference.bin";
  for (size_t i = c.words().size(); i < ref.size(); i++) EXPECT_EQ(ref[i], 0u) << "only padding after the code";
  ref.resize(c.words().size());
  EXPECT_EQ(c.words(), ref);
}

TEST(MipsCode, RefusesBranchesOutOfReach) {
  Code c(kLoad);
  // A branch reaches at most kLoad + 0x20000 from here. The next target is not word-aligned, and j
  // cannot change the top four address bits from 8 to 9.
  EXPECT_THROW(c.b(kLoad + 0x40000), std::invalid_argument);
  EXPECT_THROW(c.b(kLoad + 2), std::invalid_argument);
  EXPECT_THROW(c.j(0x90000000), std::invalid_argument);
}

}  // namespace
}  // namespace emuboard_test
