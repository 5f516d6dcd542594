/*
 * Boots one stream on the emulated board and compares everything observable with what the host
 * decoder predicts. check_boot links the stream into an image, derives the layout and the
 * expectation, and uses both to choose the watched memory and the instruction budget before the
 * run. Afterwards classify turns the console and the stop reason into an outcome, and the other
 * checks go through the recorded stores, cache operations, output window and argument registers.
 * Each check appends to one shared list of violations, so a single boot can report several
 * problems.
 */
#include "fuzz/boot_check.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "boot/cp0.h"
#include "fuzz/expected_outcome.h"
#include "mkimage/link.h"
#include "tests/on_board/boot_run.h"
#include "mkimage/stream_header.h"

namespace stream_campaign {
namespace {

using boot_test::kLinkAddress;
using boot_test::kLoadAddress;
using emuboard::kDefaultFill;

// RAM as the core sees it through KSEG0 and KSEG1.
constexpr uint32_t kKseg0Ram = 0x80000000, kKseg0RamEnd = 0x88000000;
// The uncached view of the same 128 MB, which has to be watched separately because stores are
// matched by virtual address.
constexpr uint32_t kKseg1Ram = 0xA0000000, kKseg1RamEnd = 0xA8000000;
// Rounds an address down to its cache line; this works only while the line size is a power of two.
constexpr uint32_t kLineMask = ~uint32_t(CACHE_LINE_SIZE - 1);

// halt(), as the C++ compiler names it: every halt must end in its loop.
const char* const kHaltSymbol = "_Z4haltv";

// The console after the banner, for each outcome.
const std::string kHalted = "\nSystem halted!\n";
const std::string kHandOffText = "Decompressing kernel... done!\nStarting kernel at 80001000...\n\n";
// Each text is built from kHalted, which must stay defined above it: objects in one file are
// initialized in order. Line ends are plain here, and classify passes the texts through on_wire
// before comparing.
const struct {
  Outcome outcome;
  std::string text;
} kHaltTexts[] = {
    {Outcome::PropertiesHalt, "Incorrect LZMA stream properties!\n" + kHalted},
    {Outcome::SizeHalt, "Incorrect kernel size in LZMA stream!\n" + kHalted},
    {Outcome::DataErrorHalt, "Decompressing kernel... failed, data error!\n" + kHalted},
};

std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// Console text with the control bytes spelled out, cut short when long.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < 160; i++) {
    // Unsigned, so that a byte such as 0x80 prints as \x80 instead of being sign-extended to a
    // long run of f digits.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20 || c >= 0x7F) out += "\\x" + hex(c).substr(2);
    else out += char(c);
  }
  return out + (text.size() > 160 ? "\"..." : "\"");
}

// Where one linked image puts things.
struct Layout {
  uint32_t variables_start, stack_top;
  uint32_t startup_begin, startup_end;  // startup as it runs, at the load address
  uint32_t halt_begin, halt_end;        // halt() at the link address
};

Layout layout_of(const bootimage::BootImage& image) {
  Layout l;
  l.variables_start = image.symbol("variables_start");
  l.stack_top = image.symbol("stack_top");
  // The image is linked for another address, but startup executes where the image was loaded, so
  // only its size comes from the symbols.
  l.startup_begin = kLoadAddress;
  l.startup_end = kLoadAddress + boot_test::symbol_size(image, "startup");
  l.halt_begin = image.symbol(kHaltSymbol);
  l.halt_end = l.halt_begin + boot_test::symbol_size(image, kHaltSymbol);
  return l;
}

