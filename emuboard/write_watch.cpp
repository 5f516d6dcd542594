// Recording stores into watched ranges. Unicorn calls the hook for stores
// whose first byte lies in the hook's bounds, so each hook reaches back far
// enough to see a wider store that starts before the range and runs into it.
#include <unicorn/unicorn.h>

#include "emuboard/board_impl.h"

namespace emuboard {

namespace {

constexpr uint32_t kWidestStore = 8;  // sdc1

bool touches(uint32_t addr, unsigned size, uint32_t begin, uint32_t end) {
  return uint64_t(addr) + size > begin && addr < end;
}

}  // namespace

void Board::watch_writes(uint32_t begin, uint32_t end) {
  if (end <= begin) return;
  const size_t index = impl_->watched.size();
  impl_->watched.push_back(std::make_unique<Impl::WatchedRange>(Impl::WatchedRange{impl_.get(), index, begin, end}));
  impl_->add_watch_hook(*impl_->watched.back());
}

void Board::Impl::add_watch_hook(const WatchedRange& range) {
  const uint32_t reach = range.begin >= kWidestStore - 1 ? range.begin - (kWidestStore - 1) : 0;
  uc_hook h;
  check(uc_hook_add(
      uc, &h, UC_HOOK_MEM_WRITE,
      reinterpret_cast<void*>(+[](uc_engine*, uc_mem_type, uint64_t addr, int size, int64_t value, void* range) {
        const auto* r = static_cast<const Impl::WatchedRange*>(range);
        r->board->on_watched_write(*r, uint32_t(addr), unsigned(size), uint64_t(value));
      }),
      const_cast<WatchedRange*>(&range), reach, range.end - 1), "adding a store watch");
}

void Board::Impl::on_watched_write(const WatchedRange& range, uint32_t addr, unsigned size, uint64_t value) {
  if (ending || probing || !touches(addr, size, range.begin, range.end)) return;
  // Where ranges overlap, the first one records the store.
  for (size_t i = 0; i < range.index; i++)
    if (touches(addr, size, watched[i]->begin, watched[i]->end)) return;
  if (record_full()) return;
  const uint64_t mask = size >= 8 ? ~0ull : (1ull << (8 * size)) - 1;
  const std::optional<Located> at = locate_access(addr, size, true);
  writes.push_back({seq++, addr, size, value & mask, at ? at->pc : block.start});
}

}  // namespace emuboard
