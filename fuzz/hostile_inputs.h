// The cases the mkbootimage campaign runs: hostile inputs (as kernels and
// as streams) and hostile output places, each with what the command must
// do with it: write a valid image, or refuse with a message that names
// the culprit and leave nothing behind.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fuzz/child_process.h"

namespace mkbootimage_campaign {

// A case's own directory: inputs in in/, outputs meant for out/, the
// command's TMPDIR in tmp/.
struct CaseDirectory {
  std::string root, in, out, tmp;
};

struct HostileCase {
  std::string description;        // what exactly, for a report
  std::vector<std::string> args;  // after the program name
  ChildSetting setting;           // directory, TMPDIR and limits filled in

  bool must_write = false;    // otherwise it must refuse
  int refusal_status = 1;     // 1: bad input or output; 2: bad command line
  std::vector<std::string> named;  // what the message must mention when it refuses

  // The outputs asked for (empty when not), and what a written image holds:
  // the stream as given, or a packing of the kernel.
  std::string elf_output, raw_output;
  std::optional<std::vector<uint8_t>> stream, kernel;
};

struct Kind {
  const char* name;
  HostileCase (*make)(const CaseDirectory&, std::mt19937_64&);
};

// Every kind, in a fixed order; `skip` names kinds left out.
std::vector<Kind> hostile_kinds(const std::vector<std::string>& skip);

}  // namespace mkbootimage_campaign