// Every instruction a correct boot of this window may need, several times
// over: the copy and the banner, then decoding, which costs a few hundred
// instructions per byte at most, and the hand-off's cache loop.
uint64_t instruction_budget(uint32_t window_size) { return 50'000'000ull + 2'000ull * window_size; }

// Everything in RAM but the output window, the loader variables, the stack
// and the counters; the copied range is watched too, for only startup may
// write there.
std::vector<std::pair<uint32_t, uint32_t>> watched_ranges(const Layout& l, const Expectation& e) {
  const uint32_t window_end = kLoadAddress + e.window_size;
  // The counters are 32-bit words that start at the top of the stack.
  const uint32_t counters_end = l.stack_top + 4 * e.counters;
  return {{kKseg0Ram, kLoadAddress},
          {window_end, l.variables_start},
          {counters_end, kKseg0RamEnd},
          {kKseg1Ram, kKseg1RamEnd}};
}

// Names the outcome only when the way the run ended and the whole console text agree. Every path
// that returns Other also records a violation saying why.
Outcome classify(const boot_test::BootRun& run, const Layout& l, std::vector<std::string>& violations) {
  const std::string& banner = boot_test::kBanner;
  // On a console shorter than the banner, compare reports a difference instead of throwing, so the
  // substr below always starts within the text.
  if (run.console.compare(0, banner.size(), banner) != 0) {
    violations.push_back("the console does not start with the banner: " + quoted(run.console));
    return Outcome::Other;
  }
  const std::string after = run.console.substr(banner.size());
  if (run.reached_kernel()) {
    if (after == boot_test::on_wire(kHandOffText)) return Outcome::HandOff;
    violations.push_back("reached the kernel, but the console after the banner reads " + quoted(after));
    return Outcome::Other;
  }
  if (run.halted()) {
    for (const auto& halt : kHaltTexts) {
      if (after != boot_test::on_wire(halt.text)) continue;
      // A matching text with the wrong loop address is a violation, yet the outcome still stands,
      // so check_boot can go on to compare it with the expected one.
      if (run.result.pc < l.halt_begin || run.result.pc >= l.halt_end)
        violations.push_back("halted at " + hex(run.result.pc) + ", outside halt()'s loop [" + hex(l.halt_begin) +
                             ", " + hex(l.halt_end) + ")");
      return halt.outcome;
    }
    violations.push_back("an endless loop at " + hex(run.result.pc) + " after the console text " + quoted(after));
    return Outcome::Other;
  }
  violations.push_back(std::string("the run ended by ") + emuboard::to_string(run.result.reason) + " at " +
                       hex(run.result.pc) + ": " + run.result.detail + "; console after the banner " +
                       quoted(after));
  return Outcome::Other;
}

void check_writes(const emuboard::Board& board, const Layout& l, std::vector<std::string>& violations) {
  size_t outside = 0;
  for (const emuboard::WriteEvent& w : board.writes()) {
    // Both conditions are needed: the store must lie wholly inside the copied range, and it must
    // come from startup's own code.
    const bool startup_copy = w.addr >= kLinkAddress && w.addr + w.size <= l.variables_start &&
                              w.pc >= l.startup_begin && w.pc < l.startup_end;
    if (startup_copy) continue;
    // Only the first three are spelled out, to keep a runaway boot's report short: five stray
    // stores give three messages and "and 2 more".
    if (outside++ < 3)
      violations.push_back("a store of " + std::to_string(w.size) + " bytes at " + hex(w.addr) + " from " +
                           hex(w.pc) + ", outside the regions the loader may write");
  }
  if (outside > 3) violations.push_back("and " + std::to_string(outside - 3) + " more such stores");
}

// Lines that one routine must maintain, each written back and invalidated.
struct MaintainedLines {
  const char* routine;
  uint32_t first, end;  // line addresses, end exclusive
  // A line is complete at 3, when both bits are set. Repeated operations change nothing, and the
  // order of the two is not checked.
  std::vector<uint8_t> ops_seen;  // per line: 1 write-back seen, 2 invalidate seen
  // Both bounds must be line-aligned, since the division drops a partial line. Equal bounds give
  // no lines at all, so each operation attributed to the routine then counts as stray.
  MaintainedLines(const char* r, uint32_t f, uint32_t e)
      : routine(r), first(f), end(e), ops_seen((e - f) / CACHE_LINE_SIZE) {}
};

void check_cache_ops(const emuboard::Board& board, const Layout& l, uint32_t kernel_lines_end,
                     std::vector<std::string>& violations) {
  MaintainedLines startup("startup", kLinkAddress, l.variables_start);
  MaintainedLines hand_off("the hand-off", kLoadAddress, kernel_lines_end);
  size_t stray = 0;
  for (const emuboard::CacheEvent& e : board.cache_events()) {
    if (e.kind != emuboard::CacheEvent::Cache) continue;
    // The program counter decides the owner: whatever does not come from startup is held against
    // the hand-off's lines.
    MaintainedLines& lines = e.pc >= l.startup_begin && e.pc < l.startup_end ? startup : hand_off;
    const bool known_op = e.op == CACHE_HIT_WRITEBACK_INV_D || e.op == CACHE_HIT_INVALIDATE_I;
    // This range check also guards the index below. With 32-byte lines, an address 0x47 past the
    // first falls in entry 2.
    if (!known_op || e.addr < lines.first || e.addr >= lines.end) {
      if (stray++ < 3)
        violations.push_back("cache operation " + hex(e.op) + " at " + hex(e.addr) + " from " + hex(e.pc) +
                             ", outside " + lines.routine + "'s lines [" + hex(lines.first) + ", " +
                             hex(lines.end) + ")");
      continue;
    }
    lines.ops_seen[(e.addr - lines.first) / CACHE_LINE_SIZE] |= e.op == CACHE_HIT_WRITEBACK_INV_D ? 1 : 2;
  }
  if (stray > 3) violations.push_back("and " + std::to_string(stray - 3) + " more such cache operations");
  for (const MaintainedLines* lines : {&startup, &hand_off}) {
    size_t missed = 0, first_missed = 0;
    // Walking backwards leaves the lowest incomplete line in first_missed while counting them all.
    for (size_t i = lines->ops_seen.size(); i-- > 0;)
      if (lines->ops_seen[i] != 3) missed++, first_missed = i;
    if (missed)
      violations.push_back(std::string(lines->routine) + " left " + std::to_string(missed) + " of its " +
                           std::to_string(lines->ops_seen.size()) + " lines not both written back and invalidated, " +
                           "the first at " + hex(lines->first + first_missed * CACHE_LINE_SIZE));
  }
}

// Stops at the first difference, because one wrong byte usually brings many more. e.window must
// hold at least window_size bytes.
void check_window(const emuboard::Board& board, const Expectation& e, std::vector<std::string>& violations) {
  const std::vector<uint8_t> window = board.read(kLoadAddress, e.window_size);
  for (size_t i = 0; i < window.size(); i++) {
    if (window[i] == e.window[i]) continue;
    violations.push_back("the window differs from the host decoder's at " + hex(kLoadAddress + i) + ": " +
                         hex(window[i]) + " where " + hex(e.window[i]) + " was expected");
    return;
  }
}

void check_boot_args(const emuboard::Board& board, const std::array<uint32_t, 4>& args,
                     std::vector<std::string>& violations) {
  // The four arguments sit in consecutive general registers, 4 to 7.
  constexpr int kA0 = 4;
  for (int i = 0; i < 4; i++)
    if (board.reg(kA0 + i) != args[i])
      violations.push_back("the kernel got a" + std::to_string(i) + " = " + hex(board.reg(kA0 + i)) + ", not " +
                           hex(args[i]));
}

}  // namespace

