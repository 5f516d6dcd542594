// Runs that end in a fault: accesses where nothing is mapped or nothing may
// be written, and CPU exceptions; each names the instruction to blame.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/emuboard/program_run.h"

namespace emuboard_test {
namespace {

using emuboard::StopReason;

constexpr uint32_t kUnmapped = 0x90000000;   // KSEG0, beyond the 128 MiB of RAM
constexpr uint32_t kRom = 0xA0000000 | emuboard::kRomPhysBase;  // the boot monitor's page: read-only
// 0x20000000 is CU1, 0x00400000 is BEV and 0x4 is ERL; the last two cases each clear one of these
// bits.
constexpr uint32_t kResetStatus = 0x20400004;  // CU1, BEV, ERL

struct FaultCase {
  const char* name;
  std::function<uint32_t(Code&)> program;  // returns the address of the culprit
  // The cases fill either this or `address`: a refused memory access has an address and no
  // exception code, a CPU exception the reverse.
  std::optional<uint32_t> exc_code;
  std::optional<uint32_t> address;
  const char* why;
  std::optional<uint32_t> status = std::nullopt;  // for the boot monitor to set
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Fault, IsReportedAtTheInstructionThatRaisedIt) {
  const FaultCase& fc = GetParam();
  Code c(kLoad);
  // Some memory traffic first, so the culprit is not the block's first access.
  c.li(T0, kData);
  c.lw(T1, 0, T0);
  // T0 keeps kData for the case's own code; the misaligned accesses use offsets 2 and 1 from it.
  c.sw(T1, 4, T0);
  const uint32_t culprit = fc.program(c);
  // If the run went on past the culprit, V0 would become 1 and the register check at the end would
  // fail.
  c.li(V0, 1);  // must not run
  c.spin();
  emuboard::BootState state;
  state.status = fc.status;
  const ProgramRun r = run(c, state);

  EXPECT_EQ(r.result.reason, StopReason::Fault) << r.result.detail;
  EXPECT_EQ(r.result.pc, culprit) << r.result.detail;
  EXPECT_EQ(r.result.exc_code, fc.exc_code);
  EXPECT_EQ(r.result.address, fc.address);
  EXPECT_NE(r.result.detail.find(fc.why), std::string::npos) << r.result.detail;
  EXPECT_EQ(r.board->reg(V0), 0u);
  // In straight-line code each instruction before the culprit ran once, so its distance in words
  // is the count. For LoadFromUnmapped that is li (2), lw, sw, li (2): 6 instructions, with the
  // culprit at kLoad + 24. FetchFromUnmapped blames an address far from the program, where the
  // distance says nothing, so the check is skipped.
  if (culprit - kLoad < 0x1000) EXPECT_EQ(r.result.instructions, (culprit - kLoad) / 4);
}

INSTANTIATE_TEST_SUITE_P(
    Memory, Fault,
    ::testing::Values(
        FaultCase{"LoadFromUnmapped",
                  [](Code& c) {
                    c.li(T2, kUnmapped);
                    return c.lw(T3, 0x10, T2);
                  },
                  std::nullopt, kUnmapped + 0x10, "read of 4 bytes at unmapped address 0x90000010"},
        FaultCase{"ByteStoreToUnmapped",
                  [](Code& c) {
                    c.li(T2, kUnmapped);
                    return c.sb(T3, 3, T2);
                  },
                  std::nullopt, kUnmapped + 3, "write of 1 byte at unmapped address 0x90000003"},
        FaultCase{"FetchFromUnmapped",
                  [](Code& c) {
                    c.li(T2, kUnmapped);
                    // The jump and its delay slot both complete; the fetch at the target is what
                    // fails. The culprit is therefore the target address and not the jr.
                    c.jr(T2);
                    c.nop();
                    return kUnmapped;
                  },
                  std::nullopt, kUnmapped, "instruction fetch from unmapped address 0x90000000"},
        FaultCase{"StoreToTheRom",
                  [](Code& c) {
                    c.li(T2, kRom);
                    return c.sw(T3, 0, T2);
                  },
                  std::nullopt, kRom, "write of 4 bytes at read-only address 0xBFC00000"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Exceptions, Fault,
    ::testing::Values(
        FaultCase{"ReservedInstruction", [](Code& c) { return c.word(0x7C00003F); }, 10, std::nullopt,
                  "reserved instruction exception (ExcCode 10)"},
        FaultCase{"ReservedInstructionInADelaySlot",
                  [](Code& c) {
                    // here() is still the branch's own address, so + 8 is the instruction after
                    // the delay slot. For an exception in a delay slot the CPU's EPC points at the
                    // branch, yet the report has to name the slot itself.
                    c.b(c.here() + 8);
                    return c.word(0x7C00003F);
                  },
                  10, std::nullopt, "reserved instruction exception"},
        FaultCase{"Syscall", [](Code& c) { return c.syscall(); }, 8, std::nullopt, "system call exception"},
        FaultCase{"Break", [](Code& c) { return c.brk(); }, 9, std::nullopt, "breakpoint exception"},
        FaultCase{"TrapTaken",
                  [](Code& c) {
                    c.li(T2, 5);
                    c.li(T3, 5);
                    // teq traps only when its two registers are equal, hence the same 5 in both.
                    return c.teq(T2, T3);
                  },
                  13, std::nullopt, "trap exception"},
        FaultCase{"Overflow",
                  [](Code& c) {
                    c.li(T2, 0x7FFFFFFF);
                    // 0x7FFFFFFF + 1 does not fit a signed word. addi raises the exception for
                    // this, where addiu would wrap silently.
                    return c.addi(T3, T2, 1);
                  },
                  12, std::nullopt, "integer overflow exception"},
        FaultCase{"MisalignedLoad",
                  [](Code& c) {
                    c.lw(T2, 0, T0);  // an aligned load first, from the same base
                    // kData + 2 is not a multiple of 4, so the lw fails even though the same base
                    // has just worked with offset 0.
                    return c.lw(T2, 2, T0);
                  },
                  4, std::nullopt, "address error exception on a load"},
        FaultCase{"MisalignedStore", [](Code& c) { return c.sh(T2, 1, T0); }, 5, std::nullopt,
                  "address error exception on a store"},
        FaultCase{"FpuWithCu1Clear", [](Code& c) { return c.mfc1(T2, 0); }, 11, std::nullopt,
                  "coprocessor unusable exception", kResetStatus & ~emuboard::mips::kStatusCu1},
        FaultCase{"KusegLoadWithoutErl",
                  [](Code& c) {
                    // While ERL is set, the CPU reaches low addresses such as 0x2000 without
                    // translation. With ERL cleared the load needs a TLB entry, and its absence
                    // shows as ExcCode 2.
                    c.li(T2, 0x00002000);
                    return c.lw(T3, 0, T2);
                  },
                  2, std::nullopt, "TLB exception on a load", kResetStatus & ~emuboard::mips::kStatusErl}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace emuboard_test
