// Prints how many instructions a boot takes on the emulated board, from the
// loader's entry to the kernel's first instruction, split by stage:
//  1. for a real kernel, Debian's for the MIPS Malta board (fetched by
//     scripts/fetch-real-kernel), beside the kernel's own XZ
//     self-decompressor booting the same kernel;
//  2. for the test kernel padded with half-random filler to 12.5 MB.
// Instruction counts are exact and repeatable, whatever the machine is doing.
// With --cache-model every boot runs with the board's model of the data
// caches, and the misses per level and stage and the estimated cycles (see
// cache_cost.h) are printed too; without it the board installs no part of
// the model.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/cache_cost.h"
#include "bench/loader_boot.h"
#include "bench/self_decompressor_boot.h"
#include "hostlib/file_bytes.h"
#include "hostlib/hex.h"
#include "testkernel/host/padding.h"
#include "tests/on_board/board_files.h"

namespace {

// Goes to stdout for --help only; a usage error prints one line that points to it. The defaults
// quoted here, such as 12500000, repeat those in Options, so the two have to change together.
const char* const kUsage = R"(usage: boot_benchmark [options] [RAW_IMAGE VMLINUZ]

Boots a real kernel on the emulated board with the loader (packed at the
image tool's default settings) and with the kernel's own XZ self-decompressor,
then the test kernel padded with half-random filler, and prints the
instructions each boot takes to the kernel's first instruction.

RAW_IMAGE and VMLINUZ are the raw kernel image and the vmlinuz it came from;
by default the ones scripts/fetch-real-kernel leaves in build/real-kernel/.

options:
  --cache-model          run every boot with the board's model of the data
                         caches and print the misses per level and stage and
                         the estimated cycles (the run takes about a
                         third longer)
  --test-kernel-size N   the padded test kernel's size (default 12500000;
                         0 leaves it out)
  --help                 show this text
)";

struct Options {
  // The two paths are replaced together or not at all (see parse), because both boots are checked
  // against raw_image, which must be the kernel that vmlinuz unpacks.
  std::string raw_image = std::string(REAL_KERNEL_DIR) + "/vmlinux.bin";
  std::string vmlinuz = std::string(REAL_KERNEL_DIR) + "/vmlinuz";
  uint32_t test_kernel_size = 12'500'000;
  bool cache_model = false;
  bool help = false;
};

// A type of its own so that main can tell a bad command line (exit status 2) from a failed boot or
// an unreadable file (exit status 1).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Walks the arguments once, options and files in any order, and judges the number of files only
// after the last one. --help does not end the walk, so a bad option after it still throws. A word
// with a single dash, such as -x, counts as a file name.
Options parse(int argc, char** argv) {
  Options o;
  std::vector<std::string> files;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      o.help = true;
    } else if (arg == "--cache-model") {
      o.cache_model = true;
    } else if (arg == "--test-kernel-size") {
      if (++i == argc) throw UsageError("--test-kernel-size needs a size in bytes");
      char* end = nullptr;
      // Base 0 takes decimal, 0x hexadecimal and, after a leading 0, octal: 0x100 gives 256 and
      // 010 gives 8.
      const unsigned long size = std::strtoul(argv[i], &end, 0);
      // An empty argument would parse as 0 and quietly leave the test kernel out, hence the first
      // check; the second refuses trailing text, as in 12k. A number too large for unsigned long
      // comes back as ULONG_MAX and fails the limit, so errno need not be looked at.
      if (*argv[i] == '\0' || *end != '\0' || size > 0x01FFF000)
        throw UsageError(std::string("--test-kernel-size needs a size of at most 33550336 bytes, not ") + argv[i]);
      o.test_kernel_size = uint32_t(size);
    } else if (arg.rfind("--", 0) == 0) {
      throw UsageError("unknown option " + arg);
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() == 2) {
    o.raw_image = files[0];
    o.vmlinuz = files[1];
  } else if (!files.empty()) {
    throw UsageError("name both the raw kernel image and its vmlinuz, or neither");
  }
  return o;
}

std::vector<uint8_t> read_kernel_file(const std::string& path) {
  if (!std::filesystem::exists(path))
    throw std::runtime_error(path + " is missing: run scripts/fetch-real-kernel, or name the raw image and the "
                                    "vmlinuz as arguments");
  const std::vector<uint8_t> bytes = file_bytes::read(path);
  // An empty image has to stop here because the figures per kernel byte divide by its size.
  if (bytes.empty()) throw std::runtime_error(path + " is empty: run scripts/fetch-real-kernel again");
  return bytes;
}

void print_loader(const bench::LoaderFigures& f) {
  std::printf("kernel %zu bytes, payload stream %zu bytes (%.1f%%), boot image %zu bytes\n", f.kernel_bytes,
              f.stream_bytes, 100.0 * f.stream_bytes / f.kernel_bytes, f.image_bytes);
  std::printf("loader code %u bytes, string block %u bytes\n", f.code_bytes, f.string_bytes);
  std::printf("instructions from entry to the kernel: %llu\n", (unsigned long long)f.instructions);
  // The shares are taken of the stages' own sum, so they add up to 100% but for rounding: counts
  // of 600, 300 and 100 print as 60.0%, 30.0% and 10.0%.
  uint64_t total = 0;
  for (const auto& [stage, count] : f.stages) total += count;
  for (const auto& [stage, count] : f.stages)
    std::printf("  %-22s %12llu  %5.1f%%\n", stage.c_str(), (unsigned long long)count, 100.0 * count / total);
  std::printf("instructions per kernel byte: %.2f\n", double(f.instructions) / f.kernel_bytes);
}

