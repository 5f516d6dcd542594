// A boot: the stub jumps to the image, and the core runs until a hook ends
// the run. A run only pauses on its own to move to a fresh core (see
// core_renewal.cpp) or to translate a block again (see
// cache_trace.cpp) and then carries on where it was.
#include <unicorn/unicorn.h>

#include <stdexcept>

#include "emuboard/board_impl.h"

namespace emuboard {

void Board::Impl::install_run_hooks() {
  uc_hook h;
  check(uc_hook_add(
      uc, &h, UC_HOOK_BLOCK,
      reinterpret_cast<void*>(+[](uc_engine*, uint64_t addr, uint32_t size, void* self) {
        static_cast<Impl*>(self)->on_block(uint32_t(addr), size);
      }),
      this, 1, 0), "adding the block hook");
  check(uc_hook_add(
      uc, &h, UC_HOOK_INTR,
      reinterpret_cast<void*>(+[](uc_engine*, uint32_t intno, void* self) {
        static_cast<Impl*>(self)->on_exception(intno);
      }),
      this, 1, 0), "adding the exception hook");
  check(uc_hook_add(
      uc, &h, UC_HOOK_MEM_UNMAPPED | UC_HOOK_MEM_PROT,
      reinterpret_cast<void*>(+[](uc_engine*, uc_mem_type type, uint64_t addr, int size, int64_t, void* self) {
        static_cast<Impl*>(self)->on_invalid_memory(type, uint32_t(addr), unsigned(size));
        return false;
      }),
      this, 1, 0), "adding the invalid memory hook");
  if (stop.stop_at) {
    check(uc_hook_add(
        uc, &h, UC_HOOK_CODE,
        reinterpret_cast<void*>(+[](uc_engine*, uint64_t addr, uint32_t, void* self) {
          static_cast<Impl*>(self)->on_stop_address(uint32_t(addr));
        }),
        this, *stop.stop_at, *stop.stop_at), "adding the stop address hook");
  }
  // Hooks on a range cost only the instructions in it, so the code that
  // runs before the range is entered runs at full speed.
  if (stop.stop_in && stop.stop_in->begin < stop.stop_in->end) {
    check(uc_hook_add(
        uc, &h, UC_HOOK_CODE,
        reinterpret_cast<void*>(+[](uc_engine*, uint64_t addr, uint32_t, void* self) {
          static_cast<Impl*>(self)->on_stop_range(uint32_t(addr));
        }),
        this, stop.stop_in->begin, stop.stop_in->end - 1), "adding the stop range hook");
  }
}

RunResult Board::boot(uint32_t entry, const BootState& state, const StopConditions& stop) {
  Impl& m = *impl_;
  if (m.booted) throw std::logic_error("emulated board: a board boots once; make a new one for another run");
  m.booted = true;
  m.stop = stop;
  m.write_boot_stub(entry, state);
  m.install_run_hooks();

  uint32_t pc = kBootStubAddress;
  for (;;) {
    m.restart_at.reset();
    const uc_err err = uc_emu_start(m.uc, pc, kNoUntil, 0, 0);
    if (m.ending) break;
    if (m.restart_at) {
      if (m.renewal_pending) m.renew_core();
      pc = *m.restart_at;
      continue;
    }
    m.end_without_hook(err);
    break;
  }
  return *m.ending;
}

}  // namespace emuboard
