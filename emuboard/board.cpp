// The board itself: the core, its RAM and ROM, and host access to memory.
#include <unicorn/unicorn.h>

#include <cstring>
#include <stdexcept>

#include "emuboard/board.h"
#include "emuboard/board_impl.h"

namespace emuboard {

namespace {

// A MIPS32r2 core with an FPU, so Status.CU1 can be set. Every MIPS32 model
// of Unicorn 2.0.1 keeps WatchLo/WatchHi select 0; this one is plain r2.
constexpr int kCpuModel = UC_CPU_MIPS32_24KF;

}  // namespace

// Turns a Unicorn error code into a std::runtime_error, with `what` naming the step that failed,
// so setup stops at the first refused call.
void check(uc_err err, const char* what) {
  if (err != UC_ERR_OK) throw std::runtime_error(std::string("emulated board: ") + what + ": " + uc_strerror(err));
}

const char* to_string(StopReason reason) {
  switch (reason) {
    case StopReason::StopAddress: return "stop address";
    case StopReason::EndlessLoop: return "endless loop";
    case StopReason::Budget: return "budget";
    case StopReason::Fault: return "fault";
    case StopReason::UartMisuse: return "UART misuse";
    case StopReason::RecordFull: return "record full";
  }
  // Reached only by a value that is none of the enumerators. Without a default case, the compiler
  // can warn when a new reason has no text.
  return "?";
}

// The buffers must exist before open_core() runs, as it hands their storage to the core.
Board::Impl::Impl(uint8_t fill) : ram(kRamSize, fill), rom(kRomSize, 0) { open_core(); }

// Maps the host's own buffers instead of copying them, so host and core see the same bytes and the
// contents do not depend on one engine's life. Neither vector may be resized while a core has it
// mapped.
void Board::Impl::open_core() {
  check(uc_open(UC_ARCH_MIPS, uc_mode(UC_MODE_MIPS32 | UC_MODE_LITTLE_ENDIAN), &uc), "uc_open");
  // Must come before the mappings: Unicorn fixes the model when the engine initialises, which the
  // first mapping triggers.
  check(uc_ctl_set_cpu_model(uc, kCpuModel), "selecting the CPU model");
  check(uc_mem_map_ptr(uc, 0, kRamSize, UC_PROT_ALL, ram.data()), "mapping RAM");
  // Without write permission a store by the core faults here; the host can still fill the page
  // through rom.
  check(uc_mem_map_ptr(uc, kRomPhysBase, kRomSize, UC_PROT_READ | UC_PROT_EXEC, rom.data()), "mapping the ROM page");
  // The callbacks are plain function pointers and cannot capture, so `this` travels as user data
  // and the Impl must stay at its address. Offsets count from the start of the mapped page.
  check(uc_mmio_map(
            uc, kUartPagePhys, kUartPageSize,
            [](uc_engine*, uint64_t offset, unsigned size, void* self) {
              return static_cast<Impl*>(self)->on_uart_read(uint32_t(offset), size);
            },
            this,
            [](uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* self) {
              static_cast<Impl*>(self)->on_uart_write(uint32_t(offset), size, uint32_t(value));
            },
            this),
        "mapping the UART");
}

Board::Impl::~Impl() { uc_close(uc); }

uint8_t* Board::Impl::ram_at(uint32_t addr, size_t size) {
  const uint32_t phys = physical(addr);
  // Subtracting from the RAM size avoids the wrap that phys + size could have. At 0x87FFFFFC, phys
  // is 0x07FFFFFC and 4 bytes remain: a size of 4 passes, 8 throws.
  if (phys >= kRamSize || size > kRamSize - phys)
    throw std::out_of_range("emulated board: " + std::to_string(size) + " bytes at " + hex(addr) +
                            " do not lie in RAM (128 MiB from physical 0)");
  return ram.data() + phys;
}

bool Board::Impl::in_rom(uint32_t vaddr) const {
  const uint32_t phys = physical(vaddr);
  return phys >= kRomPhysBase && phys < kRomPhysBase + kRomSize;
}

std::optional<uint32_t> Board::Impl::fetch(uint32_t vaddr) const {
  const uint32_t phys = physical(vaddr);
  const uint8_t* p = nullptr;
  // An aligned word whose first byte lies in RAM or ROM lies there whole, as both sizes are
  // multiples of 4. Other addresses give no value, so looking at code never touches the UART.
  if (vaddr % 4 != 0) return std::nullopt;
  if (phys < kRamSize) p = ram.data() + phys;
  else if (in_rom(vaddr)) p = rom.data() + (phys - kRomPhysBase);
  else return std::nullopt;
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

uint32_t Board::Impl::read_reg(int uc_reg) const {
  uint32_t v = 0;
  uc_reg_read(uc, uc_reg, &v);
  return v;
}

Gprs Board::Impl::gprs() const {
  Gprs r{};
  for (int i = 0; i < 32; i++) r[i] = read_reg(UC_MIPS_REG_0 + i);
  return r;
}

Board::Board(uint8_t fill) : impl_(std::make_unique<Impl>(fill)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Board::~Board() = default;

void Board::write(uint32_t addr, const void* data, size_t size) {
  // ram_at() checks the whole range first, so a refused write changes nothing.
  std::memcpy(impl_->ram_at(addr, size), data, size);
}

void Board::write32(uint32_t addr, uint32_t value) { write(addr, &value, 4); }

void Board::read(uint32_t addr, void* data, size_t size) const {
  std::memcpy(data, impl_->ram_at(addr, size), size);
}

std::vector<uint8_t> Board::read(uint32_t addr, size_t size) const {
  std::vector<uint8_t> out(size);
  read(addr, out.data(), size);
  return out;
}

uint32_t Board::read32(uint32_t addr) const {
  uint32_t v;
  read(addr, &v, 4);
  return v;
}

void Board::fill(uint32_t addr, size_t size, uint8_t value) { std::memset(impl_->ram_at(addr, size), value, size); }

void Board::set_uart_busy_reads(unsigned reads) { impl_->uart.set_busy_reads(reads); }

void Board::enable_profile() { impl_->profiling = true; }

void Board::on_console(std::function<void(uint8_t)> sink) { impl_->console_sink = std::move(sink); }

void Board::record_uart_events(bool on) { impl_->recording_uart = on; }

void Board::set_record_limit(size_t events) { impl_->record_limit = events; }

bool Board::Impl::record_full() {
  // With a limit of 2, events may be added at seq 0 and 1; at 2 the run ends.
  if (seq < record_limit) return false;
  // Giving the block's start makes end_run() take a counted block off the total: 105 executed with
  // a block of 5 reports 100.
  end_run(StopReason::RecordFull, block.start,
          "the board's record is full: " + std::to_string(record_limit) +
              " events (UART, cache, CP0 and store events together); record less or raise the limit");
  return true;
}

uint32_t Board::reg(int index) const {
  if (index < 0 || index > 32) throw std::out_of_range("emulated board: register index " + std::to_string(index));
  return impl_->read_reg(index == 32 ? UC_MIPS_REG_PC : UC_MIPS_REG_0 + index);
}

const std::vector<UartEvent>& Board::uart_events() const { return impl_->uart_events; }

std::vector<uint32_t> Board::uart_words() const {
  std::vector<uint32_t> words;
  for (const UartEvent& e : impl_->uart_events)
    if (e.kind == UartEvent::DataWrite) words.push_back(e.value);
  return words;
}

std::string Board::console_text() const {
  std::string text;
  // uart_words() keeps the full word, so a sign-extended 0xFFFFFFE9 shows there but becomes the
  // byte 0xE9 here.
  for (uint32_t w : uart_words()) text += char(w & 0xFF);
  return text;
}

unsigned Board::lsr_reads() const { return impl_->uart.lsr_reads(); }

// These return references into the board, valid only while it lives.
const std::vector<CacheEvent>& Board::cache_events() const { return impl_->cache_events; }
const std::vector<Cp0Event>& Board::cp0_events() const { return impl_->cp0_events; }
const std::vector<WriteEvent>& Board::writes() const { return impl_->writes; }
const std::unordered_map<uint32_t, uint64_t>& Board::profile() const { return impl_->profile; }

}  // namespace emuboard