// The loader's stages with their instructions and cache counts.
std::vector<bench::StageFigures> stage_figures(const bench::LoaderFigures& f) {
  // Joins the two maps on the stage name, so a stage found in only one of them still gets a row.
  // Without the cache model cache_stages is empty and only the instructions are filled in. The map
  // also puts the rows in the order of their names, not of the boot.
  std::map<std::string, bench::StageFigures> stages;
  for (const auto& [name, count] : f.stages) stages[name].instructions = count;
  for (const auto& [name, counts] : f.cache_stages) stages[name].counts = counts;
  std::vector<bench::StageFigures> list;
  for (auto& [name, stage] : stages) {
    stage.name = name;
    list.push_back(stage);
  }
  return list;
}

emuboard::CacheCounts total_of(const std::vector<bench::StageFigures>& stages) {
  emuboard::CacheCounts total;
  for (const bench::StageFigures& s : stages) total += s.counts;
  return total;
}

void print_cache_cost(const std::vector<bench::StageFigures>& stages, uint64_t instructions, size_t kernel_bytes) {
  bench::print_cache_cost(stdout, stages);
  std::printf("estimated cycles per kernel byte: %.2f\n",
              double(bench::estimated_cycles(instructions, total_of(stages))) / kernel_bytes);
}

// kernel_bytes is the raw kernel's size, not the vmlinuz's, so the figure per byte has the same
// divisor as the one from print_loader.
void print_self_decompressor(const bench::SelfDecompressorFigures& f, size_t kernel_bytes) {
  std::printf("instructions from its entry (%s) to the kernel (%s): %llu\n", hostlib::hex(f.entry).c_str(),
              hostlib::hex(f.kernel_entry).c_str(), (unsigned long long)f.instructions);
  std::printf("instructions per kernel byte: %.2f\n", double(f.instructions) / kernel_bytes);
  std::printf("on the way: %zu cache operations, %zu CP0 writes, %zu bytes to the UART\n", f.cache_operations,
              f.cp0_writes, f.console.size());
}

int run(const Options& o) {
  // Both files are read before the first boot, so a missing one is reported before any long run
  // starts.
  const std::vector<uint8_t> raw = read_kernel_file(o.raw_image);
  const std::vector<uint8_t> vmlinuz = read_kernel_file(o.vmlinuz);

  // Stays empty without --cache-model. The same function goes to every boot below, so the figures
  // set against each other are taken under the same conditions.
  std::function<void(emuboard::Board&)> prepare;
  if (o.cache_model) prepare = [](emuboard::Board& board) { board.enable_cache_model(); };

  std::printf("== real kernel: %s\n", o.raw_image.c_str());
  const bench::LoaderFigures loader = bench::boot_loader(raw, prepare);
  print_loader(loader);
  const std::vector<bench::StageFigures> loader_stages = stage_figures(loader);
  if (o.cache_model) print_cache_cost(loader_stages, loader.instructions, raw.size());

  std::printf("\n== the kernel's own XZ self-decompressor: %s, %zu bytes\n", o.vmlinuz.c_str(), vmlinuz.size());
  const bench::SelfDecompressorFigures self = bench::boot_self_decompressor(vmlinuz, raw, prepare);
  print_self_decompressor(self, raw.size());
  const std::vector<bench::StageFigures> self_stages = {{"whole boot", self.instructions, self.cache}};
  if (o.cache_model) print_cache_cost(self_stages, self.instructions, raw.size());

  // Below 1 the loader is the cheaper one: 600 million instructions against 800 million print as
  // 0.750. The ratio of cycles can differ, because misses weigh in there.
  const double instruction_ratio = double(loader.instructions) / double(self.instructions);
  if (o.cache_model) {
    const double cycle_ratio = double(bench::estimated_cycles(loader.instructions, total_of(loader_stages))) /
                               double(bench::estimated_cycles(self.instructions, self.cache));
    std::printf("\nloader / self-decompressor: %.3f in instructions, %.3f in estimated cycles\n", instruction_ratio,
                cycle_ratio);
  } else {
    std::printf("\nloader / self-decompressor: %.3f\n", instruction_ratio);
  }

  if (o.test_kernel_size > 0) {
    std::printf("\n== test kernel padded with half-random filler\n");
    // This kernel comes with no self-decompressor to compare with, so only the loader boots it.
    const std::vector<uint8_t> kernel = testkernel::pad_test_kernel(
        file_bytes::read(board_file("testkernel.bin")), o.test_kernel_size, *testkernel::parse_fill("random:50"));
    const bench::LoaderFigures padded = bench::boot_loader(kernel, prepare);
    print_loader(padded);
    if (o.cache_model) print_cache_cost(stage_figures(padded), padded.instructions, kernel.size());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = parse(argc, argv);
    if (options.help) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    return run(options);
  } catch (const UsageError& e) {
    // UsageError derives from std::runtime_error, so its handler has to stand before the one for
    // std::exception, which would otherwise take it and return 1.
    std::fprintf(stderr, "boot_benchmark: %s (--help says more)\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "boot_benchmark: %s\n", e.what());
    return 1;
  }
}
