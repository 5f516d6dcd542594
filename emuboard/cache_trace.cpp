// Recording the loader's CACHE, SYNC, MTC0 and EHB instructions. A hook on every
// instruction would be far too slow (the loader decodes megabytes), so each
// block in a traced range is scanned the first time it runs, and a code hook
// goes on each of them found there. The block was translated before
// those hooks existed, so it is dropped from the translation cache and, where
// that is safe, the run stops and starts again at the block so that its
// first execution is recorded too.
#include <unicorn/unicorn.h>

#include <algorithm>

#include "emuboard/board_impl.h"
#include "emuboard/mips_isa.h"

namespace emuboard {
namespace {

bool is_traced(uint32_t w) { return mips::is_cache(w) || mips::is_sync(w) || mips::is_mtc0(w) || mips::is_ehb(w); }

}  // namespace

void Board::trace_cache_ops(uint32_t begin, uint32_t end) {
  begin &= ~3u;
  if (end <= begin) return;
  impl_->traced.push_back({begin, end, std::vector<bool>((end - begin + 3) / 4, false)});
}

bool Board::Impl::scan_for_cache_ops(uint32_t start, uint32_t size) {
  bool added = false;
  for (TracedRange& r : traced) {
    const uint32_t lo = std::max(start, r.begin), hi = std::min(start + size, r.end);
    for (uint32_t a = lo; a < hi; a += 4) {
      const size_t i = (a - r.begin) / 4;
      if (r.scanned[i]) continue;
      r.scanned[i] = true;
      const std::optional<uint32_t> w = fetch(a);
      if (!w || !is_traced(*w) || !hooked_cache_ops.insert(a).second) continue;
      add_cache_op_hook(a);
      added = true;
    }
  }
  if (!added) return false;

  uc_ctl_remove_cache(uc, start, start + size);
  // A block right after a branch may be that branch's delay slot, split off
  // into a block of its own; starting there again would lose the branch.
  // Such a block gets its hooks from its next execution on.
  const std::optional<uint32_t> before = fetch(start - 4);
  if (before && mips::is_branch_or_jump(*before)) return false;
  restart_at = start;
  uc_emu_stop(uc);
  return true;
}

void Board::Impl::add_cache_op_hook(uint32_t pc) {
  uc_hook h;
  check(uc_hook_add(
      uc, &h, UC_HOOK_CODE,
      reinterpret_cast<void*>(+[](uc_engine*, uint64_t pc, uint32_t, void* self) {
        static_cast<Impl*>(self)->on_cache_op(uint32_t(pc));
      }),
      this, pc, pc), "adding a cache operation hook");
}

void Board::Impl::on_cache_op(uint32_t pc) {
  if (ending) return;
  // The hook stays when the code changes under it; what runs now decides.
  const std::optional<uint32_t> w = fetch(pc);
  if (!w || !is_traced(*w) || record_full()) return;
  if (mips::is_cache(*w)) {
    const uint32_t base = read_reg(UC_MIPS_REG_0 + int(mips::rs(*w)));
    const uint32_t ea = base + uint32_t(mips::simm16(*w));
    cache_events.push_back({seq++, CacheEvent::Cache, mips::rt(*w), ea, pc});
    if (cache_model) cache_model->cache_op(mips::rt(*w), physical(ea), counts_of_block());
  } else if (mips::is_sync(*w)) {
    cache_events.push_back({seq++, CacheEvent::Sync, mips::shamt(*w), 0, pc});
  } else if (mips::is_mtc0(*w)) {
    cp0_events.push_back({seq++, Cp0Event::Mtc0, mips::rd(*w), *w & 7, read_reg(UC_MIPS_REG_0 + int(mips::rt(*w))), pc});
  } else if (mips::is_ehb(*w)) {
    cp0_events.push_back({seq++, Cp0Event::Ehb, 0, 0, 0, pc});
  }
}

}  // namespace emuboard
