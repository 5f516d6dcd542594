// What the board does at the start of every basic block: count the
// instructions, spot a branch to itself, keep to the budget, profile, move
// to a fresh core now and then, and give the cache tracer its first look at
// new code. The stop address and the stop range are watched by their own
// code hooks too.
#include "emuboard/board_impl.h"
#include "emuboard/mips_isa.h"

namespace emuboard {

void Board::Impl::on_block(uint32_t start, uint32_t size) {
  if (probing) return;
  block = Block{start, size};
  // The boot monitor's stub, and cp0()'s, are not the image's instructions.
  if (ending || in_rom(start)) return;

  // Checked here too, before the loop check: the stop address may hold a
  // branch to itself (a kernel may start with one).
  if (stop.stop_at == start && executed > 0) {
    end_run(StopReason::StopAddress, start, "reached the stop address " + hex(start));
    return;
  }
  if (enters_stop_range(start, executed)) {
    end_run(StopReason::StopAddress, start, stop_range_detail(start));
    return;
  }
  if (const std::optional<uint32_t> first = fetch(start); first && mips::is_branch_to_self(*first, start)) {
    end_run(StopReason::EndlessLoop, start, "endless loop: the instruction at " + hex(start) + " branches to itself");
    return;
  }
  const uint32_t n = size / 4;
  if (executed + n > stop.budget) {
    end_run(StopReason::Budget, start,
            "the budget of " + std::to_string(stop.budget) + " instructions ran out at " + hex(start));
    return;
  }
  if (stop_to_renew_core(start)) return;  // counted when the run resumes here
  if (!traced.empty() && scan_for_cache_ops(start, size)) return;  // stopped to translate it again

  block.counted = true;
  executed += n;
  if (profiling) profile[start] += n;
}

void Board::Impl::on_stop_address(uint32_t pc) {
  if (ending || executed_before(pc) == 0) return;  // the run's very first instruction
  end_run(StopReason::StopAddress, pc, "reached the stop address " + hex(pc));
}

void Board::Impl::on_stop_range(uint32_t pc) {
  if (ending) return;
  const uint64_t index = executed_before(pc);
  if (enters_stop_range(pc, index))
    end_run(StopReason::StopAddress, pc, stop_range_detail(pc));
  else
    last_in_stop_range = index;
}

// The instruction numbered `index` since the entry (0 the first) enters the
// range when the one before it ran outside; the first one enters nothing.
bool Board::Impl::enters_stop_range(uint32_t pc, uint64_t index) const {
  if (!stop.stop_in || !stop.stop_in->holds(pc) || index == 0) return false;
  return last_in_stop_range != index - 1;
}

std::string Board::Impl::stop_range_detail(uint32_t pc) const {
  return "entered the stop range " + hex(stop.stop_in->begin) + ".." + hex(stop.stop_in->end) + " at " + hex(pc);
}

uint64_t Board::Impl::executed_before(uint32_t pc) const {
  const uint32_t end = block.start + block.size;
  if (block.counted && pc >= block.start && pc < end) return executed - (end - pc) / 4;
  return executed;
}

void Board::Impl::end_run(StopReason reason, uint32_t pc, std::string detail) {
  RunResult r;
  r.reason = reason;
  r.pc = pc;
  r.detail = std::move(detail);
  r.instructions = executed_before(pc);
  if (profiling && block.counted && r.instructions < executed) profile[block.start] -= executed - r.instructions;
  ending = std::move(r);
  uc_emu_stop(uc);
}

}  // namespace emuboard
