// The board's state behind Board, shared by the files that each implement
// one part of it: memory (board.cpp), the UART (uart_mmio.cpp), the boot
// monitor (boot_monitor.cpp), the run and its stop conditions (run.cpp,
// block_hook.cpp, core_renewal.cpp), cache operation tracing
// (cache_trace.cpp), store watching (write_watch.cpp), the cache model
// (cache_hook.cpp) and faults (faults.cpp).
#pragma once

#include <unicorn/unicorn.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "emuboard/board.h"
#include "hostlib/hex.h"
#include "emuboard/uart_model.h"

namespace emuboard {

using hostlib::hex;

namespace mips {
class Code;
}

constexpr uint32_t kseg1(uint32_t phys) { return phys | kKseg1Base; }

// Where the boot monitor's stub runs, and where cp0() runs its mfc0.
constexpr uint32_t kBootStubAddress = kseg1(kRomPhysBase);
constexpr uint32_t kProbeStubAddress = kseg1(kRomPhysBase + 0x800);
// The SoC register page that holds the UART.
constexpr uint32_t kUartPagePhys = kUartPhysBase & ~0xFFFu;
constexpr uint32_t kUartPageSize = 0x1000;
// An "until" address the PC can never reach, so only the hooks end a run.
constexpr uint64_t kNoUntil = 0xFFFFFFFFu;
// How many instructions may run on one core before the board moves the run
// to a fresh one (see core_renewal.cpp). The core emits at most a few
// hundred bytes for an instruction it translates (one in a block of its
// own, with the block hook's call), so what one core translates stays well
// inside its fixed 1 GiB buffer.
constexpr uint64_t kCoreRenewalInterval = 2'000'000;

// Throws std::runtime_error naming what failed when Unicorn refuses.
void check(uc_err err, const char* what);

using Gprs = std::array<uint32_t, 32>;

struct Board::Impl {
  explicit Impl(uint8_t fill);
  ~Impl();

  uc_engine* uc = nullptr;
  std::vector<uint8_t> ram;
  std::vector<uint8_t> rom;
  // Opens the core and maps RAM, the ROM page and the UART into it.
  void open_core();

  // Host-side view of RAM: the bytes behind [addr, addr + size), or throws.
  uint8_t* ram_at(uint32_t addr, size_t size);
  // The word the core would fetch at a virtual address, if RAM or ROM is there.
  std::optional<uint32_t> fetch(uint32_t vaddr) const;
  bool in_rom(uint32_t vaddr) const;
  Gprs gprs() const;
  uint32_t read_reg(int uc_reg) const;

  // The UART.
  UartModel uart;
  std::vector<UartEvent> uart_events;
  bool recording_uart = true;
  std::function<void(uint8_t)> console_sink;
  uint64_t on_uart_read(uint32_t offset, unsigned size);
  void on_uart_write(uint32_t offset, unsigned size, uint32_t value);
  void uart_misuse(const std::string& why, uint32_t phys, unsigned size, bool write);

  // Records, in one sequence; seq counts the events recorded.
  uint64_t seq = 0;
  size_t record_limit = kDefaultRecordLimit;
  // Ends the run when the record is full; true then.
  bool record_full();
  std::vector<CacheEvent> cache_events;
  std::vector<Cp0Event> cp0_events;
  std::vector<WriteEvent> writes;
  bool profiling = false;
  std::unordered_map<uint32_t, uint64_t> profile;

  // Cache operation tracing.
  struct TracedRange {
    uint32_t begin, end;
    std::vector<bool> scanned;  // per word: already looked at
  };
  std::vector<TracedRange> traced;
  std::set<uint32_t> hooked_cache_ops;
  bool scan_for_cache_ops(uint32_t start, uint32_t size);
  void add_cache_op_hook(uint32_t pc);
  void on_cache_op(uint32_t pc);

  // The cache model: its counts go to the block executing now.
  std::unique_ptr<CacheModel> cache_model;
  std::unordered_map<uint32_t, CacheCounts> cache_counts;
  CacheCounts* block_counts = nullptr;  // cache_counts[block_counts_start], looked up once per block
  uint32_t block_counts_start = 0;
  CacheCounts& counts_of_block();
  void add_cache_model_hooks();
  void on_data_access(uint32_t vaddr, unsigned size, bool write);

  // Store watching.
  struct WatchedRange {
    Impl* board;
    size_t index;
    uint32_t begin, end;
  };
  std::vector<std::unique_ptr<WatchedRange>> watched;
  void add_watch_hook(const WatchedRange& range);
  void on_watched_write(const WatchedRange& range, uint32_t addr, unsigned size, uint64_t value);

  // The boot monitor: its stub, and cp0()'s, go into the ROM page.
  void write_boot_stub(uint32_t entry, const BootState& state);
  void place_in_rom(const mips::Code& code);

  // The run.
  bool booted = false;
  StopConditions stop;
  bool probing = false;             // cp0() is running its stub
  std::optional<std::string> probe_failure;
  // The basic block executing now, and how far into it the instructions
  // found by locate() have got.
  struct Block {
    uint32_t start = 0, size = 0;
    bool counted = false;
    unsigned next = 0;           // index after the last instruction located
    bool last_partial = false;   // that instruction makes several accesses (swl, swr)
  } block;
  uint64_t executed = 0;  // instructions of the blocks run since the entry, this one included
  std::optional<RunResult> ending;
  std::optional<uint32_t> restart_at;  // stopped to translate this block again

  // The run moves to a fresh core now and then, between blocks.
  uint64_t executed_at_renewal = 0;
  bool renewal_pending = false;
  bool stop_to_renew_core(uint32_t start);
  void renew_core();

  void install_run_hooks();
  void on_block(uint32_t start, uint32_t size);
  void on_stop_address(uint32_t pc);
  // The stop range's code hook, which sees only the instructions in the
  // range: it remembers the last one run, to tell entering from staying.
  std::optional<uint64_t> last_in_stop_range;
  void on_stop_range(uint32_t pc);
  bool enters_stop_range(uint32_t pc, uint64_t index) const;
  std::string stop_range_detail(uint32_t pc) const;
  uint64_t executed_before(uint32_t pc) const;
  void end_run(StopReason reason, uint32_t pc, std::string detail);

  // Faults.
  void on_exception(uint32_t intno);
  void on_invalid_memory(uc_mem_type type, uint32_t addr, unsigned size);
  void end_without_hook(uc_err err);
  // The first instruction of the current block, from the last one located
  // on, that the predicate picks given the registers now; the Unicorn core
  // only keeps the PC up to date at block starts.
  std::optional<uint32_t> locate(const std::function<bool(uint32_t word, const Gprs&)>& picks);
  // The load or store that made an access of `size` bytes at `addr` (compared
  // as physical addresses when `by_physical`), and the address it computed.
  struct Located {
    uint32_t pc, ea;
  };
  std::optional<Located> locate_access(uint32_t addr, unsigned size, bool store, bool by_physical = false);
};

}  // namespace emuboard
