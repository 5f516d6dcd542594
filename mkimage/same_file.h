// Keeping the input safe from the outputs: an output that is the input
// file, by whatever name (a hard link, a symbolic link, another spelling of
// the path), would replace it.
#pragma once

#include <string>

namespace bootimage {

struct OutputNames {
  std::string elf;  // -o, or empty
  std::string raw;  // --raw, or empty
};

// Throws std::runtime_error when an output that exists is the input file,
// or when -o and --raw both exist and are one file: the same device and
// inode, however the paths are spelt.
void check_outputs_spare_the_input(const std::string& input, const OutputNames& outputs);

}  // namespace bootimage
