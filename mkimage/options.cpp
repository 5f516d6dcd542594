/*
 * Turns the argument list into an Options value, or throws UsageError with a message for the user.
 * Each argument goes through one loop that splits off a value, looks the option up in two tables,
 * refuses repeats and stores the result through apply. Rules that involve several options wait
 * until the loop is over, because options may come in any order. The help text takes its
 * addresses, limits and defaults from the settings and from PackOptions, so it follows them when
 * they change.
 */
#include "mkimage/options.h"

#include <filesystem>
#include <set>

#include "config/settings.h"
#include "hostlib/hex.h"

namespace bootimage {

using hostlib::hex;
namespace {

struct NumberRange {
  unsigned low, high;
};

// Accepts plain decimal digits only, so "-1", "+5" and " 5" are refused before the conversion.
unsigned parse_number(const std::string& option, const std::string& text, NumberRange range) {
  const std::string wanted = "a number from " + std::to_string(range.low) + " to " + std::to_string(range.high);
  // The limit of three digits keeps std::stoul from ever overflowing. Leading zeros count towards
  // it: "008" reads as 8, but "0012" is refused.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError(option + " wants " + wanted + ", not '" + text + "'");
  const unsigned value = unsigned(std::stoul(text));
  if (value < range.low || value > range.high)
    throw UsageError(option + " wants " + wanted + ", not " + text);
  return value;
}

// An option has to stand in this table or in the one in is_flag, as well as in apply. Missing from
// both tables, it is reported as unknown; missing from apply, it would be accepted and do nothing.
bool takes_value(const std::string& option) {
  static const std::set<std::string> with_value = {"-o", "--output", "--raw", "--lc", "--lp", "--pb",
                                                   "--dict-bits"};
  return with_value.count(option) != 0;
}

bool is_flag(const std::string& option) {
  static const std::set<std::string> flags = {"-h", "--help", "--version", "--stream", "--end-marker",
                                             "--allow-early-end"};
  return flags.count(option) != 0;
}

// An option by one name, whichever of its names was given.
std::string canonical(const std::string& option) {
  if (option == "--output") return "-o";
  if (option == "-h") return "--help";
  return option;
}

// Names the options that make sense only when a kernel is packed here; parse_options uses it to
// refuse them beside --stream.
bool is_packing_option(const std::string& option) {
  static const std::set<std::string> packing = {"--lc", "--lp", "--pb", "--dict-bits", "--end-marker"};
  return packing.count(option) != 0;
}

// The caller has checked the name and that a needed value is not empty. For a flag `value` is
// empty and is not looked at.
void apply(Options& o, const std::string& option, const std::string& value) {
  if (option == "-h" || option == "--help") o.help = true;
  else if (option == "--version") o.version = true;
  else if (option == "--stream") o.input_is_stream = true;
  else if (option == "--allow-early-end") o.allow_early_end = true;
  else if (option == "--end-marker") o.packing.end_marker = true;
  else if (option == "-o" || option == "--output") o.elf_output = value;
  else if (option == "--raw") o.raw_output = value;
  else if (option == "--lc") o.packing.lc = parse_number(option, value, {0, 8});
  else if (option == "--lp") o.packing.lp = parse_number(option, value, {0, 4});
  else if (option == "--pb") o.packing.pb = parse_number(option, value, {0, 4});
  else if (option == "--dict-bits") o.packing.dict_bits = parse_number(option, value, {12, 30});
}

// Whether two output names are one directory entry: the same words, or the
// same file in the same directory however the directory is spelt (./x, a/../x,
// a link to the directory). The second output would replace the first.
bool same_place(const std::string& a, const std::string& b) {
  // An empty name means that this output was not asked for, so it cannot clash.
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  namespace fs = std::filesystem;
  const fs::path pa(a), pb(b);
  // Only the last component is compared by its spelling. Two different names in one directory
  // count as two places, even if one is a link to the other.
  if (pa.filename() != pb.filename()) return false;
  std::error_code ea, eb;
  // Made absolute first, because the parent of a bare "boot.bin" is an empty path.
  // weakly_canonical resolves links in the part that exists and accepts a tail that does not.
  const fs::path da = fs::weakly_canonical(fs::absolute(pa).parent_path(), ea);
  const fs::path db = fs::weakly_canonical(fs::absolute(pb).parent_path(), eb);
  // If either directory cannot be resolved the answer is no, and the names are treated as
  // different.
  return !ea && !eb && da == db;
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  std::vector<std::string> inputs;
  std::set<std::string> seen;
  std::string packing_option;  // one of them, for the message

  for (size_t i = 0; i < args.size(); i++) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // Everything after "--" is an input name, which is how a file whose name starts with a dash
      // can be given.
      inputs.insert(inputs.end(), args.begin() + long(i) + 1, args.end());
      break;
    }
    // A lone "-" and an empty argument are too short to be options and count as input names.
    if (arg.size() < 2 || arg[0] != '-') {
      inputs.push_back(arg);
      continue;
    }
    std::string option = arg, value;
    bool has_value = false;
    const size_t equals = arg.find('=');
    // Only long options are split, and at the first equals sign: "--raw=a=b" gives the value
    // "a=b". "-o=x" stays whole and is then refused as unknown.
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      option = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      has_value = true;
    }
    if (takes_value(option)) {
      if (!has_value) {
        if (i + 1 == args.size()) throw UsageError(option + " wants a value");
        // Takes the next argument whatever it looks like and steps past it, so "-o --raw" names an
        // output file "--raw".
        value = args[++i];
      }
      // Catches both "--raw=" and a separate empty argument. An empty output name must not get
      // through, since the code below reads it as "not given".
      if (value.empty()) throw UsageError(option + " wants a value, not an empty one");
    } else if (is_flag(option)) {
      // has_value is tested rather than the value, so "--stream=" is refused too.
      if (has_value) throw UsageError(option + " takes no value");
    } else {
      throw UsageError("unknown option " + option);
    }
    // Repeats are found by canonical name, so "-o a --output b" is refused, and so is "--lc 0 --lc
    // 0" although the values agree.
    if (!seen.insert(canonical(option)).second)
      throw UsageError(option + " is given twice");
    if (is_packing_option(option)) packing_option = option;
    apply(o, option, value);
  }
  // Returns before the checks below, so --help works without an input or output. The loop has
  // still run to its end, so an unknown option beside --help is an error.
  if (o.help || o.version) return o;

  if (inputs.empty()) throw UsageError("no input file given");
  if (inputs.size() > 1) throw UsageError("one input file only, not '" + inputs[0] + "' and '" + inputs[1] + "'");
  o.input = inputs[0];
  if (o.elf_output.empty() && o.raw_output.empty())
    throw UsageError("no output given: use -o FILE, --raw FILE or both");
  if (same_place(o.elf_output, o.raw_output))
    throw UsageError("-o and --raw name the same file ('" + o.elf_output + "' and '" + o.raw_output +
                     "'): give the two outputs different names");
  // Goes by the option's presence, not its value: "--stream --pb 2" is refused even though 2 is
  // the default. When several packing options were given, the message names the last.
  if (o.input_is_stream && !packing_option.empty())
    throw UsageError(packing_option + " is for packing a raw kernel; with --stream the stream is used as it is");
  if (o.allow_early_end && !o.input_is_stream)
    throw UsageError("--allow-early-end is for --stream: a kernel packed here always unpacks whole");
  return o;
}

