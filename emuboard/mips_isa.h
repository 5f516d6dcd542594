// The few pieces of the MIPS32r2 instruction set the emulated board decodes
// or emits: field extraction, the opcodes it names, and predicates on single
// instruction words. Register and CP0 numbers are named here once.
#pragma once

#include <cstdint>
#include <optional>

namespace emuboard::mips {

// General registers by their ABI names.
enum Gpr : unsigned {
  ZERO = 0, AT = 1, V0 = 2, V1 = 3, A0 = 4, A1 = 5, A2 = 6, A3 = 7,
  T0 = 8, T1 = 9, T2 = 10, T3 = 11, T4 = 12, T5 = 13, T6 = 14, T7 = 15,
  S0 = 16, S1 = 17, S2 = 18, S3 = 19, S4 = 20, S5 = 21, S6 = 22, S7 = 23,
  T8 = 24, T9 = 25, K0 = 26, K1 = 27, GP = 28, SP = 29, FP = 30, RA = 31,
};

// CP0 registers (select 0 unless said otherwise).
constexpr unsigned kCp0Count = 9;
constexpr unsigned kCp0Compare = 11;
constexpr unsigned kCp0Status = 12;
constexpr unsigned kCp0Cause = 13;
constexpr unsigned kCp0Config = 16;  // select 1: Config1
constexpr unsigned kCp0WatchLo = 18;
constexpr unsigned kCp0WatchHi = 19;

constexpr uint32_t kStatusCu1 = 1u << 29;
constexpr uint32_t kStatusUm = 1u << 4;
constexpr uint32_t kStatusErl = 1u << 2;

// Primary opcodes (bits 31..26).
enum Opcode : uint32_t {
  kSpecial = 0x00, kRegimm = 0x01, kJ = 0x02, kJal = 0x03,
  kBeq = 0x04, kBne = 0x05, kBlez = 0x06, kBgtz = 0x07,
  kAddi = 0x08, kAddiu = 0x09, kAndi = 0x0C, kOri = 0x0D, kLui = 0x0F,
  kCop0 = 0x10, kCop1 = 0x11,
  kBeql = 0x14, kBnel = 0x15, kBlezl = 0x16, kBgtzl = 0x17, kJalx = 0x1D,
  kLb = 0x20, kLh = 0x21, kLwl = 0x22, kLw = 0x23, kLbu = 0x24, kLhu = 0x25, kLwr = 0x26,
  kSb = 0x28, kSh = 0x29, kSwl = 0x2A, kSw = 0x2B, kSwr = 0x2E, kCache = 0x2F,
  kLl = 0x30, kLwc1 = 0x31, kLdc1 = 0x35, kSc = 0x38, kSwc1 = 0x39, kSdc1 = 0x3D,
};

// SPECIAL function codes (bits 5..0).
enum Funct : uint32_t {
  kFunctSll = 0x00, kFunctJr = 0x08, kFunctJalr = 0x09, kFunctSyscall = 0x0C, kFunctBreak = 0x0D,
  kFunctSync = 0x0F, kFunctAdd = 0x20, kFunctAddu = 0x21, kFunctSub = 0x22,
  kFunctTge = 0x30, kFunctTeq = 0x34, kFunctTne = 0x36,  // the register traps are tge..tne
};

// COP0 rs field.
constexpr uint32_t kCop0Mf = 0x00;
constexpr uint32_t kCop0Mt = 0x04;
// COP1 rs field of the branch-on-FP-condition instructions.
constexpr uint32_t kCop1Bc = 0x08;

// EHB is SLL $0, $0, 3.
constexpr uint32_t kEhb = 0x000000C0;
constexpr uint32_t kNop = 0x00000000;

constexpr uint32_t opcode(uint32_t w) { return w >> 26; }
constexpr unsigned rs(uint32_t w) { return (w >> 21) & 31; }
constexpr unsigned rt(uint32_t w) { return (w >> 16) & 31; }
constexpr unsigned rd(uint32_t w) { return (w >> 11) & 31; }
constexpr unsigned shamt(uint32_t w) { return (w >> 6) & 31; }
constexpr uint32_t funct(uint32_t w) { return w & 63; }
constexpr int32_t simm16(uint32_t w) { return int16_t(w & 0xFFFF); }

constexpr bool is_cache(uint32_t w) { return opcode(w) == kCache; }
constexpr bool is_mtc0(uint32_t w) { return opcode(w) == kCop0 && rs(w) == kCop0Mt; }
constexpr bool is_ehb(uint32_t w) { return w == kEhb; }
constexpr bool is_sync(uint32_t w) {
  return opcode(w) == kSpecial && funct(w) == kFunctSync && (w & 0x03FFF800) == 0;
}

// An instruction that ends in a jump to its own address: `b .`, any
// `beq rs, rs, .`, or `j .`.
constexpr bool is_branch_to_self(uint32_t w, uint32_t pc) {
  if (opcode(w) == kBeq) return rs(w) == rt(w) && (w & 0xFFFF) == 0xFFFF;
  if (opcode(w) == kJ) return (((pc + 4) & 0xF0000000) | ((w & 0x03FFFFFF) << 2)) == pc;
  return false;
}

// Any branch or jump, so whatever follows it is a delay slot.
constexpr bool is_branch_or_jump(uint32_t w) {
  switch (opcode(w)) {
    case kJ: case kJal: case kBeq: case kBne: case kBlez: case kBgtz:
    case kBeql: case kBnel: case kBlezl: case kBgtzl:
      return true;
    case kSpecial: return funct(w) == kFunctJr || funct(w) == kFunctJalr;
    case kRegimm: return (rt(w) & 0x0C) == 0;  // bltz, bgez(l), bltzal, bgezal(l)
    case kCop1: return rs(w) == kCop1Bc;
    default: return false;
  }
}

// An instruction that links, that is a call: jal, jalx, jalr, and bltzal,
// bgezal (bal is bgezal $0) and their likely forms.
constexpr bool is_call(uint32_t w) {
  switch (opcode(w)) {
    case kJal: case kJalx: return true;
    case kSpecial: return funct(w) == kFunctJalr;
    case kRegimm: return (rt(w) & 0x1C) == 0x10;
    default: return false;
  }
}

// Where a branch at pc or a jump (j, jal) at pc goes; nothing for jr, jalr
// and every other instruction.
constexpr std::optional<uint32_t> branch_target(uint32_t w, uint32_t pc) {
  if (opcode(w) == kJ || opcode(w) == kJal) return ((pc + 4) & 0xF0000000) | ((w & 0x03FFFFFF) << 2);
  if (!is_branch_or_jump(w) || opcode(w) == kSpecial) return std::nullopt;
  return pc + 4 + uint32_t(simm16(w) * 4);
}

// The conditional traps: register (tge..tne) and immediate (tgei..tnei) forms.
constexpr bool is_trap(uint32_t w) {
  if (opcode(w) == kSpecial) return funct(w) >= kFunctTge && funct(w) <= kFunctTne;
  if (opcode(w) == kRegimm) return rt(w) >= 0x08 && rt(w) <= 0x0E;
  return false;
}

// The arithmetic that traps on signed overflow.
constexpr bool is_trapping_arithmetic(uint32_t w) {
  if (opcode(w) == kAddi) return true;
  return opcode(w) == kSpecial && (funct(w) == kFunctAdd || funct(w) == kFunctSub);
}

// A load or a store: where it goes and how wide it is.
struct MemoryAccess {
  unsigned base;
  int32_t offset;
  unsigned size;
  bool store;
  bool partial;  // lwl/lwr/swl/swr: some bytes of the aligned word around the address
};

constexpr std::optional<MemoryAccess> memory_access(uint32_t w) {
  auto access = [w](unsigned size, bool store, bool partial = false) {
    return std::optional<MemoryAccess>(MemoryAccess{rs(w), simm16(w), size, store, partial});
  };
  switch (opcode(w)) {
    case kLb: case kLbu: return access(1, false);
    case kLh: case kLhu: return access(2, false);
    case kLw: case kLl: case kLwc1: return access(4, false);
    case kLdc1: return access(8, false);
    case kLwl: case kLwr: return access(4, false, true);
    case kSb: return access(1, true);
    case kSh: return access(2, true);
    case kSw: case kSc: case kSwc1: return access(4, true);
    case kSdc1: return access(8, true);
    case kSwl: case kSwr: return access(4, true, true);
    default: return std::nullopt;
  }
}

}  // namespace emuboard::mips
