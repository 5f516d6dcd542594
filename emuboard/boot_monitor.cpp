// The boot monitor's part: a stub in the ROM page that sets the CP0
// registers asked for (Status last, then an execution hazard barrier), loads
// a0..a3 and jumps to the image, so RAM holds nothing but the pattern and
// the image. cp0() runs a one-instruction stub in the same page.
#include <unicorn/unicorn.h>

#include <cstring>
#include <stdexcept>

#include "emuboard/board_impl.h"
#include "emuboard/mips_code.h"

namespace emuboard {

using namespace mips;

void Board::Impl::place_in_rom(const Code& code) {
  const std::vector<uint8_t> bytes = code.bytes();
  const uint32_t offset = physical(code.origin()) - kRomPhysBase;
  if (offset + bytes.size() > kRomSize) throw std::logic_error("emulated board: a ROM stub outgrew its page");
  std::memcpy(rom.data() + offset, bytes.data(), bytes.size());
  // Whatever ran there before is stale now.
  uc_ctl_remove_cache(uc, code.origin(), code.here());
}

void Board::Impl::write_boot_stub(uint32_t entry, const BootState& state) {
  Code c(kBootStubAddress);
  auto set = [&c](const std::optional<uint32_t>& value, unsigned reg) {
    if (!value) return;
    c.li(K0, *value);
    c.mtc0(K0, reg);
  };
  set(state.cause, kCp0Cause);
  set(state.compare, kCp0Compare);
  set(state.count, kCp0Count);
  set(state.watchlo, kCp0WatchLo);
  set(state.watchhi, kCp0WatchHi);
  set(state.status, kCp0Status);  // last: it decides what the core allows
  c.ehb();
  for (unsigned i = 0; i < 4; i++) c.li(A0 + i, state.a[i]);
  c.li(K1, entry);
  c.jr(K1);
  c.nop();
  place_in_rom(c);
}

uint32_t Board::cp0(int reg, int sel) {
  Impl& m = *impl_;
  if (reg < 0 || reg > 31 || sel < 0 || sel > 7)
    throw std::out_of_range("emulated board: there is no CP0 register " + std::to_string(reg) + " select " +
                            std::to_string(sel));
  Code c(kProbeStubAddress);
  c.mfc0(K0, unsigned(reg), unsigned(sel));
  m.place_in_rom(c);

  const uint32_t k0 = m.read_reg(UC_MIPS_REG_K0), pc = m.read_reg(UC_MIPS_REG_PC);
  m.probing = true;
  m.probe_failure.reset();
  const uc_err err = uc_emu_start(m.uc, c.origin(), c.here(), 0, 0);
  m.probing = false;
  const uint32_t value = m.read_reg(UC_MIPS_REG_K0);
  uc_reg_write(m.uc, UC_MIPS_REG_K0, &k0);
  uc_reg_write(m.uc, UC_MIPS_REG_PC, &pc);

  const std::string which = "CP0 register " + std::to_string(reg) + " select " + std::to_string(sel);
  if (m.probe_failure) throw std::runtime_error("emulated board: reading " + which + " raised a " + *m.probe_failure);
  if (err != UC_ERR_OK) throw std::runtime_error("emulated board: reading " + which + ": " + uc_strerror(err));
  return value;
}

}  // namespace emuboard
