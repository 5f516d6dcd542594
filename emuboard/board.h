// The emulated board: a MIPS32r2 little-endian core (Unicorn) with RAM from
// physical 0, the SoC's UART at physical 0x1E000C00, and a boot monitor that
// places an image, sets the registers it leaves behind and jumps to it.
//
// It stands in for an MT7621 board in tests and benchmarks; it models only
// what the loader relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace emuboard {

constexpr uint32_t kRamSize = 128u << 20;          // from physical 0
constexpr uint32_t kUartPhysBase = 0x1E000C00;
constexpr uint32_t kUartDataOffset = 0x00;          // transmitter holding register
constexpr uint32_t kUartLsrOffset = 0x14;           // line status register
constexpr uint32_t kLsrThre = 0x20;
constexpr uint32_t kLsrTemt = 0x40;
constexpr uint32_t kDefaultLoadAddress = 0x80001000;
constexpr uint8_t kDefaultFill = 0xA5;

// Physical address of a KSEG0/KSEG1 address (or of a physical one).
constexpr uint32_t physical(uint32_t addr) {
  return addr >= 0x80000000u && addr < 0xC0000000u ? addr & 0x1FFFFFFFu : addr;
}

enum class StopReason {
  StopAddress,  // the PC reached the given stop address (the kernel's entry)
  EndlessLoop,  // a branch to itself; pc is its address
  Budget,       // the instruction budget ran out
  Fault,        // unmapped access, reserved instruction, any exception; pc is where
  UartMisuse,   // an access to another UART register, or of another width
};
const char* to_string(StopReason);

struct RunResult {
  StopReason reason = StopReason::Fault;
  uint32_t pc = 0;
  std::string detail;         // human-readable account of how the run ended
  uint64_t instructions = 0;  // executed since the entry, counted per basic block
};

// What the boot monitor leaves behind when it jumps to the image.
// CP0 registers left unset keep the emulated core's reset values.
struct BootState {
  uint32_t a[4] = {0, 0, 0, 0};
  std::optional<uint32_t> status, cause, count, compare, watchlo, watchhi;
};

struct StopConditions {
  // Stop when the PC reaches this address, other than at the run's first
  // instruction (so it may equal the entry: the kernel's entry after the loader ran).
  std::optional<uint32_t> stop_at;
  uint64_t budget = 4'000'000'000ull;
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

struct WriteEvent {
  uint64_t seq;
  uint32_t addr;  // virtual address as the core issued it
  uint32_t size;
  uint64_t value;
  uint32_t pc;
};

class Board {
 public:
  explicit Board(uint8_t fill = kDefaultFill);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // RAM access from the host. Addresses may be KSEG0, KSEG1 or physical.
  void write(uint32_t addr, const void* data, size_t size);
  void write(uint32_t addr, const std::vector<uint8_t>& data) { write(addr, data.data(), data.size()); }
  void write32(uint32_t addr, uint32_t value);
  void read(uint32_t addr, void* data, size_t size) const;
  std::vector<uint8_t> read(uint32_t addr, size_t size) const;
  uint32_t read32(uint32_t addr) const;
  void fill(uint32_t addr, size_t size, uint8_t value);

  // Places the PT_LOAD segments of an ELF32 little-endian MIPS file as a boot
  // monitor would; returns its entry point. Throws std::runtime_error on a bad file.
  uint32_t load_elf(const std::vector<uint8_t>& elf);

  // UART line status: after each data write (and at the start) the register
  // reads busy (THRE without TEMT) for `reads` reads before it shows TEMT.
  void set_uart_busy_reads(unsigned reads);

  // Record every CACHE and SYNC instruction executed from [begin, end).
  // The range is scanned for those instructions when the run starts.
  void trace_cache_ops(uint32_t begin, uint32_t end);

  // Record every store into [begin, end) (virtual addresses).
  void watch_writes(uint32_t begin, uint32_t end);

  // Count executed instructions per basic-block start address.
  void enable_profile();

  // Called with each byte the UART receives, as it arrives.
  void on_console(std::function<void(uint8_t)> sink);

  // Sets the registers, jumps to `entry`, runs until a stop condition.
  RunResult boot(uint32_t entry, const BootState& state = {}, const StopConditions& stop = {});

  // Reads a general register (0..31) or the PC (32) after the run.
  uint32_t reg(int index) const;
  // Reads a CP0 register after the run (by register number and select).
  uint32_t cp0(int reg, int sel = 0);

  // What the UART saw.
  const std::vector<UartEvent>& uart_events() const;
  std::vector<uint32_t> uart_words() const;  // data register writes, in order
  std::string console_text() const;          // low 8 bits of each word
  unsigned lsr_reads() const;

  const std::vector<CacheEvent>& cache_events() const;
  const std::vector<WriteEvent>& writes() const;
  const std::unordered_map<uint32_t, uint64_t>& profile() const;  // block start -> instructions

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace emuboard
