// emuboard: boots an image on the emulated board and says how the run ended.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "emuboard/board.h"
#include "emuboard/command_line.h"
#include "hostlib/replacing_file.h"
#include "hostlib/hex.h"
#include "hostlib/file_bytes.h"

using namespace emuboard;
using hostlib::hex;

namespace {

constexpr int kExitUsage = 2;

// Scripts see these numbers, and kUsage lists them. The switch has no default; the return after it
// reports a value that matches no enumerator as a fault.
int exit_status(StopReason reason) {
  switch (reason) {
    case StopReason::StopAddress: return 0;
    case StopReason::EndlessLoop: return 10;
    case StopReason::Budget: return 11;
    case StopReason::Fault: return 12;
    case StopReason::UartMisuse: return 13;
    case StopReason::RecordFull: return 14;  // the command records nothing, so never
  }
  return 12;
}

bool has_elf_magic(const std::vector<uint8_t>& bytes) {
  // The length test comes first, so a file shorter than four bytes counts as raw and is not
  // indexed past its end.
  return bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  try {
    cl = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "emuboard: %s\nRun 'emuboard --help' for the options.\n", e.what());
    return kExitUsage;
  }
  if (cl.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  Board board(cl.fill);
  // Both branches below set this and the catch returns, so it has a value by the time it is read.
  uint32_t entry;
  try {
    const std::vector<uint8_t> image = file_bytes::read(cl.image);
    if (cl.elf || has_elf_magic(image)) {
      entry = board.load_elf(image);
    } else {
      if (image.empty()) throw std::runtime_error("'" + cl.image + "' is empty: there is nothing to boot");
      board.write(cl.load_address, image);
      entry = cl.load_address;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "emuboard: %s: %s\n", cl.image.c_str(), e.what());
    return kExitUsage;
  }
  // Applied after loading, so it moves only the jump: a raw image at 0x80001000 with --entry
  // 0x80001400 stays in place and starts 0x400 bytes in.
  if (cl.entry) entry = *cl.entry;

  // Made ready now, so that a place that cannot be written stops the command
  // before the run.
  std::vector<std::unique_ptr<hostlib::ReplacingFile>> dump_files;
  try {
    // dump_files[i] belongs to cl.dumps[i]; the loop after the run relies on this order.
    for (const MemoryDump& d : cl.dumps)
      dump_files.push_back(std::make_unique<hostlib::ReplacingFile>(d.file, "the dump " + d.file));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "emuboard: %s\n", e.what());
    return kExitUsage;
  }

  board.set_uart_busy_reads(cl.busy_reads);
  // The console is streamed as it arrives; a record of it would only grow.
  board.record_uart_events(false);
  board.on_console([](uint8_t byte) {
    std::fputc(byte, stdout);
    // stdout is normally buffered when it is a pipe or a file, so without this flush the output
    // would lag behind the run.
    std::fflush(stdout);
  });
  const RunResult r = board.boot(entry, cl.state, cl.stop);
  std::fflush(stdout);
  std::fprintf(stderr, "emuboard: %s at %s after %llu instructions: %s\n", to_string(r.reason), hex(r.pc).c_str(),
               static_cast<unsigned long long>(r.instructions), r.detail.c_str());

  try {
    for (size_t i = 0; i < cl.dumps.size(); i++) {
      // This happens after a fault too. A failure here returns 2 in place of the run's own status
      // and leaves the later dumps unwritten.
      dump_files[i]->write(board.read(cl.dumps[i].address, cl.dumps[i].length));
      dump_files[i]->rename_into_place();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "emuboard: %s\n", e.what());
    return kExitUsage;
  }
  return exit_status(r.reason);
}
