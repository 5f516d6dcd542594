// The command line of mkbootimage.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "mkimage/kernel_packer.h"

namespace bootimage {

struct Options {
  bool help = false;
  bool version = false;
  std::string input;
  bool input_is_stream = false;  // --stream: the input is packed already
  bool allow_early_end = false;  // --allow-early-end: a stream whose end marker comes before its stated size
  std::string elf_output;        // -o: the ELF wrapper
  std::string raw_output;        // --raw: the boot image itself
  PackOptions packing;
};

// A command line that asks for nothing sensible.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The arguments after the program name. Throws UsageError.
Options parse_options(const std::vector<std::string>& args);

std::string usage_text();

// The project's version and the LZMA SDK release the loader's decoder is
// built from, for --version.
std::string version_text();

}  // namespace bootimage
