// Builds small MIPS32 programs word by word: the boot monitor's stub, and
// the test programs that exercise the board. Each method appends one
// instruction (li appends two, always, so sizes are predictable) and knows
// the address it lands at; branches take their target address.
#pragma once

#include <cstdint>
#include <vector>

#include "emuboard/mips_isa.h"

namespace emuboard::mips {

class Code {
 public:
  explicit Code(uint32_t origin) : origin_(origin) {}

  uint32_t origin() const { return origin_; }
  uint32_t here() const { return origin_ + 4 * uint32_t(words_.size()); }
  const std::vector<uint32_t>& words() const { return words_; }
  std::vector<uint8_t> bytes() const;  // little-endian

  uint32_t word(uint32_t w);  // appends a raw word; returns its address

  // Loads a 32-bit constant: lui then ori.
  uint32_t li(unsigned rt, uint32_t value);
  uint32_t lui(unsigned rt, uint16_t imm);
  uint32_t ori(unsigned rt, unsigned rs, uint16_t imm);
  uint32_t andi(unsigned rt, unsigned rs, uint16_t imm);
  uint32_t addiu(unsigned rt, unsigned rs, int16_t imm);
  uint32_t addi(unsigned rt, unsigned rs, int16_t imm);
  uint32_t addu(unsigned rd, unsigned rs, unsigned rt);
  uint32_t add(unsigned rd, unsigned rs, unsigned rt);

  uint32_t lw(unsigned rt, int16_t offset, unsigned base);
  uint32_t lh(unsigned rt, int16_t offset, unsigned base);
  uint32_t lb(unsigned rt, int16_t offset, unsigned base);
  uint32_t lbu(unsigned rt, int16_t offset, unsigned base);
  uint32_t sw(unsigned rt, int16_t offset, unsigned base);
  uint32_t sh(unsigned rt, int16_t offset, unsigned base);
  uint32_t sb(unsigned rt, int16_t offset, unsigned base);
  uint32_t swl(unsigned rt, int16_t offset, unsigned base);

  uint32_t beq(unsigned rs, unsigned rt, uint32_t target);
  uint32_t bne(unsigned rs, unsigned rt, uint32_t target);
  uint32_t beqz(unsigned rs, uint32_t target) { return beq(rs, ZERO, target); }
  uint32_t bnez(unsigned rs, uint32_t target) { return bne(rs, ZERO, target); }
  uint32_t b(uint32_t target) { return beq(ZERO, ZERO, target); }
  uint32_t j(uint32_t target);
  uint32_t jr(unsigned rs);
  uint32_t nop();

  // `b .` with its nop delay slot; returns the branch's address.
  uint32_t spin();

  uint32_t mtc0(unsigned rt, unsigned reg, unsigned sel = 0);
  uint32_t mfc0(unsigned rt, unsigned reg, unsigned sel = 0);
  uint32_t ehb();
  uint32_t mfc1(unsigned rt, unsigned fs);

  uint32_t cache(unsigned op, int16_t offset, unsigned base);
  uint32_t sync(unsigned stype = 0);
  uint32_t syscall();
  uint32_t brk();
  uint32_t teq(unsigned rs, unsigned rt);

 private:
  uint32_t i_type(uint32_t op, unsigned rs, unsigned rt, uint16_t imm);
  uint32_t r_type(unsigned rs, unsigned rt, unsigned rd, unsigned sa, uint32_t fn);
  uint32_t branch(uint32_t op, unsigned rs, unsigned rt, uint32_t target);

  uint32_t origin_;
  std::vector<uint32_t> words_;
};

}  // namespace emuboard::mips
