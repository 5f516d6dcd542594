/*
 * Turns the argument strings into a CommandLine, or throws UsageError at the first thing it cannot
 * accept. parse_command_line walks the arguments once and looks up each option that takes a value
 * in a map of setters. The setters write straight into the result through parse_number or
 * parse_dump, so ranges are checked while parsing. No file is opened here: the image and dump
 * names are only stored.
 */
#include "emuboard/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

#include "hostlib/hex.h"

namespace emuboard {

using hostlib::hex;

// main prints this text for --help. The exit codes in it are set in main.cpp and the defaults are
// held in code, so a change there has to be repeated here by hand.
const char* const kUsage = R"(usage: emuboard [options] IMAGE

Boots IMAGE on the emulated MT7621-like board (MIPS32r2, little-endian, 128 MiB
RAM from physical 0, 16550 UART at physical 0x1E000C00) as the boot monitor
would: the image is placed in RAM (filled with 0xA5 first), the registers are
set, and the core jumps to the entry. What the UART receives goes to standard
output as it arrives; one line on standard error says how the run ended.

IMAGE is a raw image, placed at the load address, or an ELF file (recognised
by its magic, or forced with --elf), whose PT_LOAD segments are placed at
their physical addresses and whose entry point is used.

options:
  --load-address A   where a raw image goes (default 0x80001000)
  --entry A          where the boot monitor jumps (default: the load address,
                     or the ELF entry point)
  --stop-at A        end the run when the PC reaches A; the run's very first
                     instruction does not count, so A may be the entry
  --budget N         run at most N instructions (default 4000000000)
  --a0 V ... --a3 V  argument registers at the entry (default 0)
  --status V  --cause V  --count V  --compare V  --watchlo V  --watchhi V
                     CP0 registers the boot monitor sets (default: the
                     core's reset values)
  --busy-reads N     the line status register reads busy N times at the start
                     and after each character (default 0)
  --fill B           the byte RAM is filled with (default 0xA5)
  --dump A:N:FILE    when the run has ended, however it ended, write the N
                     bytes of RAM from A to FILE (A in KSEG0, KSEG1 or
                     physical); may be given several times
  --elf              treat IMAGE as an ELF file
  --help             show this text

Numbers may be decimal or 0x-prefixed hexadecimal.

exit status:
  0   the stop address was reached
  10  endless loop (a branch to itself)
  11  the instruction budget ran out
  12  fault (unmapped access, CPU exception)
  13  UART misuse (another register, another width, a read of the data
      register or a write of the line status register)
  2   usage or input error, or a dump that could not be written
)";

namespace {

uint64_t parse_number(const std::string& option, const std::string& text, uint64_t max) {
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  // strtoull alone is too lenient: it reads an empty string as 0, stops quietly at trailing text,
  // and negates after a minus sign, so -1 would become 2^64-1 and pass as a --budget. Overflow
  // shows only in errno, which is why errno is cleared before the call.
  if (text.empty() || *end != '\0' || errno != 0 || text[0] == '-' || v > max)
    throw UsageError(option + " needs a number up to " + std::to_string(max) + ", not '" + text +
                     "' (decimal or 0x-prefixed hexadecimal)");
  return v;
}

MemoryDump parse_dump(const std::string& value) {
  const std::string form = "--dump needs ADDR:LEN:FILE, not '" + value + "'";
  const size_t first = value.find(':');
  // Only the first two colons separate, so FILE may itself contain colons. Without a first colon,
  // second is npos as well, and one test covers both cases.
  const size_t second = first == std::string::npos ? first : value.find(':', first + 1);
  if (second == std::string::npos || second + 1 == value.size()) throw UsageError(form);
  MemoryDump d;
  d.address = uint32_t(parse_number("--dump's address", value.substr(0, first), 0xFFFFFFFFu));
  d.length = uint32_t(parse_number("--dump's length", value.substr(first + 1, second - first - 1), kRamSize));
  d.file = value.substr(second + 1);
  if (d.length == 0) throw UsageError("--dump " + value + ": the length is 0: give the number of bytes to write");
  const uint32_t phys = physical(d.address);
  // The first test keeps the subtraction from wrapping. At physical 0x07FFFFF0 there are 16 bytes
  // left below 128 MiB, so a length of 16 passes and 17 is refused.
  if (phys >= kRamSize || d.length > kRamSize - phys)
    throw UsageError("--dump " + value + ": " + std::to_string(d.length) + " bytes at " + hex(d.address) +
                     " do not lie in RAM (128 MiB from physical 0: 0x80000000 to 0x88000000 through KSEG0, "
                     "0xA0000000 to 0xA8000000 through KSEG1)");
  return d;
}

using Setter = std::function<void(const std::string& option, const std::string& value)>;

// Sets a field from an option's value, refusing numbers above `max`.
template <typename Field>
Setter number_into(Field& field, uint64_t max) {
  // The setter refers to the field itself, so it must not outlive the CommandLine it was made for.
  // For an optional field such as entry the assignment also gives it a value, which is how main
  // tells a given --entry from none.
  return [&field, max](const std::string& option, const std::string& value) {
    field = Field(parse_number(option, value, max));
  };
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  constexpr uint64_t kWord = 0xFFFFFFFFu;
  const std::map<std::string, Setter> with_value = {
      {"--load-address", number_into(cl.load_address, kWord)},
      {"--entry", number_into(cl.entry, kWord)},
      {"--stop-at", number_into(cl.stop.stop_at, kWord)},
      {"--budget", number_into(cl.stop.budget, ~0ull)},
      {"--a0", number_into(cl.state.a[0], kWord)},
      {"--a1", number_into(cl.state.a[1], kWord)},
      {"--a2", number_into(cl.state.a[2], kWord)},
      {"--a3", number_into(cl.state.a[3], kWord)},
      {"--status", number_into(cl.state.status, kWord)},
      {"--cause", number_into(cl.state.cause, kWord)},
      {"--count", number_into(cl.state.count, kWord)},
      {"--compare", number_into(cl.state.compare, kWord)},
      {"--watchlo", number_into(cl.state.watchlo, kWord)},
      {"--watchhi", number_into(cl.state.watchhi, kWord)},
      {"--busy-reads", number_into(cl.busy_reads, 1000000)},
      {"--fill", number_into(cl.fill, 0xFF)},
      {"--dump", [&cl](const std::string&, const std::string& value) { cl.dumps.push_back(parse_dump(value)); }},
  };

  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad argument later in the list still throws.
      cl.help = true;
    } else if (a == "--elf") {
      cl.elf = true;
    } else if (auto it = with_value.find(a); it != with_value.end()) {
      if (i + 1 == args.size()) throw UsageError(a + " needs a value");
      // The next argument is taken whatever it looks like, so --entry --elf fails as a bad number.
      // A repeated option overwrites the earlier value, while each --dump adds to the list.
      it->second(a, args[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone - does not get here: it is taken as the image name.
      throw UsageError("unknown option '" + a + "'");
    } else if (!cl.image.empty()) {
      throw UsageError("one image only: got '" + cl.image + "' and '" + a + "'");
    } else {
      cl.image = a;
    }
  }
  if (cl.image.empty() && !cl.help) throw UsageError("no image given: name the file to boot");
  return cl;
}

}  // namespace emuboard
