// The `emuboard` command's options.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "emuboard/board.h"

namespace emuboard {

// Memory written to a file when the run has ended.
struct MemoryDump {
  uint32_t address;  // KSEG0, KSEG1 or physical; the range lies in RAM
  uint32_t length;   // at least 1
  std::string file;
};

struct CommandLine {
  std::string image;
  bool elf = false;  // also chosen when the file starts with the ELF magic
  uint32_t load_address = kDefaultLoadAddress;
  std::optional<uint32_t> entry;
  StopConditions stop;
  BootState state;
  unsigned busy_reads = 0;
  uint8_t fill = kDefaultFill;
  std::vector<MemoryDump> dumps;
  bool help = false;
};

// What is wrong with the command line, said so that the user can fix it.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

CommandLine parse_command_line(const std::vector<std::string>& args);  // throws UsageError
extern const char* const kUsage;

}  // namespace emuboard