// Returns early when there is no image to boot; otherwise all checks run, even after an earlier
// one has found a violation.
BootReport check_boot(const std::vector<uint8_t>& stream, const std::array<uint32_t, 4>& boot_args) {
  BootReport report;
  std::vector<std::string>& violations = report.violations;

  std::optional<bootimage::BootImage> linked;
  try {
    linked.emplace(bootimage::link_boot_image(stream));
  } catch (const std::runtime_error& e) {
    // Refusing a stream shorter than the header is the correct result, not a violation. For any
    // longer stream a refusal is one, whatever the stream contains.
    if (stream.size() < bootimage::kStreamHeaderSize) {
      report.outcome = Outcome::RefusedByLink;
    } else {
      violations.push_back(std::string("the link step refused a stream of ") + std::to_string(stream.size()) +
                           " bytes: " + e.what());
    }
    return report;
  }
  // The converse of the case above: a stream this short must not link.
  if (stream.size() < bootimage::kStreamHeaderSize) {
    violations.push_back("the link step took a stream of " + std::to_string(stream.size()) +
                         " bytes, shorter than its header");
    return report;
  }
  const bootimage::BootImage& image = *linked;

  const Layout layout = layout_of(image);
  // Computed before the boot because the window size shapes both the watched ranges and the
  // budget. A window of 100,000 bytes allows 250 million instructions.
  const Expectation expected = expected_outcome(stream, image.bytes, kDefaultFill);
  boot_test::BootOptions options;
  for (int i = 0; i < 4; i++) options.state.a[i] = boot_args[i];
  options.watch = watched_ranges(layout, expected);
  options.budget = instruction_budget(expected.window_size);
  const boot_test::BootRun run = boot_test::boot(image, options);
  report.instructions = run.result.instructions;

  report.outcome = classify(run, layout, violations);
  // Other is left out because classify has already explained it.
  if (report.outcome != Outcome::Other && report.outcome != expected.outcome)
    violations.push_back(std::string("the boot ended in ") + to_string(report.outcome) + " where the host decoder " +
                         "gives " + to_string(expected.outcome));
  check_writes(*run.board, layout, violations);
  const bool hand_off = report.outcome == Outcome::HandOff;
  // A hand-off the host does not expect has no lines it may maintain.
  const bool expected_hand_off = hand_off && expected.outcome == Outcome::HandOff;
  // Rounds up to the end of the line holding the last window byte: 33 bytes with 32-byte lines end
  // 64 bytes past a line-aligned load address. Without an expected hand-off the range is empty, so
  // any cache operation outside startup is reported.
  const uint32_t kernel_lines_end =
      expected_hand_off ? ((kLoadAddress + expected.window_size - 1) & kLineMask) + CACHE_LINE_SIZE : kLoadAddress;
  check_cache_ops(*run.board, layout, kernel_lines_end, violations);
  // Not limited to hand-offs: a halt is compared too whenever the expectation supplies a window.
  // If the outcomes differ, that is already reported and the contents would add only noise.
  if (report.outcome == expected.outcome && !expected.window.empty()) check_window(*run.board, expected, violations);
  if (hand_off) check_boot_args(*run.board, boot_args, violations);
  return report;
}

}  // namespace stream_campaign
