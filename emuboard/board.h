// The emulated board: a MIPS32r2 little-endian core (Unicorn) with RAM from
// physical 0, the SoC's UART at physical 0x1E000C00, and a boot monitor that
// places an image, sets the registers it leaves behind and jumps to it.
//
// It stands in for an MT7621 board in tests and benchmarks; it models only
// what the loader relies on.
//
// Addresses: the host-side accessors take KSEG0, KSEG1 or physical
// addresses. Everything recorded from the core (stores, cache operations,
// PCs) is a virtual address as the core issued it: a store through KSEG1 is
// seen at 0xA..., the same store through KSEG0 at 0x8..., and a watched range
// covers one of the two.
//
// Under Unicorn 2.0.1 the core reads Count and Compare as 0 whatever was
// written to them, and Count does not advance; the boot monitor still writes
// them when asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "emuboard/cache_model.h"

namespace emuboard {

constexpr uint32_t kRamSize = 128u << 20;          // from physical 0
constexpr uint32_t kUartPhysBase = 0x1E000C00;
constexpr uint32_t kUartDataOffset = 0x00;          // transmitter holding register
constexpr uint32_t kUartLsrOffset = 0x14;           // line status register
constexpr uint32_t kLsrThre = 0x20;
constexpr uint32_t kLsrTemt = 0x40;
constexpr uint32_t kRomPhysBase = 0x1FC00000;        // the boot monitor's page (KSEG1 0xBFC00000)
constexpr uint32_t kRomSize = 0x1000;
constexpr uint32_t kDefaultLoadAddress = 0x80001000;
constexpr uint8_t kDefaultFill = 0xA5;
// Events the board records at the most by default (UART, cache, CP0 and
// store events together, about 32 bytes each): more than twice what a boot
// image of the largest size needs with its copy watched and traced.
constexpr size_t kDefaultRecordLimit = size_t(1) << 24;

// The unmapped segments: KSEG0 (cached) and KSEG1 (uncached) each show the
// first 512 MiB of physical memory from their base.
constexpr uint32_t kKseg0Base = 0x80000000u;
constexpr uint32_t kKseg1Base = 0xA0000000u;

// Physical address of a KSEG0/KSEG1 address (or of a physical one).
constexpr uint32_t physical(uint32_t addr) {
  return addr >= kKseg0Base && addr < 0xC0000000u ? addr & 0x1FFFFFFFu : addr;
}

enum class StopReason {
  StopAddress,  // the PC reached the stop address (the kernel's entry) or entered the stop range
  EndlessLoop,  // a branch to itself; pc is its address
  Budget,       // the instruction budget ran out
  Fault,        // unmapped access, reserved instruction, any exception; pc is where
  UartMisuse,   // an access to another UART register, or of another width
  RecordFull,   // an event found the record full (see set_record_limit); pc is the block's start
};
const char* to_string(StopReason);

struct RunResult {
  StopReason reason = StopReason::Fault;
  // The instruction the run ended at: not executed, or its access refused.
  // Where the core does not say which instruction raised a fault and the
  // board cannot tell from the block's code, the block's start (the detail
  // says so).
  uint32_t pc = 0;
  std::string detail;         // human-readable account of how the run ended
  uint64_t instructions = 0;  // executed since the entry, before the one at pc
  // Fault by a CPU exception: its MIPS ExcCode (4 address error on load,
  // 10 reserved instruction, ...).
  std::optional<uint32_t> exc_code;
  // Fault on an unmapped or read-only address, or UartMisuse: the address accessed.
  std::optional<uint32_t> address;
};

// What the boot monitor leaves behind when it jumps to the image.
// CP0 registers left unset keep the emulated core's reset values (Status
// 0x20400004: CU1, BEV, ERL). The monitor's stub uses k0 and k1 and leaves
// them holding the last CP0 value written and the entry; every other general
// register is 0.
struct BootState {
  uint32_t a[4] = {0, 0, 0, 0};
  std::optional<uint32_t> status, cause, count, compare, watchlo, watchhi;
};

// Virtual addresses from `begin` up to `end`, exclusive.
struct AddressRange {
  uint32_t begin, end;
  bool holds(uint32_t addr) const { return addr >= begin && addr < end; }
};

struct StopConditions {
  // Stop when the PC reaches this address, other than at the run's first
  // instruction (so it may equal the entry: the kernel's entry after the loader ran).
  std::optional<uint32_t> stop_at;
  // The run stops at the first basic block that would take it past this many
  // instructions, so it ends with at most `budget` executed.
  uint64_t budget = 4'000'000'000ull;
  // Stop when the PC enters this range: at the first instruction in it
  // that follows one outside it (a run that starts inside it stops when it
  // comes back). For a program that unpacks a kernel and jumps to an entry
  // somewhere inside it: the kernel's first instruction to run.
  std::optional<AddressRange> stop_in;
};

// Every recorded event carries a sequence number shared by all kinds, so a
// test can tell what happened before what.
struct UartEvent {
  uint64_t seq;
  enum Kind { LsrRead, DataWrite } kind;
  uint32_t value;  // the word read or written
};

struct CacheEvent {
  uint64_t seq;
  enum Kind { Cache, Sync } kind;
  uint32_t op;    // CACHE: the 5-bit operation field (0x15, 0x10, ...); SYNC: stype
  uint32_t addr;  // CACHE: the effective address; SYNC: 0
  uint32_t pc;
};

// Writes to CP0 and execution hazard barriers. The emulated core keeps no
// Count or Compare (both read 0 whatever is written), so the writes
// themselves are what a test can check.
struct Cp0Event {
  uint64_t seq;
  enum Kind { Mtc0, Ehb } kind;
  uint32_t reg, sel;  // MTC0: the CP0 register and select
  uint32_t value;     // MTC0: the word written
  uint32_t pc;
};

struct WriteEvent {
  uint64_t seq;
  uint32_t addr;  // virtual address as the core issued it
  uint32_t size;  // swl/swr arrive as single bytes, sdc1 as 8
  uint64_t value;
  uint32_t pc;    // the store instruction
};

class Board {
 public:
  explicit Board(uint8_t fill = kDefaultFill);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // RAM access from the host. Addresses may be KSEG0, KSEG1 or physical.
  // Throws std::out_of_range for bytes outside RAM.
  void write(uint32_t addr, const void* data, size_t size);
  void write(uint32_t addr, const std::vector<uint8_t>& data) { write(addr, data.data(), data.size()); }
  void write32(uint32_t addr, uint32_t value);
  void read(uint32_t addr, void* data, size_t size) const;
  std::vector<uint8_t> read(uint32_t addr, size_t size) const;
  uint32_t read32(uint32_t addr) const;
  void fill(uint32_t addr, size_t size, uint8_t value);

