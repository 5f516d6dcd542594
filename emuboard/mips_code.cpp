/*
 * Encodes MIPS32 instructions into a growing list of words. The instruction methods arrange their
 * operands into fields, mostly through i_type, r_type or branch, and everything ends in word, the
 * one place that appends. An instruction's address follows from its position in the list, so words
 * must be appended in execution layout order, and a forward branch needs its target address worked
 * out beforehand.
 */
#include "emuboard/mips_code.h"

#include <stdexcept>

namespace emuboard::mips {

std::vector<uint8_t> Code::bytes() const {
  std::vector<uint8_t> out;
  out.reserve(words_.size() * 4);
  // Lowest byte first: 0x3C088000 comes out as 00 80 08 3C.
  for (uint32_t w : words_)
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(w >> (8 * i)));
  return out;
}

uint32_t Code::word(uint32_t w) {
  const uint32_t at = here();
  words_.push_back(w);
  return at;
}

// Register numbers must be 0 to 31: they are not masked, and a larger one would spill into the
// next field. The 16-bit immediate cannot spill, because its type has already cut it to size.
uint32_t Code::i_type(uint32_t op, unsigned rs, unsigned rt, uint16_t imm) {
  return word(op << 26 | rs << 21 | rt << 16 | imm);
}

uint32_t Code::r_type(unsigned rs, unsigned rt, unsigned rd, unsigned sa, uint32_t fn) {
  return word(kSpecial << 26 | rs << 21 | rt << 16 | rd << 11 | sa << 6 | fn);
}

uint32_t Code::branch(uint32_t op, unsigned rs, unsigned rt, uint32_t target) {
  // The distance counts words from the delay slot, not from the branch. A branch to itself gives
  // -4 / 4 = -1, encoded as 0xFFFF. The check comes before anything is appended, so a throw leaves
  // the program unchanged.
  const int32_t distance = int32_t(target - (here() + 4)) / 4;
  if (target % 4 != 0 || distance < -32768 || distance > 32767)
    throw std::invalid_argument("branch target out of reach");
  return i_type(op, rs, rt, uint16_t(distance));
}

uint32_t Code::li(unsigned rt, uint32_t value) {
  // ori zero-extends its immediate, so the upper half needs no correction when bit 15 is set:
  // 0x80009234 becomes lui 0x8000, then ori 0x9234.
  const uint32_t at = lui(rt, uint16_t(value >> 16));
  ori(rt, rt, uint16_t(value));
  return at;
}

uint32_t Code::lui(unsigned rt, uint16_t imm) { return i_type(kLui, 0, rt, imm); }
// Parameters follow assembly order, destination first, while i_type takes rs before rt, hence the
// swap here and in the methods below.
uint32_t Code::ori(unsigned rt, unsigned rs, uint16_t imm) { return i_type(kOri, rs, rt, imm); }
uint32_t Code::andi(unsigned rt, unsigned rs, uint16_t imm) { return i_type(kAndi, rs, rt, imm); }
uint32_t Code::addiu(unsigned rt, unsigned rs, int16_t imm) { return i_type(kAddiu, rs, rt, uint16_t(imm)); }
uint32_t Code::addi(unsigned rt, unsigned rs, int16_t imm) { return i_type(kAddi, rs, rt, uint16_t(imm)); }
uint32_t Code::addu(unsigned rd, unsigned rs, unsigned rt) { return r_type(rs, rt, rd, 0, kFunctAddu); }
uint32_t Code::add(unsigned rd, unsigned rs, unsigned rt) { return r_type(rs, rt, rd, 0, kFunctAdd); }

uint32_t Code::lw(unsigned rt, int16_t offset, unsigned base) { return i_type(kLw, base, rt, uint16_t(offset)); }
uint32_t Code::lh(unsigned rt, int16_t offset, unsigned base) { return i_type(kLh, base, rt, uint16_t(offset)); }
uint32_t Code::lb(unsigned rt, int16_t offset, unsigned base) { return i_type(kLb, base, rt, uint16_t(offset)); }
uint32_t Code::lbu(unsigned rt, int16_t offset, unsigned base) { return i_type(kLbu, base, rt, uint16_t(offset)); }
uint32_t Code::sw(unsigned rt, int16_t offset, unsigned base) { return i_type(kSw, base, rt, uint16_t(offset)); }
uint32_t Code::sh(unsigned rt, int16_t offset, unsigned base) { return i_type(kSh, base, rt, uint16_t(offset)); }
uint32_t Code::sb(unsigned rt, int16_t offset, unsigned base) { return i_type(kSb, base, rt, uint16_t(offset)); }
uint32_t Code::swl(unsigned rt, int16_t offset, unsigned base) { return i_type(kSwl, base, rt, uint16_t(offset)); }

uint32_t Code::beq(unsigned rs, unsigned rt, uint32_t target) { return branch(kBeq, rs, rt, target); }
uint32_t Code::bne(unsigned rs, unsigned rt, uint32_t target) { return branch(kBne, rs, rt, target); }

// A jump keeps the top four address bits of its delay slot, so the target must share them. For
// 0x80001000 the stored field is 0x400.
uint32_t Code::j(uint32_t target) {
  if (target % 4 != 0 || ((here() + 4) & 0xF0000000) != (target & 0xF0000000))
    throw std::invalid_argument("jump target out of reach");
  return word(kJ << 26 | ((target >> 2) & 0x03FFFFFF));
}

uint32_t Code::jr(unsigned rs) { return r_type(rs, 0, 0, 0, kFunctJr); }
uint32_t Code::nop() { return word(kNop); }

uint32_t Code::spin() {
  // here() is evaluated before the branch is appended, so the target is the branch itself.
  const uint32_t at = b(here());
  nop();
  return at;
}

uint32_t Code::mtc0(unsigned rt, unsigned reg, unsigned sel) {
  return word(kCop0 << 26 | kCop0Mt << 21 | rt << 16 | reg << 11 | (sel & 7));
}

uint32_t Code::mfc0(unsigned rt, unsigned reg, unsigned sel) {
  return word(kCop0 << 26 | kCop0Mf << 21 | rt << 16 | reg << 11 | (sel & 7));
}

uint32_t Code::ehb() { return word(kEhb); }
uint32_t Code::mfc1(unsigned rt, unsigned fs) { return word(kCop1 << 26 | 0u << 21 | rt << 16 | fs << 11); }

uint32_t Code::cache(unsigned op, int16_t offset, unsigned base) { return i_type(kCache, base, op, uint16_t(offset)); }
// The stype travels in the shift amount field, bits 10 to 6, which is_sync leaves out of its zero
// check.
uint32_t Code::sync(unsigned stype) { return r_type(0, 0, 0, stype, kFunctSync); }
uint32_t Code::syscall() { return r_type(0, 0, 0, 0, kFunctSyscall); }
uint32_t Code::brk() { return r_type(0, 0, 0, 0, kFunctBreak); }
uint32_t Code::teq(unsigned rs, unsigned rt) { return r_type(rs, rt, 0, 0, kFunctTeq); }

}  // namespace emuboard::mips
