// Moving a run to a fresh core. Unicorn 2.0.1 translates code into one
// fixed buffer of 1 GiB and never reuses the room of translations it drops:
// not those of code written over (a loader that unpacks a kernel over the
// code that ran there, boot after boot), and not after a flush either, its
// own or one asked for. When the buffer is full the core crashes while it
// chains the next block. So after every kCoreRenewalInterval instructions,
// at the start of a block, the board stops the core, saves its state, closes
// it and goes on with a new one: the same RAM and ROM (the board's own
// memory), the same hooks, the state restored. Every instruction translated
// has run at least once, so what one core translates stays bounded.
//
// The state moved is what Unicorn saves in a context: the registers, CP0
// and the FPU. The core's TLB entries are not moved; the board's code runs
// unmapped.
#include <unicorn/unicorn.h>

#include "emuboard/board_impl.h"
#include "emuboard/mips_isa.h"

namespace emuboard {

bool Board::Impl::stop_to_renew_core(uint32_t start) {
  if (executed - executed_at_renewal < kCoreRenewalInterval) return false;
  // A block right after a branch may be its delay slot, split off into a
  // block of its own; starting there again would lose the branch.
  const std::optional<uint32_t> before = fetch(start - 4);
  if (before && mips::is_branch_or_jump(*before)) return false;
  renewal_pending = true;
  restart_at = start;
  uc_emu_stop(uc);
  return true;
}

void Board::Impl::renew_core() {
  uc_context* state = nullptr;
  check(uc_context_alloc(uc, &state), "allocating room for the core's state");
  check(uc_context_save(uc, state), "saving the core's state");
  uc_close(uc);
  uc = nullptr;
  open_core();
  install_run_hooks();
  for (const auto& range : watched) add_watch_hook(*range);
  for (uint32_t pc : hooked_cache_ops) add_cache_op_hook(pc);
  if (cache_model) add_cache_model_hooks();
  const uc_err restored = uc_context_restore(uc, state);
  uc_context_free(state);
  check(restored, "restoring the core's state");
  renewal_pending = false;
  executed_at_renewal = executed;
}

}  // namespace emuboard