  // Places the PT_LOAD segments of an ELF32 little-endian MIPS file as a boot
  // monitor would: p_filesz bytes at p_paddr, zeros up to p_memsz. Returns
  // its entry point. Throws std::runtime_error on a bad file or a segment
  // outside RAM.
  uint32_t load_elf(const std::vector<uint8_t>& elf);

  // UART line status: after each data write (and at the start) the register
  // reads busy (THRE without TEMT) for `reads` reads before it shows TEMT.
  void set_uart_busy_reads(unsigned reads);

  // Record every CACHE, SYNC, MTC0 and EHB instruction executed from
  // [begin, end) (virtual addresses of the code). Each block of code in the range is
  // scanned for them the first time it runs, so the range may hold code that
  // is only copied there during the run.
  void trace_cache_ops(uint32_t begin, uint32_t end);

  // Record every store that touches [begin, end), at the virtual address it
  // was issued to (see above). May be called for several ranges; a store is
  // recorded once even where ranges overlap.
  void watch_writes(uint32_t begin, uint32_t end);

  // Count executed instructions per basic-block start address.
  void enable_profile();

  // Send every load and store of the core to RAM through a model of the data
  // caches (see cache_model.h) and count, per basic-block start address,
  // what they cost. Stores and loads through KSEG0 are modelled, through
  // KSEG1 only counted (uncached); instruction fetches are not modelled.
  // CACHE instructions anywhere in RAM act on the model (and are recorded in
  // cache_events() as traced code's are). Off unless called, and then
  // nothing of it is installed. Call it before boot().
  void enable_cache_model(const CacheModelConfig& config = {});

  // Called with each byte the UART receives, as it arrives.
  void on_console(std::function<void(uint8_t)> sink);
  // Keep the UART's events (on by default). A board that only streams the
  // console through on_console turns them off: uart_events(), uart_words()
  // and console_text() then stay empty, and a run that prints for ever
  // needs no memory for it.
  void record_uart_events(bool on);
  // The records hold at most this many events together; a run that would
  // record one more ends with RecordFull instead of growing without bound.
  void set_record_limit(size_t events);

  // Sets the registers, jumps to `entry`, runs until a stop condition.
  // A board boots once (std::logic_error after that).
  RunResult boot(uint32_t entry, const BootState& state = {}, const StopConditions& stop = {});

  // Reads a general register (0..31) or the PC (32) after the run. The PC is
  // where the core stopped, which after a UART misuse or an unmapped access
  // can be the start of the block; RunResult::pc is exact.
  uint32_t reg(int index) const;
  // Reads a CP0 register after the run (by register number and select) by
  // running an mfc0 in the boot monitor's page. Throws std::runtime_error
  // when the core refuses (an unimplemented register, or user mode).
  uint32_t cp0(int reg, int sel = 0);

  // What the UART saw.
  const std::vector<UartEvent>& uart_events() const;
  std::vector<uint32_t> uart_words() const;  // data register writes, in order
  std::string console_text() const;          // low 8 bits of each word
  unsigned lsr_reads() const;

  const std::vector<CacheEvent>& cache_events() const;
  const std::vector<Cp0Event>& cp0_events() const;
  const std::vector<WriteEvent>& writes() const;
  const std::unordered_map<uint32_t, uint64_t>& profile() const;  // block start -> instructions
  const std::unordered_map<uint32_t, CacheCounts>& cache_counts() const;  // block start -> counts

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace emuboard
