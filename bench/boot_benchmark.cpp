// Boots a kernel of 12.5 MB on the emulated board and prints the
// instructions from the loader's entry to the kernel's first instruction,
// split by stage. Instruction counts are exact and repeatable, whatever the
// machine is doing.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/on_board/board_files.h"
#include "tests/on_board/boot_run.h"
#include "tests/on_board/streams.h"
#include "testkernel/host/padding.h"
#include "hostlib/file_bytes.h"

namespace {

using boot_test::kLinkAddress;
using boot_test::kLoadAddress;

// Which stage a routine belongs to. The console's routines, its own static
// helpers among them, lie together: the console library is linked last.
struct Stages {
  uint32_t console_begin = UINT32_MAX, console_end = 0;

  explicit Stages(const bootimage::BootImage& image) {
    for (const char* entry : {"console_printf", "lp_Print", "format_number", "console_output", "uart_putc"}) {
      const uint32_t at = image.symbol(entry);
      console_begin = std::min(console_begin, at);
      console_end = std::max(console_end, at + boot_test::symbol_size(image, entry));
    }
  }

  std::string of(const std::string& routine, uint32_t address) const {
    if (routine == "startup") return "copy (startup)";
    if (routine.rfind("Lzma", 0) == 0 || routine == "kernel_decode" || routine == "memcpy" ||
        routine.find("unpack_kernel") != std::string::npos)
      return "unpacking";
    if (routine.find("start_kernel") != std::string::npos || routine == "kernel_jump") return "cache maintenance";
    if (address >= console_begin && address < console_end) return "console";
    return "boot sequence";
  }
};

}  // namespace

int main(int argc, char** argv) {
  const uint32_t kernel_size = argc > 1 ? uint32_t(std::stoul(argv[1])) : 12'500'000;
  const std::vector<uint8_t> kernel = testkernel::pad_test_kernel(
      file_bytes::read(board_file("testkernel.bin")), kernel_size, *testkernel::parse_fill("random:50"));
  const std::vector<uint8_t> stream = boot_test::pack(kernel);
  const bootimage::BootImage image = bootimage::link_boot_image(stream);

  boot_test::BootOptions options;
  options.profile = true;
  const boot_test::BootRun run = boot_test::boot(image, options);
  if (!run.reached_kernel()) {
    std::fprintf(stderr, "the boot did not reach the kernel: %s\n", run.result.detail.c_str());
    return 1;
  }

  // Map each executed block to the routine that holds it, at its link address.
  std::map<uint32_t, std::pair<uint32_t, std::string>> routines;  // start -> (end, name)
  for (const elf32::Symbol& s : image.linked.symbols())
    if ((s.info & 0xF) == 2 && s.size > 0) routines[s.value] = {s.value + s.size, s.name};
  const Stages stage_of(image);
  std::map<std::string, uint64_t> stages;
  uint64_t total = 0;
  for (const auto& [block, count] : run.board->profile()) {
    const uint32_t at = block < kLinkAddress ? block + (kLinkAddress - kLoadAddress) : block;
    auto it = routines.upper_bound(at);
    std::string stage = "outside any routine";
    if (it != routines.begin() && at < (--it)->second.first) stage = stage_of.of(it->second.second, at);
    stages[stage] += count;
    total += count;
  }

  const uint32_t code = image.symbol("code_end") - kLinkAddress;
  const uint32_t strings = image.symbol("payload_start") - image.symbol("code_end");
  std::printf("kernel %u bytes, payload stream %zu bytes, boot image %zu bytes\n", kernel_size,
              stream.size(), image.bytes.size());
  std::printf("loader code %u bytes, string block %u bytes\n", code, strings);
  std::printf("instructions from entry to the kernel: %llu\n", (unsigned long long)run.result.instructions);
  for (const auto& [stage, count] : stages)
    std::printf("  %-22s %12llu  %5.1f%%\n", stage.c_str(), (unsigned long long)count, 100.0 * count / total);
  std::printf("instructions per kernel byte: %.2f\n", double(run.result.instructions) / kernel_size);
  return 0;
}
