// Faults: CPU exceptions, accesses to unmapped or read-only memory, and
// errors the core reports without a hook. Unicorn keeps the PC up to date
// only at block starts (in memory callbacks it still names the block) and
// sets it to 0 when it reports an exception, so the instruction to blame is
// found by decoding the current block with the registers as they are now,
// which the core keeps exact.
#include <unicorn/unicorn.h>

#include "emuboard/board_impl.h"
#include "emuboard/mips_isa.h"

namespace emuboard {

namespace {

// How to find the instruction that raised an exception in its block.
enum class Culprit {
  LastInBlock,      // raised while translating: the block ends at it
  MisalignedLoad,   // a load whose address is not a multiple of its size
  MisalignedStore,
  MappedLoad,       // a load from a TLB-mapped segment
  MappedStore,
  Trap,             // a conditional trap instruction
  Overflow,         // add, addi or sub
  Unknown,          // the board cannot tell: the block start is reported
};

// Unicorn reports MIPS exceptions by QEMU's internal numbers (EXCP_*); the
// ExcCode is what the exception would put in Cause.
struct Exception {
  uint32_t unicorn;
  std::optional<uint32_t> exc_code;
  const char* name;
  Culprit culprit;
};

constexpr Exception kExceptions[] = {
    {7, 24, "machine check exception", Culprit::Unknown},
    {8, 0, "interrupt", Culprit::Unknown},
    {11, 23, "watch exception on an instruction fetch", Culprit::Unknown},
    {12, 4, "address error exception on a load or instruction fetch", Culprit::MisalignedLoad},
    {13, 5, "address error exception on a store", Culprit::MisalignedStore},
    {16, std::nullopt, "debug breakpoint exception", Culprit::LastInBlock},
    {17, 8, "system call exception", Culprit::LastInBlock},
    {18, 9, "breakpoint exception", Culprit::LastInBlock},
    {19, 11, "coprocessor unusable exception", Culprit::LastInBlock},
    {20, 10, "reserved instruction exception", Culprit::LastInBlock},
    {21, 12, "integer overflow exception", Culprit::Overflow},
    {22, 13, "trap exception", Culprit::Trap},
    {23, 15, "floating-point exception", Culprit::Unknown},
    {24, 23, "watch exception on a load or store", Culprit::Unknown},
    {25, 1, "TLB modified exception", Culprit::MappedStore},
    {26, 2, "TLB exception on a load or instruction fetch", Culprit::MappedLoad},
    {27, 3, "TLB exception on a store", Culprit::MappedStore},
};

bool is_mapped(uint32_t ea, bool erl) {
  if (ea >= 0xC0000000u) return true;   // kseg2, kseg3
  return ea < 0x80000000u && !erl;      // kuseg, unless ERL makes it unmapped
}

}  // namespace

std::optional<uint32_t> Board::Impl::locate(const std::function<bool(uint32_t word, const Gprs&)>& picks) {
  const Gprs regs = gprs();
  unsigned from = block.next;
  if (block.last_partial && from > 0) from--;  // its next byte may come from the same swl/swr
  for (unsigned i = from; i < block.size / 4; i++) {
    const std::optional<uint32_t> w = fetch(block.start + 4 * i);
    if (!w) break;
    if (!picks(*w, regs)) continue;
    const std::optional<mips::MemoryAccess> a = mips::memory_access(*w);
    block.next = i + 1;
    block.last_partial = a && a->partial;
    return block.start + 4 * i;
  }
  return std::nullopt;
}

std::optional<Board::Impl::Located> Board::Impl::locate_access(uint32_t addr, unsigned size, bool store,
                                                               bool by_physical) {
  auto same = [by_physical](uint32_t x, uint32_t y) { return by_physical ? physical(x) == physical(y) : x == y; };
  uint32_t found_ea = 0;
  const std::optional<uint32_t> pc = locate([&](uint32_t w, const Gprs& r) {
    const std::optional<mips::MemoryAccess> a = mips::memory_access(w);
    if (!a || a->store != store) return false;
    const uint32_t ea = r[a->base] + uint32_t(a->offset);
    const bool hit = a->partial ? same(ea & ~3u, addr & ~3u) : a->size == size && same(ea, addr);
    if (hit) found_ea = ea;
    return hit;
  });
  if (!pc) return std::nullopt;
  return Located{*pc, found_ea};
}

void Board::Impl::on_exception(uint32_t intno) {
  const Exception* e = nullptr;
  for (const Exception& x : kExceptions)
    if (x.unicorn == intno) e = &x;
  const std::string name = e ? e->name : "exception " + std::to_string(intno) + " (as Unicorn numbers them)";
  if (probing) {
    probe_failure = name;
    uc_emu_stop(uc);
    return;
  }
  if (ending) return;

  const bool erl = read_reg(UC_MIPS_REG_CP0_STATUS) & mips::kStatusErl;
  auto access = [](uint32_t w, const Gprs& r, bool store, auto&& wrong) {
    const std::optional<mips::MemoryAccess> a = mips::memory_access(w);
    return a && a->store == store && wrong(r[a->base] + uint32_t(a->offset), *a);
  };
  auto misaligned = [](uint32_t ea, const mips::MemoryAccess& a) { return !a.partial && ea % a.size != 0; };
  auto mapped = [erl](uint32_t ea, const mips::MemoryAccess&) { return is_mapped(ea, erl); };

  std::optional<uint32_t> pc;
  switch (e ? e->culprit : Culprit::Unknown) {
    case Culprit::LastInBlock:
      if (block.size >= 4) pc = block.start + block.size - 4;
      break;
    case Culprit::MisalignedLoad:
      pc = locate([&](uint32_t w, const Gprs& r) { return access(w, r, false, misaligned); });
      break;
    case Culprit::MisalignedStore:
      pc = locate([&](uint32_t w, const Gprs& r) { return access(w, r, true, misaligned); });
      break;
    case Culprit::MappedLoad:
      pc = locate([&](uint32_t w, const Gprs& r) { return access(w, r, false, mapped); });
      break;
    case Culprit::MappedStore:
      pc = locate([&](uint32_t w, const Gprs& r) { return access(w, r, true, mapped); });
      break;
    case Culprit::Trap:
      pc = locate([](uint32_t w, const Gprs&) { return mips::is_trap(w); });
      break;
    case Culprit::Overflow:
      pc = locate([](uint32_t w, const Gprs&) { return mips::is_trapping_arithmetic(w); });
      break;
    case Culprit::Unknown:
      break;
  }

  std::string detail = name;
  if (e && e->exc_code) detail += " (ExcCode " + std::to_string(*e->exc_code) + ")";
  if (pc) {
    detail += " at " + hex(*pc);
  } else {
    detail += " in the block at " + hex(block.start) + " (the core does not tell which instruction)";
  }
  end_run(StopReason::Fault, pc.value_or(block.start), detail);
  if (e) ending->exc_code = e->exc_code;
}

void Board::Impl::on_invalid_memory(uc_mem_type type, uint32_t addr, unsigned size) {
  if (ending || probing) return;
  const std::string bytes = std::to_string(size) + (size == 1 ? " byte" : " bytes");
  std::string detail;
  bool store = false;
  switch (type) {
    case UC_MEM_FETCH_UNMAPPED:
    case UC_MEM_FETCH_PROT:
      end_run(StopReason::Fault, addr, "instruction fetch from unmapped address " + hex(addr));
      ending->address = addr;
      return;
    case UC_MEM_READ_UNMAPPED: detail = "read of " + bytes + " at unmapped address " + hex(addr); break;
    case UC_MEM_WRITE_UNMAPPED: detail = "write of " + bytes + " at unmapped address " + hex(addr); store = true; break;
    case UC_MEM_WRITE_PROT: detail = "write of " + bytes + " at read-only address " + hex(addr); store = true; break;
    default: detail = "access of " + bytes + " refused at " + hex(addr); break;
  }
  const std::optional<Located> at = locate_access(addr, size, store);
  if (at) {
    detail += " by the instruction at " + hex(at->pc);
  } else {
    detail += " in the block at " + hex(block.start);
  }
  end_run(StopReason::Fault, at ? at->pc : block.start, detail);
  ending->address = addr;
}

void Board::Impl::end_without_hook(uc_err err) {
  const std::string why = err == UC_ERR_OK ? std::string("for no reason the board knows") : uc_strerror(err);
  end_run(StopReason::Fault, block.start, "the core stopped in the block at " + hex(block.start) + ": " + why);
}

}  // namespace emuboard