std::string usage_text() {
  const std::string load = hex(KERNEL_LOAD_ADDRESS);
  // A default-constructed PackOptions supplies the numbers shown below. The size in MiB is 1 <<
  // (dict_bits - 20), so 25 gives 32; this needs a default of at least 20.
  const PackOptions defaults;
  return "Usage: mkbootimage [options] KERNEL (-o BOOT.elf | --raw BOOT.bin)...\n"
         "       mkbootimage [options] --stream STREAM (-o BOOT.elf | --raw BOOT.bin)...\n"
         "\n"
         "Makes a boot image for MT7621 boards: the kernel loader linked with one LZMA\n"
         "stream that holds the kernel. On the board the loader unpacks the kernel to\n"
         + load + " and starts it there.\n"
         "\n"
         "KERNEL is a raw kernel image (the bytes to run at " + load + "), packed here\n"
         "with lzma_alone; an ELF file (vmlinux), a compressed file (gzip, xz, bzip2,\n"
         "zstd, lz4, LZMA) or a uImage is refused with what to give instead. STREAM is\n"
         "an LZMA stream of the 13-byte-header kind that states the kernel's size (as\n"
         "lzma_alone writes it; `xz --format=lzma` writes no size and will not do).\n"
         "Every stream, given or packed here, is unpacked on this machine with the\n"
         "loader's own decoder before anything is written: one that would end in the\n"
         "loader's data error is refused, and a packed one must give the kernel back\n"
         "byte for byte.\n"
         "\n"
         "Outputs (at least one; each is written whole or not at all):\n"
         "  -o, --output FILE  the boot image wrapped in an ELF file: one segment, loaded\n"
         "                     at " + load + ", entry " + load + "\n"
         "  --raw FILE         the boot image itself, byte for byte\n"
         "\n"
         "Input:\n"
         "  --stream           the input is an LZMA stream already; it is used as it is\n"
         "  --allow-early-end  with --stream: take a stream whose end marker comes before\n"
         "                     the size its header states (refused without it: the loader\n"
         "                     boots only the bytes before the marker); a warning says so\n"
         "\n"
         "Packing a raw kernel (not with --stream):\n"
         "  --lc N             literal context bits, 0..8 (default " + std::to_string(defaults.lc) + ")\n"
         "  --lp N             literal position bits, 0..4 (default " + std::to_string(defaults.lp) + ")\n"
         "  --pb N             position bits, 0..4 (default " + std::to_string(defaults.pb) + ")\n"
         "  --dict-bits N      dictionary of 2^N bytes, 12..30 (default " + std::to_string(defaults.dict_bits) +
         ": " + std::to_string(1u << (defaults.dict_bits - 20)) + " MiB)\n"
         "  --end-marker       end the stream with an end marker (the size is stated too)\n"
         "\n"
         "  -h, --help         this text\n"
         "  --version          the version, and the LZMA SDK release of the loader's decoder\n"
         "\n"
         "What to put on the board: the boot monitor loads the boot image at " + load + "\n"
         "and jumps to its first byte. Give it the raw image (--raw) where it loads raw\n"
         "bytes to an address, or the ELF file (-o) where it loads ELF files; both hold\n"
         "the same bytes. The kernel must unpack to at most " + hex(MAX_KERNEL_SIZE) + " bytes and the\n"
         "boot image be at most " + hex(MAX_IMAGE_SIZE) + " bytes, so that both end at or below the\n"
         "loader's link address " + hex(LINK_ADDRESS) + ".\n"
         "\n"
         "After writing, a summary on standard error: the stream's lc, lp, pb and\n"
         "stated size, the image's length, where it loads and starts, and how far RAM\n"
         "must reach (the end of the decoder's workspace, which grows with lc + lp).\n"
         "\n"
         "Exit status: 0 when the outputs are written, 1 when the input or an output is\n"
         "bad (nothing is written then), 2 for a bad command line.\n";
}

// The leading std::string makes each + a string concatenation, which two plain character pointers
// would not allow.
std::string version_text() {
  return std::string("mkbootimage (Kavrune kernel loader) ") + KAVRUNE_VERSION + "\n" +
         "the loader's decoder: LZMA SDK " + LZMA_SDK_RELEASE + "\n";
}

}  // namespace bootimage
