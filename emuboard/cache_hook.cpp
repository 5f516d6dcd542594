// Driving the cache model from the core: a memory hook over RAM through
// KSEG0 feeds every load and store to the model, one over RAM through KSEG1
// counts the uncached ones, and the CACHE instructions reach it through the
// cache operation tracer (cache_trace.cpp), here switched on for all of
// RAM. The hooks exist only once the model is enabled: with any memory
// hook, Unicorn takes its slow path for every access.
#include <unicorn/unicorn.h>

#include <stdexcept>

#include "emuboard/board_impl.h"

namespace emuboard {

void Board::enable_cache_model(const CacheModelConfig& config) {
  Impl& m = *impl_;
  if (m.booted) throw std::logic_error("emulated board: enable the cache model before the boot");
  if (m.cache_model) throw std::logic_error("emulated board: the cache model is already enabled");
  m.cache_model = std::make_unique<CacheModel>(config);

  m.add_cache_model_hooks();
  trace_cache_ops(kKseg0Base, kKseg0Base + kRamSize);
  trace_cache_ops(kKseg1Base, kKseg1Base + kRamSize);
}

// Also called for each fresh core (core_renewal.cpp).
void Board::Impl::add_cache_model_hooks() {
  uc_hook h;
  check(uc_hook_add(
      uc, &h, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
      reinterpret_cast<void*>(+[](uc_engine*, uc_mem_type type, uint64_t addr, int size, int64_t, void* self) {
        static_cast<Impl*>(self)->on_data_access(uint32_t(addr), unsigned(size), type == UC_MEM_WRITE);
      }),
      this, kKseg0Base, kKseg0Base + kRamSize - 1), "adding the cache model's hook");
  check(uc_hook_add(
      uc, &h, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
      reinterpret_cast<void*>(+[](uc_engine*, uc_mem_type, uint64_t, int, int64_t, void* self) {
        Impl& board = *static_cast<Impl*>(self);
        if (!board.ending && !board.probing) board.counts_of_block().uncached++;
      }),
      this, kKseg1Base, kKseg1Base + kRamSize - 1), "adding the uncached access hook");
}

const std::unordered_map<uint32_t, CacheCounts>& Board::cache_counts() const { return impl_->cache_counts; }

// The map's elements stay where they are when it grows, so the pointer holds.
CacheCounts& Board::Impl::counts_of_block() {
  if (!block_counts || block_counts_start != block.start) {
    block_counts = &cache_counts[block.start];
    block_counts_start = block.start;
  }
  return *block_counts;
}

void Board::Impl::on_data_access(uint32_t vaddr, unsigned size, bool write) {
  if (ending || probing) return;
  cache_model->access(physical(vaddr), size, write, counts_of_block());
}

}  // namespace emuboard
