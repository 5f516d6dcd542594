// Placing an ELF file as a boot monitor would: each PT_LOAD segment's file
// bytes at its physical address, zeros for the rest of its memory size.
#include <stdexcept>

#include "elf32/elf32_file.h"
#include "emuboard/board.h"
#include "hostlib/hex.h"

namespace emuboard {

using hostlib::hex;

namespace {

constexpr uint16_t kElfMachineMips = 8;
constexpr uint16_t kElfTypeExec = 2;
constexpr uint32_t kPtLoad = 1;

}  // namespace

uint32_t Board::load_elf(const std::vector<uint8_t>& bytes) {
  const elf32::File elf(bytes);
  if (elf.machine() != kElfMachineMips)
    throw std::runtime_error("not a MIPS ELF file (machine " + std::to_string(elf.machine()) + ")");
  if (elf.type() != kElfTypeExec)
    throw std::runtime_error("not an executable ELF file (type " + std::to_string(elf.type()) + ")");

  // Segments are checked and written one by one, so a throw at a later one leaves the earlier ones
  // in RAM.
  int placed = 0;
  for (size_t i = 0; i < elf.segments().size(); i++) {
    const elf32::Segment& s = elf.segments()[i];
    if (s.type != kPtLoad || s.memsz == 0) continue;
    const uint32_t phys = physical(s.paddr);
    // Keeps the count of zero bytes below, memsz - filesz, from wrapping.
    if (s.filesz > s.memsz)
      throw std::runtime_error("ELF segment " + std::to_string(i) + " has more file bytes than memory");
    // Compares with the room left because phys + memsz could wrap: 0x07FFF000 + 0xFFFFF000 gives
    // 0x07FFE000, which looks inside RAM. The first test keeps the subtraction from wrapping.
    if (phys >= kRamSize || s.memsz > kRamSize - phys)
      throw std::runtime_error("ELF segment " + std::to_string(i) + " (" + std::to_string(s.memsz) + " bytes at " +
                               hex(s.paddr) + ") does not lie in RAM");
    write(s.paddr, elf.segment_bytes(s));
    // With filesz 0x300 and memsz 0x500 at 0x80001000, this clears 0x200 bytes from 0x80001300,
    // which would otherwise keep the RAM's fill pattern.
    fill(s.paddr + s.filesz, s.memsz - s.filesz, 0);
    placed++;
  }
  if (placed == 0) throw std::runtime_error("the ELF file has no loadable segment");
  return elf.entry();
}

}  // namespace emuboard
